/*
 * Edits the list of repair states on top of ListDialog, which supplies the grid and the buttons.
 * In the grid, column 1 holds a state's id, column 2 its abbreviation and column 3 its
 * description; the handlers take the id from there. New and changed texts come from two input
 * boxes in a row, and the database work runs inside Intercetta. An insert reloads the list, while
 * a change or a delete touches just its own row, after the database has accepted it.
 */
#include "main/frame/frmStatiRiparazione.h"

#include "main/frame/Contesto.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fx::frame {

namespace {

// One text, asked again while the answer is empty; nullopt when cancelled.
std::optional<QString> ChiediTesto(const QString& prompt, const QString& titolo, const QString& predefinito)
{
    for (;;) {
        // Each round starts again from predefinito: when a state is being changed, a text that was
        // emptied comes back as it was.
        std::optional<QString> risposta = fx::ui::InputBoxOrCancel(prompt, titolo, predefinito);
        if (!risposta || !risposta->isEmpty())
            return risposta;
    }
}

const QString kDuplicato = QStringLiteral("La descrizione inserita già esiste.");

// A free function because its result goes to the base class constructor, before this dialog's own
// members exist.
fx::ui::ListDialogSetup aspetto()
{
    fx::ui::ListDialogSetup a;
    a.insertText = QStringLiteral("Nuovo");
    a.closeText = QStringLiteral("Chiudi");
    a.doubleClickModifies = false;
    return a;
}

} // namespace

frmStatiRiparazione::frmStatiRiparazione(Contesto& contesto, QWidget* parent)
    : ListDialog(parent, QStringLiteral("frmStatiRiparazione"), QStringLiteral("Stati di Riparazione"), aspetto()),
      contesto_(contesto)
{
    // Set before Form_Load, which reads the list through this connection.
    cn_.setConnectionString(contesto_.StrConnessioneDB);
    lblStatiRiparazione = new QLabel(QStringLiteral("Stati di Riparazione"), this);
    lblStatiRiparazione->setObjectName(QStringLiteral("lblStatiRiparazione"));
    QFont f = lblStatiRiparazione->font();
    f.setBold(true);
    lblStatiRiparazione->setFont(f);
    top()->addWidget(lblStatiRiparazione);
}

frmStatiRiparazione::~frmStatiRiparazione() = default;

void frmStatiRiparazione::Form_Load()
{
    segnaCaricata(CaricaOLasciaVuota([&] { CaricaElencoStati(); }));
}

void frmStatiRiparazione::CaricaElencoStati()
{
    FG->fillFromRecordset(*cn_->openRecordset(QueryElencoStati()));
    // Column 0 is left at its width.
    FG->autoSize(1, FG->cols() - 1);
}

// Cancelling either question drops both answers, so callers get a complete pair or nothing. The
// texts pass through TagliaTestiStato here, so the duplicate check, the saved row and the grid all
// work with the same ones.
std::optional<TestiStato> frmStatiRiparazione::ChiediTesti(const QString& abbreviazione, const QString& descrizione)
{
    const std::optional<QString> breve
        = ChiediTesto(QStringLiteral("Abreviazione:"), QStringLiteral("Abreviazione"), abbreviazione);
    if (!breve)
        return std::nullopt;
    const std::optional<QString> stato
        = ChiediTesto(QStringLiteral("Descrizione Stato di Riparazione"), QStringLiteral("Stato di Riparazione"), descrizione);
    if (!stato)
        return std::nullopt;
    return TagliaTestiStato(*breve, *stato);
}

void frmStatiRiparazione::cmdInserisci_Click()
{
    const std::optional<TestiStato> testi = ChiediTesti(QString(), QString());
    if (!testi)
        return;
    Intercetta([&] {
        // The abbreviation alone decides what counts as a duplicate.
        if (AbbreviazioneEsistente(*cn_, testi->DescrBreve)) {
            fx::ui::MsgBox(kDuplicato, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        InserisciStato(*cn_, *testi);
        // Brings in the new row with its id, which a later change or delete needs.
        CaricaElencoStati();
    });
}

void frmStatiRiparazione::cmdModifica_Click()
{
    const int riga = FG->row();
    // Row 0 and below are not states: nothing is selected.
    if (riga < 1)
        return;
    const std::optional<TestiStato> testi = ChiediTesti(FG->textMatrix(riga, 2), FG->textMatrix(riga, 3));
    if (!testi)
        return;
    Intercetta([&] {
        // The cell's text "12" gives 12; a text that is no number gives 0.
        const int id = int(fx::italian::parseNumber(FG->textMatrix(riga, 1)).value_or(0));
        // The state's own id goes along, so that it is not taken for its own duplicate when only
        // the description changes.
        if (AbbreviazioneEsistente(*cn_, testi->DescrBreve, id)) {
            fx::ui::MsgBox(kDuplicato, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        ModificaStato(*cn_, id, *testi);
        // Comes after the save: if that throws, the grid still shows the old texts.
        FG->setTextMatrix(riga, 2, testi->DescrBreve);
        FG->setTextMatrix(riga, 3, testi->StatoRiparazione);
    });
}

void frmStatiRiparazione::cmdElimina_Click()
{
    const int riga = FG->row();
    if (riga < 1)
        return;
    Intercetta([&] {
        const int id = int(fx::italian::parseNumber(FG->textMatrix(riga, 1)).value_or(0));
        // False means that job cards use the state; its row then stays in the grid.
        if (!EliminaStato(*cn_, id)) {
            fx::ui::MsgBox(QStringLiteral("Impossibile eliminare lo stato in quanto risulta utilizzato nelle schede."),
                fx::ui::Critical, QStringLiteral("Attenzione"));
            return;
        }
        FG->removeItem(riga);
    });
}

} // namespace fx::frame
