/*
 * Drives the import and export window through its real widgets against a test database: the tests
 * fill the grid and the boxes, click the buttons, and then check the widgets, the recorded message
 * boxes, the tables and the files on disk. A base fixture opens the window and supplies temporary
 * files; a derived one puts a relay between window and server, so that the server can be made to
 * fall silent. Long runs are cancelled from a timer that fires while the click is still being
 * handled. A test stores its mapping before opening the window, because the first show loads it. A
 * few tests at the end need no window: they check the field list and the program's start with a
 * malformed line.
 */
#include "card_import/frmMain.h"

#include "card_import/Esportazione.h"
#include "card_import/TabEsportazione.h"
#include "card_import/TabImportazione.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace fx::cardimport {
namespace {

using ui::MsgBoxResult;

// Holds the window under test and a temporary folder for its files. The two tab pointers belong to
// the window and are valid from the opening until the teardown.
class Finestra : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        // A fatal failure in the base setup only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The window goes first, because it holds its own connection to the database that the base
        // teardown then deals with.
        if (f) {
            f->close();
            f.reset();
        }
        test::SchemaTest::TearDown();
    }

    // Showing the window runs its load, so whatever the grid should display must be in the
    // database before this call. The date is fixed to keep the imports independent of the day the
    // tests run.
    void apri()
    {
        f = std::make_unique<frmMain>(database().connectionString());
        f->show();
        imp = f->tabImportazione;
        esp = f->tabEsportazione;
        imp->setOggi(QDate(2026, 3, 10));
    }

    // Returns the full path. The local QFile closes as the function returns, which flushes the
    // content before a caller reads the file.
    QString scrivi(const QString& nome, const QByteArray& contenuto)
    {
        QFile file(dir.filePath(nome));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
        return file.fileName();
    }

    // What the grid shows in a cell (the label for the field column).
    QString mostrato(int riga, int colonna) const
    {
        // The grid counts from 1 after its fixed row and column, the model from 0: cell (1, 2) of
        // the grid is index (0, 1) of the model.
        return imp->FG->model()->data(imp->FG->model()->index(riga - 1, colonna - 1), Qt::DisplayRole).toString();
    }

    // Reads the mapping from the database, so a test can tell what was saved from what the grid
    // merely shows.
    std::vector<RigaMappatura> salvata() { return leggiMappatura(db()); }

    QTemporaryDir dir;
    std::unique_ptr<frmMain> f;
    TabImportazione* imp = nullptr;
    TabEsportazione* esp = nullptr;
};

// The names are stored out of alphabetical order on purpose: a load that sorted them would put
// Alfa first. One row has a normal field, one NOIMPORT and one no field at all.
TEST_P(Finestra, TheWindowShowsTheSavedMappingInItsOrderWithTheLabels)
{
    salvaMappatura(db(), {{"Zeta", "RifDocRic"}, {"Alfa", "NOIMPORT"}, {"Beta", ""}});
    apri();
    EXPECT_EQ(f->windowTitle(), "CaricaPratiche da file CSV");
    EXPECT_EQ(f->SSTab1->tabText(0), "Importazione");
    EXPECT_EQ(f->SSTab1->tabText(1), "Esportazione");
    // Three mapping rows and the heading row.
    ASSERT_EQ(imp->FG->rows(), 4);
    EXPECT_EQ(imp->FG->cols(), 3);
    EXPECT_EQ(imp->FG->model()->headerData(0, Qt::Horizontal).toString(), "Colonna da CSV");
    EXPECT_EQ(imp->FG->model()->headerData(1, Qt::Horizontal).toString(), "Campo Database");
    EXPECT_EQ(imp->FG->textMatrix(1, 1), "Zeta");
    // The cell keeps the field's name while the display role gives its label, so both are checked.
    EXPECT_EQ(imp->FG->textMatrix(1, 2), "RifDocRic");
    EXPECT_EQ(mostrato(1, 2), "Riferimento Mittente");
    EXPECT_EQ(mostrato(2, 2), "NON IMPORTARE");
    EXPECT_EQ(imp->FG->textMatrix(3, 2), "");
    EXPECT_EQ(imp->FG->colWidth(1), 3000);
    EXPECT_EQ(imp->FG->colWidth(0), 200);
    EXPECT_EQ(esp->txtSchedaNumDal->text(), "0");
    EXPECT_EQ(esp->txtSchedaNumAl->text(), "999999");
}

