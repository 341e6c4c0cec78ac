/*
 * Runs the text logs on real files in a temporary folder and the deletion log on real databases.
 * LogComandiTest redirects the program folder for each test, so that rotation, permissions and
 * failures can be read from the files themselves. DeletionLogTest prepares a small table and the
 * log table, and is repeated for each database engine. Dialog messages are read back from a
 * DialogScript.
 */
#include "shared/LogComandi.h"
#include "shared/SuSchermo.h"

#include "platform/schema/Creazione.h"
#include "testsupport/TestDatabase.h"

#include "platform/types/ComError.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/TempInstall.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace fx::shared;

namespace {

// A file that cannot be opened reads as empty, so the callers compare contents and need no
// separate check.
QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reaches the wanted size with resize, without composing megabytes of lines. The ASSERT macros
// need a void function, and a failure leaves only this helper, not the test that called it.
void scriviDimensione(const QString& percorso, qint64 byte)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(f.resize(byte));
}

// Must keep the date form of the rotation names, or the tests would look for the wrong files.
QString oggi()
{
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

// Gives each test its own program folder. The setting is static and outlives the test, so TearDown
// empties it again and the default folder returns for whatever runs next.
class LogComandiTest : public ::testing::Test {
protected:
    void SetUp() override { impostaCartellaProgramma(install.root()); }
    void TearDown() override { impostaCartellaProgramma(QString()); }
    QString log() const { return install.path(QStringLiteral("logcmd.txt")); }

    // As a member it is built before SetUp and removed after TearDown, so the folder exists as
    // long as the setting points to it.
    fx::test::TempInstall install;
};

} // namespace

TEST_F(LogComandiTest, FirstLineCreatesTheFileAndLinesAreAppended)
{
    ASSERT_FALSE(QFile::exists(log()));
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral("admin - Update TApparecchi Set Note = 'l`ufficio' Where ID = 7")));
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral(" - Delete From TApparecchi Where ID = 8")));
    // Splitting at the line feed gives one piece more than there are lines: two lines make three
    // pieces, the last one empty. Each full piece keeps its carriage return.
    const QList<QByteArray> righe = leggi(log()).split('\n');
    ASSERT_EQ(righe.size(), 3);
    EXPECT_TRUE(righe[2].isEmpty());
    // The time is optional in the pattern, so a stamp written as a bare date passes too.
    const QRegularExpression forma(QStringLiteral(
        "^\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d)? \\| admin - Update TApparecchi Set Note = 'l`ufficio' Where ID = 7\r$"));
    EXPECT_TRUE(forma.match(QString::fromLatin1(righe[0])).hasMatch()) << righe[0].toStdString();
    // The text is not trimmed: its own leading space follows the one of the separator, hence two
    // spaces before the dash.
    EXPECT_TRUE(righe[1].endsWith(" |  - Delete From TApparecchi Where ID = 8\r")) << righe[1].toStdString();
}

TEST_F(LogComandiTest, ANewLogIsForItsOwnerOnly)
{
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral("admin - Update TApparecchi Set Note = 'x' Where ID = 7")));
    // Every right of the group and of others; one of them being set is enough to fail the test.
    const QFileDevice::Permissions altri
        = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_TRUE(QFile::permissions(log()) & QFile::ReadOwner);
    EXPECT_FALSE(QFile::permissions(log()) & altri);
}

