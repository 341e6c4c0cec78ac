/*
 * Checks how attachments are copied into the installation's folder and removed from it, on real
 * files and on a database of each engine. The fixture writes source files into a temporary folder
 * outside the installation, puts rows straight into TAllegati, and then compares the names
 * returned, the files on disk and the rows left. The removal tests cover files shared between
 * cards, names that lead out of the folder, a save still open on a second connection and a removal
 * the system refuses. The path rules need no database and are tested apart.
 */
#include "main/jobcard/Allegati.h"

#include "platform/schema/Schema.h"
#include "platform/types/ComError.h"
#include "testsupport/CommitInAttesa.h"
#include "testsupport/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

// Creates the folders on the way and replaces a file already there. Gives the path back, so a call
// can stand as the argument of copiaAllegato.
QString scrivi(const QString& percorso, const QByteArray& contenuto)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << percorso.toStdString();
    f.write(contenuto);
    return percorso;
}

// A file that cannot be opened reads as empty, so the files compared through this hold at least
// one character.
QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Attachments : public test::SchemaTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; without the check
        // below, this one would go on with a database that was not set up.
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        programma_ = database().install().root();
        ASSERT_TRUE(fuori_.isValid());
    }
    // Joins the path by hand, without the name check of percorsoAllegato, so the expectations do
    // not rest on the code under test.
    QString allegato(const QString& nome) const { return cartellaAllegati(programma_) + "/" + nome; }
    QString esterno(const QString& nome, const QByteArray& contenuto) const { return scrivi(fuori_.filePath(nome), contenuto); }
    int fileInCartella() const { return int(QDir(cartellaAllegati(programma_)).entryList(QDir::Files).size()); }
    // The name goes into the SQL text as it stands, so it must hold no apostrophe. It may be one
    // that copiaAllegato would never give, such as a path with "..".
    void riga(long long scheda, int slot, const QString& nome)
    {
        db().execute(QStringLiteral("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (%1, %2, '%3')")
                         .arg(scheda)
                         .arg(slot)
                         .arg(nome));
    }

    QString programma_;
    // Stands for the folders an operator picks files from; it is deleted with the fixture.
    QTemporaryDir fuori_;
};

TEST(AttachmentPaths, OnlyBareNamesInsideTheFolder)
{
    EXPECT_EQ(cartellaAllegati("/opt/fixora"), "/opt/fixora/Archivi/Allegati");
    EXPECT_EQ(percorsoAllegato("/opt/fixora", "foto 1.jpg"), "/opt/fixora/Archivi/Allegati/foto 1.jpg");
    // Both kinds of slash are refused on every system, so "C:\x.txt" fails for its backslash and
    // not for its drive letter.
    for (const char* nome : {"", ".", "..", "../logcmd.txt", "a/b.jpg", "/etc/passwd", "..\\..\\x.txt", "C:\\x.txt"})
        EXPECT_FALSE(percorsoAllegato("/opt/fixora", QString::fromLatin1(nome))) << nome;
}

TEST_P(Attachments, CopiedUnderAFreeNameNeverOverAnother)
{
    const QString primo = esterno("scontrino.pdf", "uno");
    EXPECT_EQ(copiaAllegato(programma_, primo, 12), "scontrino.pdf");
    EXPECT_EQ(leggi(allegato("scontrino.pdf")), "uno");
    // The same name again: the card's ID goes before it, then a number before the extension.
    QTemporaryDir altra;
    // A second folder is needed because the chosen file must have the same name but other content;
    // the third file goes into a subfolder for the same reason.
    const QString secondo = scrivi(altra.filePath("scontrino.pdf"), "due");
    EXPECT_EQ(copiaAllegato(programma_, secondo, 12), "12-scontrino.pdf");
    const QString terzo = scrivi(altra.filePath("x/scontrino.pdf"), "tre");
    // The plain name and the one with the ID are both taken, so the third try, n = 2, adds " (2)"
    // to "12-scontrino.pdf" before its extension.
    EXPECT_EQ(copiaAllegato(programma_, terzo, 12), "12-scontrino (2).pdf");
    // Without an extension the number goes at the very end of the name. The same source is chosen
    // three times, since a copy leaves it where it was.
    const QString senza = esterno("LEGGIMI", "a");
    EXPECT_EQ(copiaAllegato(programma_, senza, 3), "LEGGIMI");
    EXPECT_EQ(copiaAllegato(programma_, senza, 3), "3-LEGGIMI");
    EXPECT_EQ(copiaAllegato(programma_, senza, 3), "3-LEGGIMI (2)");
    // The contents show that each copy went to its own file and the earlier ones were not written
    // over.
    EXPECT_EQ(leggi(allegato("scontrino.pdf")), "uno");
    EXPECT_EQ(leggi(allegato("12-scontrino.pdf")), "due");
    EXPECT_EQ(leggi(allegato("12-scontrino (2).pdf")), "tre");
}

