#pragma once
// The job card window "Scheda Apparecchio": one TApparecchi row with its customer, principal,
// service centre, attachments and quality-control results. The card's data, rules and save
// live in SchedaCore; each tab (SchedaTab*) keeps its controls with their handlers; this
// window keeps what spans the tabs: the load, the save, the print and the modified flag.
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/ui/Binding.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;
class QPushButton;

namespace fx::jobcard {

class SchedaTabAnnotazioni;
class SchedaTabCliente;
class SchedaTabComunicazioni;
class SchedaTabControlloQualita;
class SchedaTabIngresso;
class SchedaTabRicambi;
class SchedaTabRiparazione;
class SchedaTabVarie;
class SlotAllegato;

class frmScheda : public QDialog, private SchedaAperta {
    Q_OBJECT
public:
    // The connection, the operator and the rights come from the context; p names the card
    // (0: a new one); the profile says which card it is (the main program's or the opener's).
    frmScheda(frame::Contesto& contesto, const frame::ParametriScheda& p, QWidget* parent = nullptr,
        ProfiloScheda profilo = ProfiloScheda::principale());
    ~frmScheda() override;

    // The card shown: the opener's, or the new card's once saved. Read only.
    long long IDScheda = 0;

    // Room for the longest tab without scrolling, the tab bar and the buttons.
    QSize sizeHint() const override;

    // Opens the connection and shows the card; a failure reaches the opener.
    void Form_Load();
    void SegnaModificato() override;
    // True when the card was saved.
    bool cmdSalva_Click();
    // Print only after a successful save.
    void cmdStampa_Click();
    void cmdChiudi_Click();

    // Runs before each write step of the save (tests make a step fail there).
    void setPassoSalvataggio(std::function<void(Passo)> f) { passoSalvataggio_ = std::move(f); }
    const modGestioneRicambi& ricambi() const { return ricambi_; }

    bool blnModificato = false;
    bool blnCaricamento = false;
    int intStatoCaricato = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void costruisci();
    // The window's size and place on the screen.
    void dimensiona();
    void ImpostaScheda();
    void mostraDati(const DatiScheda& d);
    void Form_Unload();
    // The opener's own captions of a few controls.
    void testiVista();
    frame::clsEnhTextBox* wrapper(QLineEdit* box, const QString& tipo, bool obbligo, bool selAll);
    QString operatore() const { return contesto_.NomeOperatoreCorrente; }

    // What the tabs need of the card (SchedaAperta).
    db::Connection& connessione() const override { return *conn_; }
    frame::Contesto& contesto() const override { return contesto_; }
    const ProfiloScheda& profilo() const override { return profilo_; }
    long long idScheda() const override { return IDScheda; }
    bool inCaricamento() const override { return blnCaricamento; }
    void setCaricamento(bool caricamento) override { blnCaricamento = caricamento; }
    DatiScheda leggiDati() const override;
    void mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> nomiCampi) override;
    ui::Binding& campi() override { return campi_; }
    modGestioneRicambi& righeRicambi() override { return ricambi_; }
    bool salva() override { return cmdSalva_Click(); }
    void richiamaTutto(long long id) override;
    void svuotaCollegamento(QLineEdit* box) override;
    void ricerca(Ricerca r) override;
    bool descrizioni(const frame::ParametriDescrizioni& p) override;
    void avviaEditor(frame::Comando programma, const QString& strConn) override;
    void ComponiEmail(const QString& tipo) override;
    void emailDaModello(const QString& tipo, const QString& primoDestinatario) override;
    void CaricaTestCQ() override;

    frame::Contesto& contesto_;
    const ProfiloScheda profilo_;
    SchedaTabIngresso* ingresso_;
    SchedaTabRiparazione* riparazione_;
    SchedaTabRicambi* ricambiTab_;
    SchedaTabVarie* varie_;
    SchedaTabAnnotazioni* annotazioni_;
    SchedaTabCliente* cliente_;
    SchedaTabComunicazioni* comunicazioni_;
    SchedaTabControlloQualita* cq_;
    QPushButton* cmdStampa_;
    QPushButton* cmdSalva_;
    QPushButton* cmdChiudi_;
    std::array<SlotAllegato*, 6> allegati_{};
    // The card's data names its fields by these controls' names (NomiControlli.h).
    ui::Binding campi_;
    std::unique_ptr<db::Connection> conn_;
    ImpostazioniScheda imp_;
    DatiScheda dati_;
    std::function<void(Passo)> passoSalvataggio_;
    // The card's lines; their changed flag is this window's, cleared at load and by a save.
    modGestioneRicambi ricambi_;
};

// Lets the main window close an open job card (before the database file is copied or
// rebuilt), as its title bar would: nothing is asked.
void RegistraScheda();

} // namespace fx::jobcard