TEST_F(LogComandiTest, RotatesOnlyPastTheLimitAndNeverOverwritesAnEarlierRotation)
{
    // Exactly at the limit, which must not rotate: the line is added and only then takes the file
    // past it.
    scriviDimensione(log(), DimensioneMassimaLog);
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral("a")));
    EXPECT_GT(QFileInfo(log()).size(), DimensioneMassimaLog);
    EXPECT_TRUE(QDir(install.root()).entryList({QStringLiteral("log.*")}).isEmpty());

    // One byte past the limit: the file moves aside whole and the line starts a new one.
    const qint64 ruotato = QFileInfo(log()).size();
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral("b")));
    const QString primo = install.path(QStringLiteral("log.%1.txt").arg(oggi()));
    // The same size as before the move shows that the line "b" did not go into the old file.
    EXPECT_EQ(QFileInfo(primo).size(), ruotato);
    EXPECT_TRUE(leggi(log()).endsWith(" | b\r\n"));
    // A stamp of up to 19 characters, " | b" and CR LF make 25 bytes at most, so the new file
    // holds this single line.
    EXPECT_LT(QFileInfo(log()).size(), 40);

    // A second rotation of the same day takes a counter.
    scriviDimensione(log(), DimensioneMassimaLog + 1);
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral("c")));
    const QString secondo = install.path(QStringLiteral("log.%1.2.txt").arg(oggi()));
    // The first rotation keeps its size, which shows that the second went elsewhere and did not
    // replace it.
    EXPECT_EQ(QFileInfo(primo).size(), ruotato);
    EXPECT_EQ(QFileInfo(secondo).size(), DimensioneMassimaLog + 1);
    EXPECT_TRUE(leggi(log()).endsWith(" | c\r\n"));
}

TEST_F(LogComandiTest, AFolderWithAClosingSeparatorGivesOneSeparator)
{
    // log() builds its path without the extra separator, so finding the file there shows both lead
    // to the same place.
    impostaCartellaProgramma(install.root() + QStringLiteral("/"));
    ASSERT_TRUE(ScriviLogComandi(QStringLiteral("x")));
    EXPECT_TRUE(QFile::exists(log()));
}

TEST_F(LogComandiTest, AFailureIsAWarningForTheCaller)
{
    // The program folder is a file: nothing can be created in it.
    const QString nonCartella = install.writeFile(QStringLiteral("non-una-cartella"), "x");
    impostaCartellaProgramma(nonCartella);
    QString avviso;
    EXPECT_FALSE(ScriviLogComandi(QStringLiteral("x"), &avviso));
    // The warning has to name the file; the rest is the system's own text and is not compared.
    EXPECT_TRUE(avviso.contains(QStringLiteral("logcmd.txt"))) << avviso.toStdString();
    // The warning pointer may be left out, and the failure is then told by the result alone.
    EXPECT_FALSE(ScriviLogComandi(QStringLiteral("x")));
}

TEST_F(LogComandiTest, LogFileWritesTheLineAsGivenInTheChosenFolder)
{
    AvvisiFinestra finestra;
    const QString cartella = install.path(QStringLiteral("Log"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    // One call with a closing separator and one without must reach the same file. The expected
    // content has no date, unlike the command log.
    ScriviLogFile(QStringLiteral("prima riga"), cartella + QStringLiteral("/"), finestra);
    ScriviLogFile(QStringLiteral("seconda"), cartella, finestra);
    EXPECT_EQ(leggi(cartella + QStringLiteral("/LogFile.txt")), QByteArray("prima riga\r\nseconda\r\n"));

    // An empty folder falls back to the program folder, which the fixture has set to the temporary
    // one.
    ScriviLogFile(QStringLiteral("nel programma"), QString(), finestra);
    EXPECT_EQ(leggi(install.path(QStringLiteral("LogFile.txt"))), QByteArray("nel programma\r\n"));
}

TEST_F(LogComandiTest, LogFileShowsItsOwnErrorAndGoesOn)
{
    AvvisiFinestra finestra;
    fx::ui::DialogScript script;
    // A file stands where the folder should be, so opening the log fails. The function returns
    // nothing, so the single dialog is the only sign of the lost line.
    ScriviLogFile(QStringLiteral("persa"), install.writeFile(QStringLiteral("file"), "x"), finestra);
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().title, QStringLiteral("Errore in Log File"));
    EXPECT_TRUE(script.last().prompt.startsWith(QStringLiteral("Errore "))) << script.last().prompt.toStdString();
}

TEST(ArrayInTesto, EachValueEndsWithATabAndEachRowWithCrLf)
{
    using fx::Value;
    // The raw currency counts ten-thousandths, so 12345000 is 1234,5. The Null closing the first
    // row leaves two tabs in a row.
    const std::vector<std::vector<Value>> righe = {
        {Value(7), Value(QStringLiteral("Rossi")), Value::null()},
        {Value(8), Value(fx::Currency::fromRaw(12345000)), Value(QDate(2024, 3, 5))},
    };
    EXPECT_EQ(ArrayInTesto(righe), QStringLiteral("7\tRossi\t\t\r\n8\t1234,5\t05/03/2024\t\r\n"));
    // No rows give an empty text, without a stray line end.
    EXPECT_EQ(ArrayInTesto({}), QString());
}

// Creates TRecEliminati from the program's schema, so the log is tested against the real field
// definitions, and fills TMarche with three rows.
class DeletionLogTest : public fx::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        fx::schema::creaTabella(db(), fx::schema::tabella(QStringLiteral("TRecEliminati")));
        db().execute(
            QStringLiteral("Create Table TMarche (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Codice INTEGER, Marca TEXT(50))"));
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (7, 'Nokia')"));
        // Shares code 7 with the row before but has no Marca, so one selection returns both a
        // filled and a Null value.
        db().execute(QStringLiteral("Insert Into TMarche (Codice) Values (7)"));
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (8, 'Altro')"));
    }
    long long righeLog() { return db().scalar(QStringLiteral("Select Count(*) From TRecEliminati")).toInt(); }
};