TEST_P(Attachments, ApostrophesBecomeBackquotesAndFolderFilesStay)
{
    const QString scelto = esterno("l'ordine.txt", "o");
    EXPECT_EQ(copiaAllegato(programma_, scelto, 1), "l`ordine.txt");
    EXPECT_EQ(leggi(allegato("l`ordine.txt")), "o");
    // A file already in the folder keeps its name and is not copied again.
    const int prima = fileInCartella();
    // The name holds no apostrophe any more and the folder is the same, so it comes back at once.
    // Otherwise it would count as taken and a copy "1-l`ordine.txt" would appear.
    EXPECT_EQ(copiaAllegato(programma_, allegato("l`ordine.txt"), 1), "l`ordine.txt");
    EXPECT_EQ(fileInCartella(), prima);
    // A missing file, or a folder, empties the slot.
    EXPECT_EQ(copiaAllegato(programma_, fuori_.filePath("manca.txt"), 1), "");
    EXPECT_EQ(copiaAllegato(programma_, fuori_.path(), 1), "");
}

TEST_P(Attachments, DeletedFileGoesOnlyWhenNoOtherCardNamesIt)
{
    scrivi(allegato("foto.jpg"), "f");
    scrivi(allegato("solo.jpg"), "s");
    // Two cards share foto.jpg, while solo.jpg belongs to one slot only.
    riga(1, 0, "foto.jpg");
    riga(2, 3, "foto.jpg");
    riga(1, 1, "solo.jpg");
    // The slot's own row is deleted before the others are looked up, so the row that keeps the
    // file here is that of card 2.
    EXPECT_FALSE(eliminaAllegato(db(), programma_, 1, 0, "foto.jpg"));
    EXPECT_TRUE(QFile::exists(allegato("foto.jpg")));
    EXPECT_EQ(db().scalar("Select Count(*) From TAllegati Where ID_Scheda = 1 and NumAllegato = 0").toInt(), 0);
    EXPECT_TRUE(eliminaAllegato(db(), programma_, 1, 1, "solo.jpg"));
    EXPECT_FALSE(QFile::exists(allegato("solo.jpg")));
    // The last card that names it takes the file with it.
    EXPECT_TRUE(eliminaAllegato(db(), programma_, 2, 3, "foto.jpg"));
    EXPECT_FALSE(QFile::exists(allegato("foto.jpg")));
    EXPECT_EQ(db().scalar("Select Count(*) From TAllegati").toInt(), 0);
}

TEST_P(Attachments, MissingOrOutsideFilesOnlyLoseTheirRow)
{
    // From the attachments folder "../../logcmd.txt" leads exactly to this file, so it exists and
    // only the name check keeps it from being removed.
    const QString segreto = scrivi(programma_ + "/logcmd.txt", "log");
    riga(4, 2, "../../logcmd.txt");
    riga(4, 5, "sparito.jpg");
    EXPECT_FALSE(eliminaAllegato(db(), programma_, 4, 2, "../../logcmd.txt"));
    // Here the name is a proper one but no file has it; the row goes and the result is false, as
    // nothing was removed.
    EXPECT_FALSE(eliminaAllegato(db(), programma_, 4, 5, "sparito.jpg"));
    EXPECT_TRUE(QFile::exists(segreto));
    EXPECT_EQ(db().scalar("Select Count(*) From TAllegati").toInt(), 0);
}