// Both tabs on a small screen: the mapping and the import's report side by side.
TEST_P(Finestra, BothTabsFitTheScreen)
{
    apri();
    const QStringList p = test::problemiImpaginazione(f.get(), QStringLiteral("CaricaPratiche_frmMain"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    f->show();
    QApplication::processEvents();
    // The two widgets may have different parents, so their positions are brought to window
    // coordinates first. The report must start to the right of the grid's middle, which fails if
    // the two are stacked.
    EXPECT_GT(imp->txtStatusImport->mapTo(f.get(), QPoint()).x(), imp->FG->mapTo(f.get(), QPoint()).x() + imp->FG->width() / 2);
    EXPECT_LT(esp->txtSchedaNumDal->width() * 3, esp->txtFileEsportato->width());
    EXPECT_EQ(esp->txtSchedaNumAl->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// The grid asks through a flag passed by pointer, which the receiver sets to true to refuse the
// edit. The flag is put back to false between the two questions, so the second answer is not left
// over from the first.
TEST_P(Finestra, OnlyTheFieldColumnCanBeEdited)
{
    apri();
    bool rifiuta = false;
    emit imp->FG->beforeEdit(1, 1, &rifiuta);
    EXPECT_TRUE(rifiuta);
    rifiuta = false;
    emit imp->FG->beforeEdit(1, 2, &rifiuta);
    EXPECT_FALSE(rifiuta);
}

// Follows one mapping through a refused reload, an accepted reload, a refused save and an accepted
// save, comparing grid and database along the way. The reload changes the grid alone; the stored
// rows change at the confirmed save.
TEST_P(Finestra, TheRowsAreRebuiltFromTheHeaderAndSavedOnlyWhenConfirmed)
{
    salvaMappatura(db(), {{"Vecchia", "Modello"}});
    apri();
    imp->txtFileImportazione->setText(scrivi("a.csv", "Rif;D'Amico;;Note\r\n1;2;3;4\r\n"));
    {
        ui::DialogScript s;
        s.answer(MsgBoxResult::No);
        imp->cmdRicaricaColonneCSV->click();
        ASSERT_EQ(s.messages(), std::vector<QString>{"La configurazione corrente verrà eliminata. Confermi?"});
        EXPECT_EQ(s.last().title, "Conferma");
    }
    // Still the heading row and the old mapping row, as the reload was refused.
    ASSERT_EQ(imp->FG->rows(), 2);
    {
        ui::DialogScript s;
        s.answer(MsgBoxResult::Yes);
        imp->cmdRicaricaColonneCSV->click();
    }
    // The heading row and four columns: the CSV's empty third heading gets a row too, and is
    // dropped later by the save.
    ASSERT_EQ(imp->FG->rows(), 5);
    EXPECT_EQ(imp->FG->textMatrix(2, 1), "D'Amico");
    EXPECT_EQ(imp->FG->textMatrix(1, 2), "");
    // The grid has already been rebuilt, yet the database still holds the old mapping.
    EXPECT_EQ(salvata(), (std::vector<RigaMappatura>{{"Vecchia", "Modello"}}));
    imp->FG->setTextMatrix(1, 2, "RifDocRic");
    {
        ui::DialogScript s;
        s.answer(MsgBoxResult::No);
        imp->cmdSalvaMapping->click();
        EXPECT_EQ(s.messages(), std::vector<QString>{"Le attuali impostazioni salvate verranno sovrascritte. Confermi?"});
    }
    EXPECT_EQ(salvata().size(), 1u);
    {
        ui::DialogScript s;
        s.answer(MsgBoxResult::Yes).answer(MsgBoxResult::Ok);
        imp->cmdSalvaMapping->click();
        ASSERT_EQ(s.messages().size(), 2u);
        EXPECT_EQ(s.messages()[1], "Configurazione Salvata");
        EXPECT_EQ(s.last().title, "Fine Salvataggio");
    }
    // The empty heading is left out; the heading with an apostrophe is stored as written.
    EXPECT_EQ(salvata(), (std::vector<RigaMappatura>{{"Rif", "RifDocRic"}, {"D'Amico", ""}, {"Note", ""}}));
}

// Rows without a heading are skipped by the save, whether or not a field is chosen. With nothing
// left to store, the old mapping is still removed rather than kept.
TEST_P(Finestra, SavingRowsWithoutHeadingsEmptiesTheMapping)
{
    salvaMappatura(db(), {{"Vecchia", "Modello"}});
    apri();
    imp->FG->setRows(1);
    // The text before the first tab goes to column 0, so this row has an empty heading in column 1
    // and Modello in column 2.
    imp->FG->addItem("\t\tModello");
    imp->FG->addItem("\t\t");
    ui::DialogScript s;
    s.answer(MsgBoxResult::Yes).answer(MsgBoxResult::Ok);
    imp->cmdSalvaMapping->click();
    EXPECT_TRUE(salvata().empty());
}

// The first answer confirms the reload, the second closes the error box. The file is read before
// the grid is touched, so a missing file leaves the old row in place.
TEST_P(Finestra, AFileThatCannotBeReadLeavesTheGridAsItWas)
{
    salvaMappatura(db(), {{"Vecchia", "Modello"}});
    apri();
    imp->txtFileImportazione->setText(dir.filePath("manca.csv"));
    ui::DialogScript s;
    s.answer(MsgBoxResult::Yes).answer(MsgBoxResult::Ok);
    imp->cmdRicaricaColonneCSV->click();
    ASSERT_EQ(s.messages().size(), 2u);
    EXPECT_TRUE(s.messages()[1].contains("manca.csv")) << s.messages()[1].toStdString();
    ASSERT_EQ(imp->FG->rows(), 2);
    EXPECT_EQ(imp->FG->textMatrix(1, 1), "Vecchia");
}

// The mapping is typed into the grid and not saved, and the import works from it all the same. R2
// is discarded for its empty Comm value even though that column is mapped to NOIMPORT.
TEST_P(Finestra, TheImportUsesTheGridAsItStandsAndAppendsToTheStatus)
{
    apri();
    imp->FG->addItem("\tRif\tRifDocRic");
    imp->FG->addItem("\tComm\tNOIMPORT");
    imp->FG->addItem("\tMod\tModello");
    imp->txtFileImportazione->setText(scrivi("a.csv", "Rif;Comm;Mod\r\nR1;x;A\r\nR2;;B\r\n"));
    imp->cmdImporta->click();
    imp->cmdImporta->click();
    EXPECT_EQ(imp->txtStatusImport->toPlainText(),
        "Riga Scartata: R2;;B\n\nTotale righe importate: 1\nRiga Scartata: R2;;B\n\nTotale righe importate: 1\n");
    // Two clicks give two cards with the same reference: importing a file again does not skip rows
    // that are already there.
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi Where RifDocRic = 'R1' And Modello = 'A'")[0][0].toInt(), 2);
    // Running an import does not store the grid's mapping as a side effect.
    EXPECT_TRUE(salvata().empty());
}

// The bar runs from none to all twice, over the file's check and over the write: its text
// says which run it is, each reaching its end once.
TEST_P(Finestra, TheImportsBarSaysWhichStageItMeasures)
{
    apri();
    imp->FG->addItem("\tRif\tRifDocRic");
    imp->FG->addItem("\tMod\tModello");
    imp->txtFileImportazione->setText(scrivi("a.csv", "Rif;Mod\r\nR1;A\r\nR2;B\r\nR3;C\r\nR4;D\r\n"));
    QStringList testi;
    // The text is read inside the signal, at the moment the value changes, since a later stage
    // replaces it.
    QObject::connect(imp->prgImportazione, &QProgressBar::valueChanged, [&] { testi << imp->prgImportazione->text(); });
    imp->cmdImporta->click();
    // The bar shows at none before the run begins.
    ASSERT_FALSE(testi.isEmpty());
    EXPECT_EQ(testi.takeFirst(), "0%");
    QStringList interi;
    for (const QString& t : testi) {
        EXPECT_TRUE(t.startsWith("Controllo del file: ") || t == "Preparazione della scrittura…"
            || t.startsWith("Scrittura delle schede: "))
            << t.toStdString();
        if (t.endsWith("100%"))
            interi << t;
    }
    // Exactly two texts end at 100%, one for each stage and in this order, so a stage that reached
    // its end twice would fail.
    EXPECT_EQ(interi, QStringList({"Controllo del file: 100%", "Scrittura delle schede: 100%"}))
        << testi.join(" | ").toStdString();
    // If the preparation text were missing, indexOf would give -1 and the comparison would fail as
    // well.
    EXPECT_LT(testi.indexOf("Controllo del file: 100%"), testi.indexOf("Preparazione della scrittura…"));
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi")[0][0].toInt(), 4);
}

// What the bar paints of its text at each step: the style's room for the label against the
// text laid out there as the style lays it (centred, wrapped where it does not fit).
QString tagliato(const QProgressBar* barra)
{
    QStyleOptionProgressBar o;
    o.initFrom(barra);
    // The style reads the orientation from this flag, which initFrom does not set because it knows
    // only the general widget state.
    o.state |= QStyle::State_Horizontal;
    o.minimum = barra->minimum();
    o.maximum = barra->maximum();
    o.progress = barra->value();
    o.text = barra->text();
    o.textVisible = true;
    const QRect stanza = barra->style()->subElementRect(QStyle::SE_ProgressBarLabel, &o, barra);
    const QRect testo = barra->fontMetrics().boundingRect(stanza, Qt::AlignCenter | Qt::TextWordWrap, o.text);
    // Wrapped text could still lie inside a tall bar, so the height must also stay within a single
    // line of the font.
    if (stanza.contains(testo) && testo.height() <= barra->fontMetrics().height())
        return {};
    return QStringLiteral("«%1» chiede %2x%3 px, la barra ne dà %4x%5")
        .arg(o.text)
        .arg(testo.width())
        .arg(testo.height())
        .arg(stanza.width())
        .arg(stanza.height());
}

// Every stage's text, at its widest, is painted on one line inside the bar beside "Annulla".
TEST_P(Finestra, TheImportsBarPaintsEachStagesTextWhole)
{
    apri();
    imp->FG->addItem("\tRif\tRifDocRic");
    imp->FG->addItem("\tMod\tModello");
    imp->txtFileImportazione->setText(scrivi("a.csv", "Rif;Mod\r\nR1;A\r\nR2;B\r\n"));
    QStringList visti, tagliati;
    QObject::connect(imp->prgImportazione, &QProgressBar::valueChanged, [&] {
        visti << imp->prgImportazione->text();
        if (const QString t = tagliato(imp->prgImportazione); !t.isEmpty())
            tagliati << t;
    });
    imp->cmdImporta->click();
    // Proves that each stage's text was really measured; without this an empty list of cut texts
    // could mean that no stage was seen.
    for (const char* testo : {"Controllo del file: 100%", "Preparazione della scrittura…", "Scrittura delle schede: 100%"})
        EXPECT_TRUE(visti.contains(QString::fromUtf8(testo))) << testo;
    EXPECT_TRUE(tagliati.isEmpty()) << tagliati.join(" | ").toStdString();
}

// The import runs inside click(), so the timer can fire only if the import lets events through.
// What the timer sees goes into flags that are checked after the click returns.
TEST_P(Finestra, ALongImportKeepsTheWindowAliveAndAnnullaRollsItBack)
{
    apri();
    imp->FG->addItem("\tRif\tRifDocRic");
    imp->FG->addItem("\tCliente\tID_Cliente");
    QByteArray file = "Rif;Cliente\r\n";
    // The rows are many enough for the timer to catch the run under way, and each names a
    // different client, so the rollback has clients as well as cards to undo.
    for (int i = 0; i < 20000; ++i) file += "R" + QByteArray::number(i) + ";Cliente " + QByteArray::number(i) + "\r\n";
    imp->txtFileImportazione->setText(scrivi("lungo.csv", file));

    // The window's own events run while the import does: a timer watches the bar and
    // presses "Annulla" once it moves.
    bool visti = false;
    bool bloccati = false;
    bool chiusuraRifiutata = false;
    QTimer osservatore;
    osservatore.setInterval(1);
    QObject::connect(&osservatore, &QTimer::timeout, [&] {
        // Waits until the bar is shown and has left zero, so the cancel arrives during the work
        // and not before it.
        if (!imp->prgImportazione->isVisible() || imp->prgImportazione->value() == 0)
            return;
        // Stopped before anything else, so that events handled during the close or the click
        // cannot bring the timer back in here.
        osservatore.stop();
        visti = true;
        bloccati = !imp->cmdImporta->isEnabled() && !f->cmdChiudi->isEnabled() && imp->cmdAnnullaImportazione->isEnabled();
        // close() returns false when the close event is ignored. The refused close already asks
        // the run to cancel, and the button below then asks again.
        chiusuraRifiutata = !f->close();
        imp->cmdAnnullaImportazione->click();
    });
    osservatore.start();
    imp->cmdImporta->click();
    // Needed when the run ended before the timer found the bar moving; it would otherwise go on
    // firing.
    osservatore.stop();
    EXPECT_TRUE(visti);
    EXPECT_TRUE(bloccati);
    EXPECT_TRUE(chiusuraRifiutata);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(imp->cmdImporta->isEnabled());
    EXPECT_FALSE(imp->prgImportazione->isVisible());
    EXPECT_TRUE(imp->txtStatusImport->toPlainText().endsWith("Importazione annullata: nessuna scheda importata.\n"));
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi")[0][0].toInt(), 0);
    EXPECT_EQ(database().rows("Select Count(*) From TClienti")[0][0].toInt(), 0);
}

TEST_P(Finestra, AFailingImportIsReportedAndLeavesNothing)
{
    apri();
    imp->FG->addItem("\tRif\tRifDocRic");
    imp->FG->addItem("\tCliente\tID_Cliente");
    imp->txtFileImportazione->setText(scrivi("a.csv", "Rif;Cliente\r\nR1;Anna Neri\r\nR2;" + QByteArray(60, 'x') + "\r\n"));
    ui::DialogScript s;
    imp->cmdImporta->click();
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_TRUE(s.messages()[0].contains("Riga 3 del file")) << s.messages()[0].toStdString();
    EXPECT_EQ(database().rows("Select Count(*) From TClienti")[0][0].toInt(), 0);
}

TEST_P(Finestra, AFailedImportKeepsTheStatusLinesBeforeTheErrorInTheBox)
{
    apri();
    imp->FG->addItem("\tRif\tRifDocRic");
    imp->FG->addItem("\tCliente\tID_Cliente");
    imp->txtFileImportazione->setText(
        scrivi("a.csv", "Rif;Cliente\r\nR1;Anna Neri\r\n;Bruno\r\nR3;" + QByteArray(60, 'x') + "\r\nR4\r\n"));
    ui::DialogScript s;
    imp->cmdImporta->click();
    EXPECT_EQ(imp->txtStatusImport->toPlainText(), "Riga Scartata: ;Bruno\n\n");
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_TRUE(s.messages()[0].contains("Riga 4 del file")) << s.messages()[0].toStdString();
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi")[0][0].toInt(), 0);
}

// The two checks are met one at a time: first a file name with no mapping, then a mapping with no
// file name. Neither attempt may create the workbook.
TEST_P(Finestra, TheExportChecksTheGridAndTheFileName)
{
    apri();
    ui::DialogScript s;
    esp->txtFileEsportato->setText(dir.filePath("x.xlsx"));
    esp->cmdEsporta->click();
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages()[0], "Bisogna creare uno schema di importazione/esportazione nella sezione dedicata all'Importazione");
    EXPECT_EQ(s.last().title, "Attenzione");
    imp->FG->addItem("\tRif\tRifDocRic");
    esp->txtFileEsportato->clear();
    esp->cmdEsporta->click();
    ASSERT_EQ(s.messages().size(), 2u);
    EXPECT_EQ(s.messages()[1], "File Mancante");
    EXPECT_EQ(s.last().title, "Errore");
    EXPECT_TRUE(s.last().style & ui::Critical);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.xlsx")));
}

TEST_P(Finestra, TheExportWritesTheWorkbookOrRefusesANumberThatIsNotWhole)
{
    salvaMappatura(db(), {{"Rif", "RifDocRic"}});
    database().exec("Insert Into TApparecchi (NumeroScheda, RifDocRic) Values (1, 'R1')");
    apri();
    ui::DialogScript s;
    s.answerText(dir.filePath("uscita.xlsx"));
    esp->cmdSfogliaEsportazione->click();
    // With the box empty, the dialog proposes a default file name.
    EXPECT_EQ(s.last().fileName, "Export_Lavorazioni.xlsx");
    EXPECT_EQ(esp->txtFileEsportato->text(), dir.filePath("uscita.xlsx"));
    // A number with decimals is refused before any file is written. With 10 as the upper bound the
    // range is 0 to 10, which takes in card 1.
    esp->txtSchedaNumAl->setText("10,5");
    esp->cmdEsporta->click();
    EXPECT_TRUE(s.messages().back().contains("numero intero")) << s.messages().back().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("uscita.xlsx")));
    esp->txtSchedaNumAl->setText("10");
    esp->cmdEsporta->click();
    EXPECT_EQ(s.messages().back(), "Esportazione completata");
    EXPECT_EQ(s.last().title, "Fine");
    EXPECT_TRUE(QFile::exists(dir.filePath("uscita.xlsx")));
}

// Cancelling must leave an existing file at the destination as it was, so the target is written
// first with a content that can be recognised afterwards.
TEST_P(Finestra, ALongExportCanBeCancelledAndKeepsTheOldWorkbook)
{
    salvaMappatura(db(), {{"Rif", "RifDocRic"}, {"Modello", "Modello"}});
    // One transaction for all 10000 cards spares a commit for each insert.
    db().writeTransaction([&] {
        for (int i = 1; i <= 10000; ++i)
            db().execute(
                "Insert Into TApparecchi (NumeroScheda, RifDocRic, Modello) Values (?, ?, 'S3')", {i, QString("R%1").arg(i)});
    });
    const QString percorso = scrivi("vecchio.xlsx", "vecchia cartella");
    apri();
    // Widgets on a tab page that is not current are not visible. Without this the timer would
    // never see the progress bar and would not press the cancel button.
    f->SSTab1->setCurrentWidget(esp);
    esp->txtFileEsportato->setText(percorso);
    bool premuto = false;
    QTimer osservatore;
    osservatore.setInterval(1);
    QObject::connect(&osservatore, &QTimer::timeout, [&] {
        if (!esp->prgEsportazione->isVisible())
            return;
        osservatore.stop();
        // Records that the export command was locked during the run; it stays false if the timer
        // never caught the bar.
        premuto = !esp->cmdEsporta->isEnabled();
        esp->cmdAnnullaEsportazione->click();
    });
    ui::DialogScript s;
    osservatore.start();
    esp->cmdEsporta->click();
    osservatore.stop();
    EXPECT_TRUE(premuto);
    // A cancelled export shows neither the completion box nor an error.
    EXPECT_TRUE(s.messages().empty());
    QFile vecchio(percorso);
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchio.readAll(), "vecchia cartella");
    EXPECT_TRUE(esp->cmdEsporta->isEnabled());
}

