#pragma once
// The job list "Elenco Schede Caricate": two tabs of filters, the grid of the cards that
// match and the commands on them. The query, the columns, the default filter and the
// deletion live in ElencoSchede, the code tables and lookups in DatiElenco. The window is
// split by behaviour: the filter frame (SchedeFiltri), the grid and its rows (GrigliaElenco),
// the search and its connection (RicercaElenco), the prints (MenuStampaElenco) and the plain
// state (StatoElenco); it keeps the loading, the commands on the cards and what spans them.
#include "main/frame/Contesto.h"
#include "main/joblist/StatoElenco.h"

#include <QWidget>
#include <memory>
#include <vector>

class QFrame;
class QLineEdit;

namespace fx::joblist {

class GrigliaElenco;
class MenuStampaElenco;
class RicercaElenco;
class SchedeFiltri;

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

    // Shows every row of the last search at once (the grid otherwise fills on a timer).
    void completaCaricamento();

    const QString& strTitoloStampa() const { return stato_.strTitoloStampa; }
    const QString& strSelectElenco() const { return stato_.strSelectElenco; }
    const ColonneElenco& colonne() const { return stato_.colonne; }
    long long IDStatoRiparato() const { return stato_.idStatoRiparato; }

signals:
    // Every row of the search is in the grid.
    void elencoCompleto();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void costruisci();
    void InizializzaFiltri();
    void CaricaFiltriDefault();
    void ImpostaGriglia();
    void posiziona();
    // salvaFiltri: the filters become the stored default filter.
    void EseguiRicerca(bool salvaFiltri = false);
    void Form_Unload();
    bool identificazione();
    void apriScheda(long long id);
    void cercaPerNumero(QLineEdit* box);
    void validaNumero(QLineEdit* box);
    void txtFilterCodBarre_Enter();

    frame::Contesto& contesto_;
    StatoElenco stato_;
    SchedeFiltri* filtri_ = nullptr;
    GrigliaElenco* griglia_ = nullptr;
    std::unique_ptr<RicercaElenco> ricerca_;
    MenuStampaElenco* stampe_ = nullptr;
    QFrame* FrameBottoni = nullptr;
    std::vector<QObject*> osservatori_;
};

// Registers the list with the main window: its single instance, shown not modal and
// brought forward; closed with the main window.
void RegistraElencoSchede();

} // namespace fx::joblist