TEST_P(DeletionLogTest, CopiesTheRowsAboutToBeDeleted)
{
    // One second back, so that a stored time cut to whole seconds does not seem earlier than the
    // start.
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    // WHERE is in capitals to show that the search for it ignores case.
    ASSERT_TRUE(RegistraRecordEliminati(QStringLiteral("Select Codice, Marca From TMarche WHERE Codice = 7 Order By ID"),
        QStringLiteral("TMarche"), db(), QStringLiteral("admin")));
    auto rs = db().openRecordset(QStringLiteral("Select * From TRecEliminati"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("Utente")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(rs->value(QStringLiteral("Tabella")).toString(), QStringLiteral("TMarche"));
    // Everything after the where is kept, the ordering too, and all of it in lower case.
    EXPECT_EQ(rs->value(QStringLiteral("Condizione")).toString(), QStringLiteral("codice = 7 order by id"));
    EXPECT_EQ(rs->value(QStringLiteral("ContenutoRecord")).toString(), QStringLiteral("7\tNokia\t\r\n7\t\t\r\n"));
    EXPECT_GE(rs->value(QStringLiteral("DataEsecuzione")).toDateTime(), prima);
    // Two rows were copied, yet there must be no second record: both share the one content field.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

TEST_P(DeletionLogTest, NothingMatchedNothingLoggedAndTheConditionIsCut)
{
    // The condition is present but matches no row, so the result is false and nothing is thrown.
    EXPECT_FALSE(RegistraRecordEliminati(
        QStringLiteral("Select * From TMarche Where Codice = 99"), QStringLiteral("TMarche"), db(), QString()));
    EXPECT_EQ(righeLog(), 0);

    // The condition runs to 82 characters: 21 up to the opening quote, 60 x and the closing quote.
    // The cut at 50 leaves 29 of the x.
    const QString lunga
        = QStringLiteral("Select * From TMarche Where ID = 3 And Marca <> '") + QString(60, u'x') + QStringLiteral("'");
    ASSERT_TRUE(RegistraRecordEliminati(lunga, QStringLiteral("TMarche"), db(), QString()));
    const QString condizione = db().scalar(QStringLiteral("Select Condizione From TRecEliminati")).toString();
    EXPECT_EQ(condizione.size(), 50);
    EXPECT_TRUE(condizione.startsWith(QStringLiteral("id = 3 and marca <> 'xxx")));
}

TEST_P(DeletionLogTest, ASelectionWithoutConditionIsRefusedAndWritesNothing)
{
    // The table has rows, so the call gets past the empty check and fails on the missing
    // condition.
    EXPECT_THROW(RegistraRecordEliminati(
                     QStringLiteral("Select * From TMarche"), QStringLiteral("TMarche"), db(), QStringLiteral("admin")),
        fx::ComError);
    EXPECT_EQ(righeLog(), 0);
}

// Runs each DeletionLogTest once per engine listed by TestDatabase, with the engine in the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Engines, DeletionLogTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());