// Two dialogs are scripted, the first choosing a file and the second cancelled. The dialog starts
// from the name already in the box, and cancelling leaves the box as it is.
TEST_P(Finestra, SfogliaPutsTheChosenFileInTheBox)
{
    apri();
    imp->txtFileImportazione->setText("vecchio.csv");
    ui::DialogScript s;
    s.answerText("/tmp/nuovo.csv").cancel();
    imp->cmdSfoglia->click();
    EXPECT_EQ(s.last().fileName, "vecchio.csv");
    EXPECT_EQ(imp->txtFileImportazione->text(), "/tmp/nuovo.csv");
    imp->cmdSfoglia->click();
    EXPECT_EQ(imp->txtFileImportazione->text(), "/tmp/nuovo.csv");
}

INSTANTIATE_TEST_SUITE_P(Motori, Finestra, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// The window's commands on a PostgreSQL server that falls silent after the load (its sessions
// open, no byte coming): each tells the failure once, and once the server answers again the
// same command works, on a connection the window opens again.
class FinestraServerMuto : public Finestra {
protected:
    // The relay resumes before the base teardown closes the window, since a connection through a
    // suspended relay would get no answer. The limit and the hook are set outside the fixture, so
    // they are put back for the tests that follow.
    void TearDown() override
    {
        if (relay_)
            relay_->riprendi();
        db::setServerSilenceLimit(std::chrono::seconds{60});
        db::setServerSilenceHook({});
        Finestra::TearDown();
    }
    // PostgreSQL clients given a folder as Host look in it for a socket named after the port, for
    // example .s.PGSQL.5432. The relay listens under that name in the temporary folder and passes
    // the traffic to the real socket, so the server's host must itself be a socket folder.
    void apriDalRelay()
    {
        const db::ConnectionString cs = db::ConnectionString::parse(database().connectionString());
        const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
        relay_ = std::make_unique<test::RelaySospendibile>(dir.path() + presa, cs.host + presa);
        f = std::make_unique<frmMain>(
            QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Connect Timeout=2")
                .arg(dir.path())
                .arg(cs.port)
                .arg(cs.database, cs.user));
        f->show();
        imp = f->tabImportazione;
        esp = f->tabEsportazione;
        imp->setOggi(QDate(2026, 3, 10));
    }
    // The limit drops to 200 ms and the hook answers false at each call before the relay stops, so
    // both are in force when the silence begins.
    void muto()
    {
        db::setServerSilenceLimit(std::chrono::milliseconds{200});
        db::setServerSilenceHook([](int) { return false; });
        relay_->sospendi();
    }
    // Restores the traffic and the long limit; the hook stays in place until the teardown.
    void torna()
    {
        relay_->riprendi();
        db::setServerSilenceLimit(std::chrono::seconds{60});
    }

    std::unique_ptr<test::RelaySospendibile> relay_;
};

TEST_P(FinestraServerMuto, EachCommandTellsTheFailureOnceAndWorksOnceTheServerAnswers)
{
    salvaMappatura(db(), {{"Rif", "RifDocRic"}, {"Mod", "Modello"}});
    database().exec("Insert Into TApparecchi (NumeroScheda, RifDocRic) Values (1, 'R1')");
    ui::DialogScript s;
    apriDalRelay();
    // The load has to succeed through the relay first, so that the failures below come from the
    // silence and not from the opening.
    ASSERT_TRUE(s.messages().empty()) << s.messages()[0].toStdString();
    ASSERT_EQ(imp->FG->rows(), 3);
    const QString csv = scrivi("a.csv", "Rif;Mod\r\nR2;B\r\n");
    imp->txtFileImportazione->setText(csv);
    esp->txtFileEsportato->setText(dir.filePath("uscita.xlsx"));
    const struct {
        const char* comando;
        std::function<void()> premi;
        // Null for a command that shows no box when it succeeds, as the import does: its result
        // goes to the status box.
        const char* riuscito; // the last box once it works
    } casi[] = {
        {"Salva Associazione Campi",
            [&] {
                // The answer is scripted inside the action because the command runs twice, and
                // each run may ask for confirmation.
                s.answer(MsgBoxResult::Yes);
                imp->cmdSalvaMapping->click();
            },
            "Configurazione Salvata"},
        {"Importa", [&] { imp->cmdImporta->click(); }, nullptr},
        {"Esporta", [&] { esp->cmdEsporta->click(); }, "Esportazione completata"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.comando);
        s.clear();
        muto();
        c.premi();
        // The server answers again before any check, so a failed assertion does not leave the
        // relay suspended for the rest of the test.
        torna();
        // Copied because the script is cleared before the second attempt.
        const std::vector<QString> errori = s.messages();
        ASSERT_FALSE(errori.empty()) << "nothing told";
        EXPECT_TRUE(errori.back().startsWith(QStringLiteral("-2147467259 "))
            || errori.back().contains(QStringLiteral("server"), Qt::CaseInsensitive))
            << errori.back().toStdString();
        s.clear();
        c.premi();
        if (c.riuscito) {
            ASSERT_FALSE(s.messages().empty());
            EXPECT_EQ(s.messages().back(), QString::fromLatin1(c.riuscito));
        } else {
            EXPECT_TRUE(s.messages().empty()) << s.messages()[0].toStdString();
        }
    }
    // Exactly one card: the attempt during the silence left none behind, and the repeated command
    // wrote it once.
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi Where RifDocRic = 'R2'")[0][0].toInt(), 1)
        << imp->txtStatusImport->toPlainText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("uscita.xlsx")));
}

