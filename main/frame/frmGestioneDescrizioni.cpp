/*
 * Lists the rows of whichever code and description table the caller's parameters name, and
 * inserts, edits and deletes them. The edit dialog works on a connection of its own, so
 * ModificaRiga closes the list's before opening it and refills the grid afterwards. Column 1 of
 * the grid holds the row's ID and column 2 its code; both are read back from the cells as numbers.
 */
#include "main/frame/frmGestioneDescrizioni.h"

#include "main/frame/Contesto.h"
#include "main/frame/frmGestioneDescrizioneEdit.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

#include <QGroupBox>

namespace fx::frame {

namespace {

// An empty or unreadable cell gives 0.
int numero(const QString& testo)
{
    return int(fx::italian::parseNumber(testo).value_or(0));
}

// A free function because the base class needs this setup before any member of the window exists.
fx::ui::ListDialogSetup aspetto()
{
    fx::ui::ListDialogSetup a;
    a.insertText = QStringLiteral("&Inserisci");
    a.modifyText = QStringLiteral("&Modifica");
    a.deleteText = QStringLiteral("&Elimina");
    a.doubleClickModifies = false;
    a.gridFrameName = QStringLiteral("FrameElenco");
    a.gridFrameTitle = QStringLiteral("Elenco records");
    return a;
}

} // namespace

frmGestioneDescrizioni::frmGestioneDescrizioni(Contesto& contesto, const ParametriDescrizioni& parametri, QWidget* parent)
    : ListDialog(parent, QStringLiteral("frmGestioneDescrizioni"), QStringLiteral("Gestione descrizioni"), aspetto()),
      FrameElenco(gridFrame()),
      contesto_(contesto),
      parametri_(parametri),
      tabella_{parametri.pblNomeTabella, parametri.pblNomeCampoCodice, parametri.pblNomeCampoDescrizione}
{
    // Only the connection string is set here; the connection is opened by Form_Load, where a
    // failure can be handled.
    cn_.setConnectionString(contesto_.StrConnessioneDB);
}

frmGestioneDescrizioni::~frmGestioneDescrizioni() = default;

void frmGestioneDescrizioni::Form_Load()
{
    // An empty title in the parameters keeps the one set at construction.
    if (!parametri_.pblTitoloFinestra.isEmpty())
        setWindowTitle(parametri_.pblTitoloFinestra);
    if (!parametri_.pblTitoloFrame.isEmpty())
        FrameElenco->setTitle(parametri_.pblTitoloFrame);
    segnaCaricata(CaricaOLasciaVuota([&] {
        cn_.open();
        CaricaElencoDescrizioni();
    }));
}

void frmGestioneDescrizioni::CaricaElencoDescrizioni()
{
    FG->fillFromRecordset(*cn_->openRecordset(QueryElencoDescrizioni(tabella_)));
    FG->autoSize(0, FG->cols() - 1);
    // Must follow autoSize, which covers every column and would widen the ID column again.
    FG->setColWidth(1, 10);
    if (FG->rows() > 1)
        FG->select(1, 1);
}

void frmGestioneDescrizioni::ModificaRiga(int idRecord)
{
    // The dialog writes on its own connection: the list reads it back on a new one.
    cn_.close();
    {
        frmGestioneDescrizioneEdit dialogo(contesto_, tabella_, idRecord, this);
        dialogo.exec();
        // Its failure was the command's one box; the next command opens the connection.
        if (!dialogo.caricato())
            return;
    }
    CaricaElencoDescrizioni();
}

void frmGestioneDescrizioni::cmdInserisci_Click()
{
    Intercetta([&] {
        // The row is created first because the dialog edits an existing row by its ID; the new ID
        // is then handled just like a modification.
        const NuovaRigaDescrizione nuova = InserisciRigaDescrizione(*cn_, tabella_);
        ModificaRiga(nuova.id);
    });
}

void frmGestioneDescrizioni::cmdModifica_Click()
{
    if (FG->row() < 1)
        return;
    Intercetta([&] { ModificaRiga(numero(FG->textMatrix(FG->row(), 1))); });
}

void frmGestioneDescrizioni::cmdElimina_Click()
{
    if (FG->row() < 1)
        return;
    if (fx::ui::MsgBox(
            QStringLiteral("Confermi la cancellazione della riga selezionata?"), fx::ui::YesNo, QStringLiteral("Conferma"))
        != fx::ui::MsgBoxResult::Yes)
        return;
    Intercetta([&] {
        const int codice = numero(FG->textMatrix(FG->row(), 2));
        const int id = numero(FG->textMatrix(FG->row(), 1));
        if (!EliminaRigaDescrizione(*cn_, tabella_, id, codice))
            fx::ui::MsgBox(
                QStringLiteral("Impossibile eliminare il record in quanto esistono schede di riferimento"), fx::ui::OkOnly);
        // Runs after a refusal as well as after a deletion, so in both cases the grid is filled
        // again from the database.
        cn_.reopen();
        CaricaElencoDescrizioni();
    });
}

} // namespace fx::frame