// Card 2 on another workstation names foto.jpg, or lets its own name of it go, in a save
// not yet committed when card 1 removes its attachment: card 1 waits for that save, then
// finds the file named or free.
TEST_P(Attachments, ARemovalWaitsForTheSaveOfAnotherWorkstation)
{
    struct Caso {
        const char* caso;
        bool altraNomina; // the other card's save names the file (else it removes its own)
        bool fileResta;
    };
    for (const Caso& k : {Caso{"named", true, true}, Caso{"let go", false, false}}) {
        SCOPED_TRACE(k.caso);
        // Both cases run in the same database and folder, so each starts by clearing the rows and
        // writing the file again.
        db().execute("Delete From TAllegati");
        scrivi(allegato("foto.jpg"), "f");
        riga(1, 0, "foto.jpg");
        if (!k.altraNomina)
            riga(2, 3, "foto.jpg");
        const auto altra = database().openAnother();
        // The second connection takes the write lock first and keeps it, with its change not yet
        // committed, until card 1 tries its own removal.
        altra->beginWriteTrans();
        if (k.altraNomina)
            altra->execute("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (2, 3, 'foto.jpg')");
        else
            EXPECT_FALSE(eliminaAllegato(*altra, programma_, 2, 3, "foto.jpg"));
        {
            test::CommitInAttesa attesa(*altra);
            // With the row of card 2 committed the file is still named and the result is false;
            // with that row gone no other is left, so the file is removed and the result is true.
            EXPECT_EQ(eliminaAllegato(db(), programma_, 1, 0, "foto.jpg"), !k.fileResta);
            EXPECT_EQ(attesa.annunci, (std::vector<bool>{true, false}));
        }
        // Commits only if the transaction is still open at this point, so that the counts below
        // see the other card's change.
        if (altra->inTransaction())
            altra->commitTrans();
        EXPECT_EQ(QFile::exists(allegato("foto.jpg")), k.fileResta);
        EXPECT_EQ(db().scalar("Select Count(*) From TAllegati Where ID_Scheda = 1").toInt(), 0);
        EXPECT_EQ(db().scalar("Select Count(*) From TAllegati Where ID_Scheda = 2").toInt(), k.altraNomina ? 1 : 0);
    }
}

// A file the system will not remove (here a folder of that name) keeps the slot's row.
TEST_P(Attachments, ARemovalTheFolderRefusesKeepsTheRow)
{
    // Writing a file below "foto.jpg" makes that name a folder: it exists, but QFile::remove
    // cannot delete it.
    scrivi(allegato("foto.jpg") + "/dentro.jpg", "d");
    riga(1, 0, "foto.jpg");
    try {
        eliminaAllegato(db(), programma_, 1, 0, "foto.jpg");
        ADD_FAILURE() << "removal reported as done";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::PathFileAccess);
    }
    // The row had been deleted before the removal failed; the exception rolled the transaction
    // back and so restored it.
    EXPECT_EQ(db().scalar("Select Count(*) From TAllegati Where ID_Scheda = 1 and NumAllegato = 0").toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(allegato("foto.jpg") + "/dentro.jpg"));
}

TEST_P(Attachments, ACopyThatCannotBeMadeIsReported)
{
    // Something that is not a folder where the attachments folder should be.
    ASSERT_TRUE(QDir(cartellaAllegati(programma_)).removeRecursively());
    // A plain file now has the folder's name, so the folder does not exist and cannot be created;
    // the error comes before any copy is tried.
    scrivi(cartellaAllegati(programma_), "non una cartella");
    try {
        copiaAllegato(programma_, esterno("foto.jpg", "f"), 1);
        ADD_FAILURE() << "copy reported as done";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::PathFileAccess);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Attachments, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