INSTANTIATE_TEST_SUITE_P(
    PostgreSQL, FinestraServerMuto, ::testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

// Each entry is written as a bar, a hash, the stored name, a semicolon and the label. The thirteen
// are NOIMPORT and twelve real fields.
TEST(Mappatura, TheGridsListOffersTheThirteenFieldsInOrder)
{
    EXPECT_EQ(listaCampi(),
        "|#NOIMPORT;NON IMPORTARE|#RifDDTEntrataComm;DDT in Entrata|#RifDocRic;Riferimento Mittente"
        "|#Cod_Committente;Committente|#ID_Cliente;Cliente|#Modello;Modello"
        "|#AccessoriConsegnati;Accessori|#Cod_Marca;Marca|#SerialNumber;Seriale"
        "|#SerialNumber2;Secondo Seriale|#DifettoSegnalato;Difetto Segnalato"
        "|#NoteInterne;Note Interne|#DataDocAcquisto;Data Acquisto");
    EXPECT_TRUE(campoNoto("Modello"));
    // NOIMPORT is offered in the list but is not a field. The names are compared with their case,
    // and a card's number cannot be chosen as a target.
    EXPECT_FALSE(campoNoto("NOIMPORT"));
    EXPECT_FALSE(campoNoto(""));
    EXPECT_FALSE(campoNoto("modello"));
    EXPECT_FALSE(campoNoto("NumeroScheda"));
}

// Started without the "ç" separator, the program ends at once without a window.
TEST(ProgrammaCaricaPratiche, AMalformedLineEndsTheProgram)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const QString db = d.filePath("nessuno.db");
    const QString strConn = QStringLiteral("Provider=SQLite;Data Source=") + db;
    // Two malformed starts: a connection string with no separator after it, and no argument at
    // all.
    for (const QStringList& argomenti : {QStringList{strConn}, QStringList{}}) {
        QProcess p;
        p.start(test::distDir() + QStringLiteral("/SP/CaricaPratiche"), argomenti);
        // A program that stayed open with a window would run into this limit and fail here.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    // SQLite normally creates a missing database file when it is opened and written, so its
    // absence is a further sign that the program stopped before using the connection.
    EXPECT_FALSE(QFile::exists(db));
}

} // namespace
} // namespace fx::cardimport
