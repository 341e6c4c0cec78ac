/*
 * Turns the state of the job list into print jobs in two steps. The button handler composes the
 * title into the shared state and opens the menu; the chosen item then gathers the grid's card
 * IDs, that title and the filter values into one ElencoDaStampare and hands it to a
 * StampeListaSchede. The title therefore has to be composed before an item runs, since the items
 * only read it from the state.
 */
#include "main/joblist/MenuStampaElenco.h"

#include "main/joblist/GrigliaElenco.h"
#include "main/joblist/RicercaElenco.h"
#include "main/joblist/SchedeFiltri.h"
#include "main/joblist/SchedeTabRicerca.h"
#include "main/joblist/StampeListaSchede.h"
#include "main/joblist/StatoElenco.h"
#include "platform/ui/Grid.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

namespace fx::joblist {

MenuStampaElenco::MenuStampaElenco(
    QWidget* finestra, const SchedeFiltri& filtri, GrigliaElenco& griglia, const RicercaElenco& ricerca, StatoElenco& stato)
    : QObject(finestra), finestra_(finestra), filtri_(filtri), griglia_(griglia), ricerca_(ricerca), stato_(stato)
{
    MenuStampa = new QMenu(QStringLiteral("Menu Stampa"), finestra);
    MenuStampa->setObjectName(QStringLiteral("MenuStampa"));
    MenuStampa->addSeparator();
    // Adds one item, ties its triggered signal to the given member function and closes it with a
    // separator; the object name lets the action be found by findChild.
    const auto voce = [this](const char* nome, const QString& testo, void (MenuStampaElenco::*h)()) {
        QAction* a = MenuStampa->addAction(testo);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, h);
        MenuStampa->addSeparator();
    };
    voce("mnuListaPerCommittente", QStringLiteral("Stampa Lista x Committente"), &MenuStampaElenco::mnuListaPerCommittente_Click);
    voce("mnuListaPerCentroEsterno", QStringLiteral("Stampa Lista x Centro di Assistenza"),
        &MenuStampaElenco::mnuListaPerCentroEsterno_Click);
    voce("mnuStampaAnnotazioniSullaRiparazione", QStringLiteral("Stampa con Annotazioni sulla Riparazione"),
        &MenuStampaElenco::mnuStampaAnnotazioniSullaRiparazione_Click);
}

void MenuStampaElenco::cmdStampaSelezione_Click()
{
    const SchedeTabRicerca& r = *filtri_.ricerca;
    // An index of 0 or below, the first entry or no selection, is passed on as a true flag next to
    // the state's text.
    stato_.strTitoloStampa = titoloStampa(r.txtDataIngressoDal->text(), r.txtDataIngressoAl->text(), r.txtCommittente->text(),
        r.cboStatoRip->currentText(), r.cboStatoRip->currentIndex() <= 0, r.txtID_CentroAss->text());
    // popup() returns at once, unlike exec(), so the item handlers run later from the event loop,
    // after this method has ended.
    MenuStampa->popup(QCursor::pos());
}

ElencoDaStampare MenuStampaElenco::elencoDaStampare()
{
    // The prints cover every row of the last search.
    griglia_.completaCaricamento();
    const SchedeTabRicerca& r = *filtri_.ricerca;
    const ui::Grid& FG = *griglia_.FG;
    ElencoDaStampare e;
    e.strConn = ricerca_.stringaConnessione();
    // Row 0 is the header, so the IDs start at row 1: a grid of 20 rows gives 19, one with its
    // header only gives an empty list.
    for (int riga = 1; riga < FG.rows(); ++riga) e.idSchede << FG.textMatrix(riga, stato_.colonne.ColID);
    e.strTitoloStampa = stato_.strTitoloStampa;
    e.txtDataIngressoDal = r.txtDataIngressoDal->text();
    e.txtDataIngressoAl = r.txtDataIngressoAl->text();
    // A combo box with nothing selected reports -1, which becomes 0 here, the index of the first
    // entry.
    e.cboStatoRipListIndex = std::max(0, r.cboStatoRip->currentIndex());
    e.cboStatoRipText = r.cboStatoRip->currentText();
    return e;
}

void MenuStampaElenco::mnuListaPerCommittente_Click()
{
    StampeListaSchede stampe(elencoDaStampare());
    stampe.StampaListaApparecchi(StampeListaSchede::Committente, finestra_);
}

void MenuStampaElenco::mnuListaPerCentroEsterno_Click()
{
    StampeListaSchede stampe(elencoDaStampare());
    stampe.StampaListaApparecchi(StampeListaSchede::CentroAssistenza, finestra_);
}

void MenuStampaElenco::mnuStampaAnnotazioniSullaRiparazione_Click()
{
    StampeListaSchede stampe(elencoDaStampare());
    stampe.StampaAnnotazioniSullaRiparazione(finestra_);
    // The title held by the print object after the run goes back into the shared state, so a later
    // read of strTitoloStampa sees that text until the button composes a new one.
    stato_.strTitoloStampa = stampe.strTitoloStampa();
}

} // namespace fx::joblist
