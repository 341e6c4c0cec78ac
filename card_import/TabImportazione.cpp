/*
 * Builds the import form, keeps the mapping of file headings to card fields in a grid, and starts
 * the import with it. The grid is the working copy: it is filled from the database by
 * CaricaMappatura or from the file's headings by cmdRicaricaColonneCSV_Click, and both saving and
 * importing read it back through righeGriglia. An import is bracketed by lavoroInCorso and by the
 * start and end of one BarraAvanzamento, while its messages are appended to the status box.
 */
#include "card_import/TabImportazione.h"

#include "card_import/Avanzamento.h"
#include "card_import/FileCsv.h"
#include "card_import/Importazione.h"
#include "platform/db/ConnectionOwner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>

namespace fx::cardimport {

TabImportazione::TabImportazione(db::ConnectionOwner& cn, QWidget* parent) : QWidget(parent), cn_(cn)
{
    // The file, then the mapping beside what the import reports, the run at the foot.
    ui::Form generale(this);
    txtFileImportazione = ui::box(this, QStringLiteral("txtFileImportazione"));
    cmdSfoglia = ui::button(this, QStringLiteral("cmdSfoglia"), QStringLiteral("Sfoglia"));
    generale.row(QStringLiteral("File da Importare"), txtFileImportazione, {cmdSfoglia});
    lblFileImportazione = ui::captionOf(txtFileImportazione);

    // The middle area is a form of two columns inside the outer one: the mapping group goes in
    // first, and nextColumn then moves on to the status side.
    auto* mezzo = generale.fill(new QWidget(this));
    ui::Form centro(mezzo, 2);
    centro.layout()->setContentsMargins(0, 0, 0, 0);
    FrameElencoRecords = centro.fill(new QGroupBox(QStringLiteral("Mapping Colonne <-> Campi Database"), mezzo));
    FrameElencoRecords->setObjectName(QStringLiteral("FrameElencoRecords"));
    ui::Form riquadro(FrameElencoRecords);
    FG = riquadro.fill(new ui::Grid(FrameElencoRecords));
    FG->setObjectName(QStringLiteral("FG"));
    FG->setEditable(true);
    cmdSalvaMapping
        = ui::button(FrameElencoRecords, QStringLiteral("cmdSalvaMapping"), QStringLiteral("Salva Associazione Campi"));
    cmdRicaricaColonneCSV
        = ui::button(FrameElencoRecords, QStringLiteral("cmdRicaricaColonneCSV"), QStringLiteral("Ricarica Colonne da CSV"));
    riquadro.rowOf(QString(), {cmdSalvaMapping, cmdRicaricaColonneCSV});

    centro.nextColumn();
    auto* destra = centro.fill(new QWidget(mezzo));
    ui::Form stato(destra);
    stato.layout()->setContentsMargins(0, 0, 0, 0);
    lblStatus = stato.note(QStringLiteral("Stato importazione"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    txtStatusImport = stato.fill(ui::textArea(destra, QStringLiteral("txtStatusImport")));
    txtStatusImport->setReadOnly(true);
    txtStatusImport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    prgImportazione = new QProgressBar(this);
    prgImportazione->setObjectName(QStringLiteral("prgImportazione"));
    cmdAnnullaImportazione = ui::button(this, QStringLiteral("cmdAnnullaImportazione"), QStringLiteral("Annulla"));
    cmdImporta = ui::button(this, QStringLiteral("cmdImporta"), QStringLiteral("Importa"));
    generale.buttons({prgImportazione, cmdAnnullaImportazione, cmdImporta});
    avanzamento_ = new BarraAvanzamento(prgImportazione, cmdAnnullaImportazione, this);

    // The headings come from the file: only the field is chosen here.
    connect(FG, &ui::Grid::beforeEdit, this, [](int, int col, bool* cancel) {
        // Column 0 is a blank margin and column 1 the file's heading, so an edit is cancelled
        // everywhere but in column 2.
        if (col != 2)
            *cancel = true;
    });
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { cmdSfoglia_Click(); });
    connect(cmdRicaricaColonneCSV, &QPushButton::clicked, this, [this] { cmdRicaricaColonneCSV_Click(); });
    connect(cmdSalvaMapping, &QPushButton::clicked, this, [this] { cmdSalvaMapping_Click(); });
    connect(cmdImporta, &QPushButton::clicked, this, [this] { cmdImporta_Click(); });
}

// Can be asked while cmdImporta_Click is still on the stack, because an import that waits runs the
// window's events.
bool TabImportazione::inCorso() const
{
    return avanzamento_->inCorso();
}

void TabImportazione::annulla()
{
    avanzamento_->annulla();
}

std::vector<RigaMappatura> TabImportazione::righeGriglia() const
{
    std::vector<RigaMappatura> righe;
    // Row 0 holds the captions, so reading starts at 1: a grid of four rows gives three pairs, and
    // one with captions alone gives an empty list.
    for (int r = 1; r < FG->rows(); ++r) righe.push_back({FG->textMatrix(r, 1), FG->textMatrix(r, 2)});
    return righe;
}

void TabImportazione::CaricaMappatura()
{
    // Cutting back to the caption row drops the old mapping, so a second load replaces the rows
    // instead of adding to them.
    FG->setRows(1);
    FG->setCols(3);
    // The leading tab leaves column 0 empty, which puts the heading in column 1 and the field in
    // column 2, where righeGriglia looks for them.
    for (const RigaMappatura& r : leggiMappatura(*cn_)) FG->addItem(QStringLiteral("\t") + r.nomeColonna + u'\t' + r.nomeCampo);
    ImpostaListaCampi();
    FG->setColWidth(1, 3000);
    FG->setColWidth(2, 3000);
    FG->setColWidth(0, 200);
    FG->setTextMatrix(0, 1, QStringLiteral("Colonna da CSV"));
    FG->setTextMatrix(0, 2, QStringLiteral("Campo Database"));
}

void TabImportazione::ImpostaListaCampi()
{
    FG->setColComboList(2, listaCampi());
}

void TabImportazione::cmdSfoglia_Click()
{
    const QString scelto = ui::GetOpenFileName(
        window(), QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), txtFileImportazione->text());
    if (!scelto.isEmpty())
        txtFileImportazione->setText(scelto);
}

void TabImportazione::cmdRicaricaColonneCSV_Click()
{
    if (ui::MsgBox(QStringLiteral("La configurazione corrente verrà eliminata. Confermi?"), ui::YesNo, QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes)
        return;
    frame::Intercetta([&] {
        // Read first: a file that cannot be read leaves the grid as it was.
        const QStringList intestazioni = intestazioniCsv(txtFileImportazione->text());
        FG->setRows(1);
        FG->setCols(3);
        // The trailing tab leaves the field empty: a heading "Modello" becomes a row with
        // "Modello" in column 1 and nothing in column 2 until a field is chosen.
        for (const QString& i : intestazioni) FG->addItem(QStringLiteral("\t") + i + u'\t');
        ImpostaListaCampi();
    });
}

void TabImportazione::cmdSalvaMapping_Click()
{
    if (ui::MsgBox(QStringLiteral("Le attuali impostazioni salvate verranno sovrascritte. Confermi?"), ui::YesNo,
            QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes)
        return;
    frame::Intercetta([&] {
        // The confirmation sits in the same guarded block, so a save that throws never reaches it.
        salvaMappatura(*cn_, righeGriglia());
        ui::MsgBox(QStringLiteral("Configurazione Salvata"), ui::OkOnly, QStringLiteral("Fine Salvataggio"));
    });
}

void TabImportazione::cmdImporta_Click()
{
    const QString percorso = txtFileImportazione->text();
    // Leaves before the signal is emitted, so there is no working state to undo.
    if (percorso.isEmpty())
        return;
    emit lavoroInCorso(true);
    // Kept in a local that outlives the guarded call, since the import asks it again and again
    // whether to go on.
    const Avanzamento passo = avanzamento_->inizia();
    frame::Intercetta([&] {
        // The mapping comes from the grid, so edits not yet saved take effect. An unset oggi_ is
        // an invalid date and gives way to the current day.
        importaFileCsv(
            *cn_, percorso, righeGriglia(), oggi_.isValid() ? oggi_ : QDate::currentDate(),
            [this](const QString& t) { aggiungiStato(t); }, passo, avanzamento_->fasi());
    });
    // Reached after a failed or cancelled import as well, so each lavoroInCorso(true) is followed
    // by its false.
    avanzamento_->fine();
    emit lavoroInCorso(false);
}

void TabImportazione::aggiungiStato(const QString& testo)
{
    QString t = testo;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Text goes in at the cursor, which a click in the box may have moved, so it is first sent to
    // the end; insertPlainText starts no new line, and the messages must carry their own breaks.
    txtStatusImport->moveCursor(QTextCursor::End);
    txtStatusImport->insertPlainText(t);
    // Set after the insertion, when the maximum already counts the new lines, to keep the latest
    // message in view.
    txtStatusImport->verticalScrollBar()->setValue(txtStatusImport->verticalScrollBar()->maximum());
}

} // namespace fx::cardimport
