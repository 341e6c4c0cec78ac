/*
 * Shows the card's spare-part lines in the grid FG and sends every edit to modGestioneRicambi,
 * which holds the lines and supplies the total. An edit passes through FG_BeforeEdit, which may
 * refuse the cell and sets its length limit, then FG_AfterEdit, which stores the text, has it
 * validated and redraws the grid from the lines. collega must run first because it sets scheda_;
 * InizializzaRicambi must follow before lines are shown, as it gives the grid its columns.
 */
#include "main/jobcard/SchedaTabRicambi.h"

#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "components/lookup/ZoomGenerale.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace fx::jobcard {

// The grid takes the page; below it the price list, the total and the commands on the lines.
SchedaTabRicambi::SchedaTabRicambi(QWidget* padre) : QWidget(padre)
{
    ui::Form t(this);
    FG = t.fill(new ui::Grid(this));
    FG->setObjectName(QStringLiteral("FG"));
    FG->setEditable(true);
    FG->installEventFilter(this);
    txtListinoPredefinito = t.row(QStringLiteral("Applica il Seguente Listino Durante l'Inserimento Articoli"),
        ui::sized(ui::box(this, QStringLiteral("txtListinoPredefinito")), 2, ui::Content::Number));
    // InizializzaRicambi reads this box, so the lines start on price list 1 until another number
    // is entered.
    txtListinoPredefinito->setText(QStringLiteral("1"));
    txtTotDoc
        = t.row(QStringLiteral("Totale Ivato"), ui::sized(ui::box(this, QStringLiteral("txtTotDoc")), 12, ui::Content::Amount));
    txtTotDoc->setReadOnly(true);
    sfondo(txtTotDoc, Grigio);
    txtTotDoc->setText(QStringLiteral("0"));
    cmdCercaArticoli = ui::button(this, QStringLiteral("cmdCercaArticoli"), QStringLiteral("Cerca Ricambi"));
    cmdEliminaRiga = ui::button(this, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina Riga"));
    cmdArchivioRicambi = ui::button(this, QStringLiteral("cmdArchivioRicambi"), QStringLiteral("Archivio Ricambi"));
    t.rowOf(QString(), {cmdCercaArticoli, cmdEliminaRiga, cmdArchivioRicambi});
    t.note(QStringLiteral("Inserisci il codice nell'apposita colonna scrivendo o leggendolo con lo scanner barcode."));
    // Never shown: they only carry the article the search chose.
    txtCodArt = ui::box(this, QStringLiteral("txtCodArt"));
    txtCodArt->hide();
    txtDesArt = ui::box(this, QStringLiteral("txtDesArt"));
    txtDesArt->hide();
}

void SchedaTabRicambi::impostaGriglia(const modGestioneRicambi& ricambi)
{
    FG->setCols(ColonneRicambi);
    FG->setRows(ricambi.righe());
    // Column 0 is not one of the lines' fields, so the loop starts at 1; from there the index is
    // the same in the grid and in layoutRicambi.
    for (int c = 1; c < ColonneRicambi; ++c)
        FG->setColAlignment(c, (layoutRicambi()[std::size_t(c)].aDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    adattaColonne();
}

void SchedaTabRicambi::adattaColonne()
{
    // A resize can arrive before impostaGriglia has set the columns, and the shares would then be
    // applied to columns the grid does not have.
    if (FG->cols() != ColonneRicambi)
        return;
    const int larghezza = FG->gridWidthTwips();
    FG->setColWidth(0, 100);
    // A share of 0.25 in a grid 8000 twips wide gives a column of 2000.
    for (int c = 1; c < ColonneRicambi; ++c)
        FG->setColWidth(c, int(std::lround(larghezza * layoutRicambi()[std::size_t(c)].quota)));
}

bool SchedaTabRicambi::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The shares apply to the width the grid has now: at layout it has not its size yet.
    if (oggetto == FG && evento->type() == QEvent::Resize)
        adattaColonne();
    return QWidget::eventFilter(oggetto, evento);
}

// Makes the grid match the lines after any change to them. Rows have the same number on both
// sides, row 0 included, so no offset is needed; cells whose text already agrees are not written
// again.
void SchedaTabRicambi::mostra(const modGestioneRicambi& ricambi)
{
    FG->setRows(ricambi.righe());
    for (int r = 0; r < ricambi.righe(); ++r)
        for (int c = 1; c < ColonneRicambi; ++c)
            if (FG->textMatrix(r, c) != ricambi.testo(r, c))
                FG->setTextMatrix(r, c, ricambi.testo(r, c));
    txtTotDoc->setText(ricambi.totale());
    // The selection comes last because the current cell may lie in a row that setRows has just
    // added.
    FG->select(ricambi.rigaCorrente(), ricambi.colCorrente());
}

// --- Handlers ------------------------------------------------------------------------------
// The grid FG shows the lines that the card's modGestioneRicambi holds.

void SchedaTabRicambi::collega(SchedaAperta& s)
{
    scheda_ = &s;
    // The grid needs the answer in cancel as soon as the signal returns, so this connection has to
    // stay a direct one.
    connect(FG, &ui::Grid::beforeEdit, this, &SchedaTabRicambi::FG_BeforeEdit);
    connect(FG, &ui::Grid::afterEdit, this, &SchedaTabRicambi::FG_AfterEdit);
    connect(cmdCercaArticoli, &QPushButton::clicked, this, &SchedaTabRicambi::cmdCercaArticoli_Click);
    connect(cmdEliminaRiga, &QPushButton::clicked, this, &SchedaTabRicambi::cmdEliminaRiga_Click);
    connect(cmdArchivioRicambi, &QPushButton::clicked, this, &SchedaTabRicambi::cmdArchivioRicambi_Click);
    connect(txtListinoPredefinito, &QLineEdit::editingFinished, this, &SchedaTabRicambi::txtListinoPredefinito_LostFocus);
}

namespace {

// Supplies the dialogs that the line logic calls: whether to insert an unknown code, which code to
// use with a proposed one filled in, and the notice of a wrong date. The three are matched to the
// fields of Domande by position, so their order matters.
modGestioneRicambi::Domande domandeRicambi()
{
    return {[] {
                return ui::MsgBox(QStringLiteral("Il codice specificato è inesistente. Vuoi fare un inserimento veloce?"),
                           ui::YesNo + ui::Question, QStringLiteral("Conferma"))
                    == ui::MsgBoxResult::Yes;
            },
        [](const QString& predefinito) {
            return ui::InputBox(QStringLiteral("Inserire il codice"), QStringLiteral("Codice Ricambio"), predefinito);
        },
        [] { ui::MsgBox(QStringLiteral("Data errata"), ui::Critical, QStringLiteral("Attenzione")); }};
}

} // namespace

void SchedaTabRicambi::InizializzaRicambi()
{
    // The lines come first, since impostaGriglia takes its row count from them.
    scheda_->righeRicambi().InizializzaRicambi(txtListinoPredefinito->text());
    impostaGriglia(scheda_->righeRicambi());
}

void SchedaTabRicambi::mostraRicambi()
{
    mostra(scheda_->righeRicambi());
}

void SchedaTabRicambi::FG_BeforeEdit(int row, int col, bool* cancel)
{
    int lunghezza = 0;
    // Both results come back by reference: a refusal goes straight into the grid's cancel flag,
    // and the length is handed to the cell editor.
    modGestioneRicambi::ControllaEditCella(row, col, *cancel, lunghezza);
    FG->setEditMaxLength(lunghezza);
}

void SchedaTabRicambi::FG_AfterEdit(int row, int col)
{
    modGestioneRicambi& ricambi = scheda_->righeRicambi();
    // Just the quantity column is checked before its text is stored; nullopt means accepted. On a
    // refusal the lines still hold the earlier text, which goes back into the cell, and the card
    // is not marked as modified.
    if (const auto rifiuto = col == ColQta ? quantitaRifiutata(row, FG->textMatrix(row, col)) : std::nullopt) {
        ui::MsgBox(*rifiuto, ui::Exclamation, QStringLiteral("Attenzione"));
        FG->setTextMatrix(row, col, ricambi.testo(row, col));
        return;
    }
    // The text must be in the lines before ValidaCellaRicambi runs, because that call receives the
    // row and column but not the text.
    ricambi.setTesto(row, col, FG->textMatrix(row, col));
    scheda_->SegnaModificato();
    frame::Intercetta([&] { ricambi.ValidaCellaRicambi(scheda_->connessione(), row, col, domandeRicambi()); });
    // Validation may alter more than the edited cell, so the whole grid, the total and the
    // selection are refreshed.
    mostraRicambi();
}

void SchedaTabRicambi::cmdCercaArticoli_Click()
{
    scheda_->SegnaModificato();
    // Emptied before the search, so that an abandoned one does not leave the previous article's ID
    // here.
    txtCodArt->clear();
    frame::Intercetta([&] {
        const QString scelto = lookup::scegliCodice(scheda_->contesto().StrConnessioneCorrente,
            QStringLiteral("Select ID, Codice, Descrizione, Annotazioni, PrzList1 as [Listino 1] From TPezziSchedario "
                           "Order by Descrizione"),
            QStringLiteral("Ricambi"));
        // The ID of an article: a key of a Long column.
        const std::optional<long long> id = tryWholeNumber(scelto, WholeNumberRule::within<qint32>());
        // Text that is no whole number in range, such as an empty one, stops here. The return
        // leaves just the lambda, so mostraRicambi below still runs.
        if (!id)
            return;
        txtCodArt->setText(scelto);
        txtDesArt->setText(scheda_->righeRicambi().CercaArticolo(scheda_->connessione(), *id, domandeRicambi()));
    });
    mostraRicambi();
}

void SchedaTabRicambi::cmdEliminaRiga_Click()
{
    scheda_->SegnaModificato();
    // The grid's current row can be passed on unchanged, as mostra numbers grid rows and lines
    // alike.
    scheda_->righeRicambi().EliminaRigaRicambi(FG->row());
    mostraRicambi();
}

void SchedaTabRicambi::cmdArchivioRicambi_Click()
{
    if (!frame::Finestre::mostra(frame::Finestra::ArchivioRicambi))
        ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
}

void SchedaTabRicambi::txtListinoPredefinito_LostFocus()
{
    // Qt sends editingFinished on Enter as well as on loss of focus, so this can run while the box
    // still has the focus.
    scheda_->righeRicambi().ImpostaListino(txtListinoPredefinito->text());
}

} // namespace fx::jobcard
