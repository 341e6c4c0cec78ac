#pragma once
// The "Riparazione" tab: what was done, the non-conformities, the new serial, and the
// spare-part codes list (hidden where the profile keeps no codes).
#include <QStringList>
#include <QWidget>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::jobcard {

struct ProfiloScheda;
class SchedaAperta;
class SlotAllegato;

class SchedaTabRiparazione : public QWidget {
    Q_OBJECT
public:
    // The repair notes only where the profile has them (null otherwise).
    SchedaTabRiparazione(QWidget* padre, const ProfiloScheda& profilo);

    void mostraCodici(const QStringList& codici);
    QStringList codici() const;
    void aggiungiCodice(const QString& codice);
    void eliminaCodice();
    // The chosen code; nothing when none is chosen.
    std::optional<QString> codiceScelto() const;

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    void cmdCercaLavorazione_Click();
    void cmdGestioneLavorazioni_Click();
    // The codes list: the opener's save stores it in TRicambiScheda, the main card's keeps it as loaded.
    void cmdAggiungiCodiceRicambio_Click();
    void cmdEliminaCodiceRicambio_Click();
    void cmdCopyMemoryRicambio_Click();

    QPlainTextEdit* txtDescrizioneRiparazione;
    QPushButton* cmdCercaLavorazione;
    QPushButton* cmdGestioneLavorazioni;
    QPlainTextEdit* txtNonConformita;
    QLineEdit* txtSerialNumber3;
    QLineEdit* txtTecnicoCheHaConcluso;
    QPlainTextEdit* txtNoteSullaRiparazione;
    SlotAllegato* allegato; // slot 4
    QGroupBox* FrameNascosto1;
    QComboBox* lstCodiciRicambi;
    QPushButton* cmdAggiungiCodiceRicambio;
    QPushButton* cmdEliminaCodiceRicambio;
    QPushButton* cmdCopyMemoryRicambio;

private:
    SchedaAperta* scheda_ = nullptr;
    bool codiciSalvati_; // the profile's save writes the codes list
};

} // namespace fx::jobcard
