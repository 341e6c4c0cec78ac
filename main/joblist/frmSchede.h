#pragma once
// The job list "Elenco Schede Caricate": two tabs of filters, the grid of the cards that
// match and the commands on them. The query, the columns, the default filter and the
// deletion live in ElencoSchede, the code tables and lookups in DatiElenco; this window
// reads its controls into them.
#include "main/frame/Contesto.h"
#include "main/joblist/ElencoSchede.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace fx::db {
class Recordset;
}
namespace fx::frame {
class clsEnhTextBox;
}
namespace fx::ui {
class Grid;
}

namespace fx::joblist {

struct ElencoDaStampare;
class SchedeTabAggiuntivi;
class SchedeTabRicerca;

class frmSchede : public QWidget {
    Q_OBJECT
public:
    // The context gives the connection and the operator with the rights; an operator
    // identified before opening a card is written back into it.
    explicit frmSchede(frame::Contesto& contesto, QWidget* parent = nullptr);
    ~frmSchede() override;

    void Form_Load();

    void cmdCerca_Click();
    void cmdCerca2_Click() { cmdCerca_Click(); }
    void cmdResetFiltri_Click();
    void cmdInserisci_Click();
    void cmdModifica_Click();
    void cmdElimina_Click();
    void cmdInvioSms_Click();
    void cmdChiudi_Click();
    void cmdSelezCommittente_Click();
    void cmdSelezCliente_Click();
    void cmdCercaOperatore_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdOggi_Click();
    void cmdOggi2_Click();
    void cmdStampaSelezione_Click();
    void mnuListaPerCommittente_Click();
    void mnuListaPerCentroEsterno_Click();
    void mnuStampaAnnotazioniSullaRiparazione_Click();

    // Shows every row of the last search at once (the grid otherwise fills on a timer).
    void completaCaricamento();

    const QString& strTitoloStampa() const { return strTitoloStampa_; }
    const QString& strSelectElenco() const { return strSelectElenco_; }
    const ColonneElenco& colonne() const { return colonne_; }
    long long IDStatoRiparato() const { return idStatoRiparato_; }

signals:
    // Every row of the search is in the grid.
    void elencoCompleto();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void costruisci();
    void CaricaStatiRiparazione();
    void CaricaTipiApparecchio();
    void CaricaMarche();
    void InizializzaFiltri();
    void CaricaFiltriDefault();
    void ImpostaGriglia();
    void posiziona();
    // salvaFiltri: the filters become the stored default filter.
    void EseguiRicerca(bool salvaFiltri = false);
    void NascondiColonne();
    void MostraSiNo();
    void EvidenziaRighe(int primaRiga, int ultimaRiga);
    // The timer's batch: a failure stops the loading, empties the list and is shown.
    void caricaAltreRighe();
    void leggiAltreRighe();
    void caricamentoFallito();
    void fineCaricamento();
    void aggiornaTotale();
    void SalvaFiltriDefault();
    void Form_Unload();
    bool identificazione();
    void apriScheda(long long id);
    void cercaPerNumero(QLineEdit* box);
    void validaNumero(QLineEdit* box);
    void txtFilterCodBarre_Enter();
    // Closes the window's connection and opens a new one, letting the rows on it go first.
    void riapriConnessione();
    // The window's connection, opened again when it is closed.
    db::Connection& connessione();
    FiltriElenco filtri() const;
    FiltroDefault filtroDefault() const;
    void aggiornaRiga(int riga, long long id);
    ElencoDaStampare elencoDaStampare();

    frame::Contesto& contesto_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Recordset> risultato_;
    QTimer caricamento_;
    ContestoElenco chiCerca_;
    ImpostazioniElenco impostazioni_;
    ColonneElenco colonne_;
    long long idStatoRiparato_ = -1;
    QString strSelectElenco_;
    QString strTitoloStampa_;
    int passoOggi_ = 0;
    int passoOggi2_ = 0;
    bool ricercaInCorso_ = false;

    QTabWidget* SSTabFiltri = nullptr;
    SchedeTabRicerca* ricerca_ = nullptr;
    SchedeTabAggiuntivi* aggiuntivi_ = nullptr;
    ui::Grid* FG = nullptr;
    QLabel* lblTotaleSchede = nullptr;
    QFrame* FrameBottoni = nullptr;
    QMenu* MenuStampa = nullptr;
    frame::clsEnhTextBox* txtFilterCodBarreW = nullptr;
    frame::clsEnhTextBox* txtDataIngressoDalW = nullptr;
    frame::clsEnhTextBox* txtDataIngressoAlW = nullptr;
    std::vector<QObject*> osservatori_;
};

// Registers the list with the main window: its single instance, shown not modal and
// brought forward; closed with the main window.
void RegistraElencoSchede();

} // namespace fx::joblist
