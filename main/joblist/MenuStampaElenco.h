#pragma once
// The job list's prints: "Stampa Lista" composes the parameters line and opens the pop-up
// menu MenuStampa, whose three items print every card of the last search.
#include <QObject>

class QMenu;
class QWidget;

namespace fx::joblist {

struct ElencoDaStampare;
class GrigliaElenco;
class RicercaElenco;
class SchedeFiltri;
struct StatoElenco;

class MenuStampaElenco : public QObject {
    Q_OBJECT
public:
    // The menu is the window's child; the filters, the grid, the search and the state are the
    // window's.
    MenuStampaElenco(
        QWidget* finestra, const SchedeFiltri& filtri, GrigliaElenco& griglia, const RicercaElenco& ricerca, StatoElenco& stato);

    void cmdStampaSelezione_Click();
    void mnuListaPerCommittente_Click();
    void mnuListaPerCentroEsterno_Click();
    void mnuStampaAnnotazioniSullaRiparazione_Click();

private:
    ElencoDaStampare elencoDaStampare();

    QWidget* finestra_;
    const SchedeFiltri& filtri_;
    GrigliaElenco& griglia_;
    const RicercaElenco& ricerca_;
    StatoElenco& stato_;
    QMenu* MenuStampa;
};

} // namespace fx::joblist
