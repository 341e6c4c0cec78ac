// The utility class's database services: connection strings, null fields on every engine,
// and against the private MariaDB server the temporary tables, the server probe and a dump
// restored.
#include "components/utilfunctions/UtilFunctionsImpl.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"
#include "platform/os/SecretStore.h"
#include "platform/os/System.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TempInstall.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fx {
namespace {

// Fixture for the database services. UI output goes through `boxes` into the dialog hook, which
// stores it in `messages`, so a test can assert what the user would have seen, or that nothing was
// shown. `base` and `socket` stay empty until server() has returned true; database(), drop() and
// installation() depend on them, so server() comes first in a test that uses the real server.
class ServiziDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings and the key the tests write go to a copy of the installation.
        os::setInstallationDir(copia.root());
        // Made after the installation directory has been redirected, so settings are looked up in
        // the copy from the start.
        util = makeUtilFunctions();
        SetUtilFunctionsUi(&boxes);
        // The hook stores title and prompt as one text, "title: prompt", which is the form the
        // expectations compare. It answers with a default DialogAnswer, so no test waits for a
        // person.
        ui::setDialogHook([this](const ui::DialogRequest& r) {
            messages << r.title + QStringLiteral(": ") + r.prompt;
            return ui::DialogAnswer{};
        });
    }
    void TearDown() override
    {
        // The UI pointer and the hook are process-wide and refer to members of this fixture. They
        // are cleared here, while those members still exist, or a later test would call into a
        // destroyed object.
        SetUtilFunctionsUi(nullptr);
        ui::setDialogHook(nullptr);
        os::setInstallationDir(QString());
    }

    // The private server's connection string without a database, and its socket.
    bool server()
    {
        const QString cs = qEnvironmentVariable("FIXORA_TEST_MARIADB");
        // With no server configured there are two outcomes. FIXORA_TEST_SQLITE_ONLY=1 returns
        // false quietly and the caller skips; otherwise a failure is recorded first, and the skip
        // that follows in the caller does not cancel it.
        if (cs.isEmpty()) {
            if (qEnvironmentVariable("FIXORA_TEST_SQLITE_ONLY") == QLatin1String("1"))
                return false;
            ADD_FAILURE() << "FIXORA_TEST_MARIADB non impostata: avvia il server con scripts/mariaserver.sh";
            return false;
        }
        QStringList kept;
        // From "Server=h;Socket=/s;Database=x" this takes socket "/s" and base
        // "Server=h;Socket=/s": the socket item is read but kept, the database item dropped. Items
        // are trimmed for the comparison alone, and section() from field 1 keeps a path that
        // itself contains "=".
        for (const QString& item : cs.split(u';')) {
            if (item.trimmed().startsWith(QLatin1String("Socket"), Qt::CaseInsensitive))
                socket = item.section(u'=', 1);
            if (!item.trimmed().startsWith(QLatin1String("Database"), Qt::CaseInsensitive))
                kept << item;
        }
        base = kept.join(u';');
        return true;
    }
    // The installation's settings point at the private server, whose root has no password.
    bool installation() { return SetMySqlSocket(socket) && SetMySqlAdminPassword(QString()); }
    // Creates the database and returns a connection string naming it. There is no IF NOT EXISTS,
    // so a name already on the server is an error; the callers add a random number to avoid that.
    QString database(const QString& name)
    {
        auto admin = db::Connection::open(base);
        admin->execute(QStringLiteral("CREATE DATABASE `%1`").arg(name));
        return base + QStringLiteral(";Database=") + name;
    }
    void drop(const QString& name)
    {
        // IF EXISTS lets a test drop a database that is already gone. The connection is opened on
        // `base`, which names no database.
        db::Connection::open(base)->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    }

    // Declared first, therefore destroyed last: the copied installation and the message boxes
    // outlive `util`.
    const test::TempInstall copia;
    UtilFunctionsMsgBox boxes;
    std::unique_ptr<UtilFunctions> util;
    QStringList messages;
    QString base, socket;
};

TEST_F(ServiziDatabase, PartsOfAConnectionString)
{
    // The cases fix three rules. The driver is the text before the first semicolon, whatever its
    // key, or the whole string if there is none. The database key is matched in upper case, so
    // "Database=shop" gives an empty name. With two DATABASE items the last one counts, and its
    // value stops at a further "=", so "b=c" gives "b".
    const std::vector<std::tuple<QString, QString, QString>> cases{
        // string, driver, database
        {"DRIVER={MySQL};SERVER=h;DATABASE=shop;UID=u", "DRIVER={MySQL}", "shop"},
        {"Provider=x;Database=shop", "Provider=x", ""},
        {"DATABASE=shop;UID=u", "DATABASE=shop", "shop"},
        {"DATABASE=a;DATABASE=b=c", "DATABASE=a", "b"},
        {"senza punto e virgola", "senza punto e virgola", ""},
    };
    for (const auto& [cs, driver, name] : cases) {
        EXPECT_EQ(util->DriverDiConnessione(cs), driver) << cs.toStdString();
        EXPECT_EQ(util->GetDataBaseNameFromStrConn(cs), name) << cs.toStdString();
    }
    // An empty string is an error for the driver, not an empty result.
    EXPECT_THROW(util->DriverDiConnessione(QString()), ComError);
}

TEST_F(ServiziDatabase, MembersKeptForTheirSlotDoNothing)
{
    // compactDB reports success although neither path exists and no target file appears; callers
    // get True without any work done.
    EXPECT_TRUE(util->compactDB(QStringLiteral("/nessuno/a"), QStringLiteral("/nessuno/b")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nessuno/b")));
    EXPECT_EQ(util->GetTipoDatabase(), QString());
    // Setting the type leaves no trace: the getter returns an empty text before and after.
    util->SetTipoDatabase(QStringLiteral("MySQL"));
    EXPECT_EQ(util->GetTipoDatabase(), QString());
    EXPECT_EQ(util->AggiustaStrSqlInBaseAlDB(QStringLiteral("Select 1")), QString());
    EXPECT_EQ(util->UltimoIDInserito(), -1);
}

// On every engine; on MariaDB a yes/no is a TINYINT(1), a tiny integer, which becomes 0 as
// the other numbers do; a yes/no of its own stays Null.
class CampiNullDelComponente : public test::EngineTest {
protected:
    std::unique_ptr<UtilFunctions> util = makeUtilFunctions();
};

// Row 1 has Null in each column but the key, row 2 in the date alone. The component is run on one
// row at a time, and row 1 is then read back through a second connection, so the test sees what
// was stored and not what the recordset still holds in memory.
TEST_P(CampiNullDelComponente, NullFieldsOfTheRecordBecomeZeroOrEmpty)
{
    db::Connection& cn = db();
    // Both statements give the same columns under the same names, so the inserts and the reads
    // below serve every engine.
    cn.execute(GetParam() == db::Engine::MariaDB
            ? QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, N INT, M DECIMAL(19,4), S VARCHAR(10), "
                             "D DATETIME, F TINYINT(1))")
            : QStringLiteral("Create Table T (ID COUNTER PRIMARY KEY, N LONG, M CURRENCY, S TEXT(10), D DATETIME, F BIT)"));
    cn.execute(QStringLiteral("Insert Into T (N, M, S, D, F) Values (Null, Null, Null, Null, Null)"));
    cn.execute(QStringLiteral("Insert Into T (N, M, S, D, F) Values (1, 2, 'x', Null, 1)"));
    {
        // The inner block ends the updatable recordset before the other connection reads the row.
        auto rs = cn.openRecordset(QStringLiteral("Select * From T Where ID = 1"), db::CursorType::Updatable);
        util->EliminaCampiNull(*rs);
    }
    auto rs = database().openAnother()->openRecordset(QStringLiteral("Select N, M, S, D, F From T Where ID = 1"));
    ASSERT_FALSE(rs->eof());
    // Value and Null are checked separately: the column must hold a real 0 or a real empty text.
    EXPECT_EQ(rs->value(0).toInt(), 0);
    EXPECT_FALSE(rs->value(0).isNull());
    EXPECT_EQ(rs->value(1).toCurrency(), Currency());
    EXPECT_FALSE(rs->value(1).isNull());
    EXPECT_EQ(rs->value(2).toString(), QString());
    EXPECT_FALSE(rs->value(2).isNull());
    // A date is left Null, unlike the number, the amount and the text beside it.
    EXPECT_TRUE(rs->value(3).isNull());
    if (GetParam() == db::Engine::MariaDB) {
        ASSERT_FALSE(rs->value(4).isNull()) << "a TINYINT(1) is a tiny integer";
        EXPECT_EQ(rs->value(4).toInt(), 0);
    } else {
        EXPECT_TRUE(rs->value(4).isNull());
    }
    // A record whose only null field is a date changes nothing.
    auto only = cn.openRecordset(QStringLiteral("Select * From T Where ID = 2"), db::CursorType::Updatable);
    util->EliminaCampiNull(*only);
    EXPECT_TRUE(cn.scalar(QStringLiteral("Select D From T Where ID = 2")).isNull());
    // The filled text next to the null date must come through unchanged.
    EXPECT_EQ(cn.scalar(QStringLiteral("Select S From T Where ID = 2")).toString(), QStringLiteral("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CampiNullDelComponente, ::testing::ValuesIn(test::TestDatabase::allEngines()), test::EngineParamName());

TEST_F(ServiziDatabase, TemporaryTablesOnTheServerAreThisComputersAndGoTogether)
{
    if (!server())
        GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1";
    // A random suffix keeps runs that share the server from meeting each other's databases.
    const QString name = QStringLiteral("fx_tmp_%1").arg(QRandomGenerator::global()->generate());
    const QString cs = database(name);
    auto cn = db::Connection::open(cs);
    const QString prefix = util->ComputerNameIs() + QStringLiteral("Temp_");
    const QString first = util->CreaTabellaTemp(*cn);
    const QString second = util->CreaTabellaTemp(*cn);
    EXPECT_TRUE(first.startsWith(prefix)) << first.toStdString();
    // Both tables exist at the same time, so the second call must come up with another name.
    EXPECT_NE(first, second);
    // toInt() gives 0 for a suffix that is not a number, so the lower bound of 1 catches that case
    // as well.
    const int number = first.mid(prefix.size()).toInt();
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 2000);
    // An insert without columns shows that the table is really there and accepts a row of
    // defaults; it also means the cleanup has to drop a table with content.
    cn->execute(QStringLiteral("Insert Into `%1` () Values ()").arg(first));
    // A table without the computer's prefix, to show that the cleanup leaves others alone.
    cn->execute(QStringLiteral("Create Table Altra (ID INT)"));

    // CancellaTabelleTemp takes no connection, so the library has to be given its connection
    // string beforehand.
    util->InitializeLibrary(cs);
    util->CancellaTabelleTemp();
    QStringList left;
    auto rs = cn->openRecordset(QStringLiteral("Show Tables"));
    for (; !rs->eof(); rs->moveNext()) left << rs->value(0).toString();
    EXPECT_EQ(left, QStringList{QStringLiteral("Altra")});
    EXPECT_TRUE(messages.isEmpty());

    // A user who may not create tables: one message, after every attempt.
    cn->execute(QStringLiteral("Create User If Not Exists 'fx_lettore'@'localhost'"));
    // Select alone lets this user connect to the database and read it, while Create Table is
    // refused.
    cn->execute(QStringLiteral("Grant Select On `%1`.* To 'fx_lettore'@'localhost'").arg(name));
    QString reader = cs;
    // The replacement relies on the server's string containing exactly "User ID=root". Written
    // otherwise, the reader would still be root and the table would be created.
    reader.replace(QLatin1String("User ID=root"), QLatin1String("User ID=fx_lettore"));
    auto readOnly = db::Connection::open(reader);
    // Failure is reported in three ways: an empty name, one message, and the caller's connection
    // closed. Code that goes on using the connection after an empty name must reopen it.
    EXPECT_EQ(util->CreaTabellaTemp(*readOnly), QString());
    EXPECT_EQ(messages, QStringList{QStringLiteral("QZ_Servizi: Impossibile creare tabella temporanea.")});
    EXPECT_FALSE(readOnly->isOpen());
    drop(name);
}

TEST_F(ServiziDatabase, TheDumpCommandCarriesNoPassword)
{
    // A double quote, a backslash, an apostrophe and spaces: the characters that matter to the
    // quoting in the option file.
    const QString secret = QStringLiteral("s3gr\"eta\\ e' lunga");
    const util::DumpCommand c = util::dumpCommand(QStringLiteral("/usr/bin/mariadb-dump"), QStringLiteral("/tmp/o.cnf"), secret,
        QStringLiteral("/run/my.sock"), QStringLiteral("MyDb"), QStringLiteral("srv"), QStringLiteral("/bk"),
        QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
    // Date and time parts carry no leading zeros: 5 March 2024, 09:07:02 becomes 2024_3_5__9_7_2.
    EXPECT_EQ(c.resultFile, QStringLiteral("/bk/MyDb_2024_3_5__9_7_2.Backup"));
    // The order matters: the MariaDB tools accept --defaults-extra-file only as the first option.
    EXPECT_EQ(c.arguments,
        (QStringList{"/usr/bin/mariadb-dump", "--defaults-extra-file=/tmp/o.cnf", "-u", "root", "-h", "srv",
            "--default-character-set=utf8", "--databases", "MyDb", "--result-file=/bk/MyDb_2024_3_5__9_7_2.Backup"}));
    for (const QString& a : c.arguments) EXPECT_FALSE(a.contains(QLatin1String("s3gr")));
    // Inside the quoted value a double quote becomes \" and a backslash becomes \\, while the
    // apostrophe and the spaces stay as they are.
    EXPECT_EQ(c.optionFileText, QStringLiteral("[client]\npassword=\"s3gr\\\"eta\\\\ e' lunga\"\nsocket=\"/run/my.sock\"\n"));
}

TEST_F(ServiziDatabase, ADumpIsWrittenAndRestores)
{
    if (!server())
        GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1";
    const QString name = QStringLiteral("fx_dump_%1").arg(QRandomGenerator::global()->generate());
    // An apostrophe, a backslash and a non-ASCII letter, so that an error of quoting or character
    // set in the dump or the restore shows up in the comparison at the end.
    const QString tricky = QStringLiteral("D'Amico \\ è");
    {
        auto cn = db::Connection::open(database(name));
        cn->execute(QStringLiteral("Create Table Clienti (ID INT PRIMARY KEY, Nome VARCHAR(50))"));
        // Passed as a parameter, so the text reaches the column without any quoting by the test.
        cn->execute(QStringLiteral("Insert Into Clienti Values (1, ?)"), {tricky});
    }
    QTemporaryDir folder;
    ASSERT_TRUE(installation());
    // A temporary folder of this test alone: other tests write option files of their own.
    QTemporaryDir temporanei;
    // qgetenv gives a null array for a variable that is not set, which differs from an empty one;
    // that decides below between unsetting TMPDIR and writing it back.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporanei.path()));
    util->CopiaDataBaseDaHost2(name, QStringLiteral("localhost"), folder.path(), QStringLiteral("/nessuna"));
    // The leftover option files are listed at once but judged later: no ASSERT stands between
    // changing TMPDIR and restoring it, since leaving early would pass the changed folder on to
    // later tests.
    const QStringList opzioni = QDir(temporanei.path()).entryList({QStringLiteral("fixora-dump-*.cnf")}, QDir::Files);
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QStringList files = QDir(folder.path()).entryList({name + QStringLiteral("_*.Backup")}, QDir::Files);
    // An ASSERT, because files.front() is used further down.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(opzioni.isEmpty()) << opzioni.join(u' ').toStdString();

    // The original goes first, so what is read back can come from the dump alone. A dump made with
    // --databases creates and selects its database itself, which is why the restore command names
    // none.
    drop(name);
    QProcess restore;
    restore.setStandardInputFile(folder.filePath(files.front()));
    // --no-defaults, which must also come first, keeps the machine's own option files from
    // changing user, password or socket.
    restore.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-u"), QStringLiteral("root")});
    ASSERT_TRUE(restore.waitForFinished(60000));
    EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
    auto back = db::Connection::open(base + QStringLiteral(";Database=") + name);
    EXPECT_EQ(back->scalar(QStringLiteral("Select Nome From Clienti Where ID = 1")).toString(), tricky);
    // The connection is let go before its database is dropped.
    back.reset();
    drop(name);
}

TEST_F(ServiziDatabase, ADumpThatFailsIsShownWithoutThePassword)
{
    if (!server())
        GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1";
    ASSERT_TRUE(installation());
    QTemporaryDir folder;
    // The tool's own words: "Got error: 1049: Unknown database"; "Error" is looked for in
    // exact case, so a database missing is told by the message's "Unknown".
    util->CopiaDataBaseDaHost2(QStringLiteral("nessun_database`; Error"), QStringLiteral("localhost"), folder.path(), QString());
    ASSERT_EQ(messages.size(), 1);
    // The hook puts the title first, so this checks a box titled "Error".
    EXPECT_TRUE(messages.front().startsWith(QLatin1String("Error: "))) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains(QLatin1String("--databases nessun_database`; Error")));
    // "password=" is how the option file's line begins; finding it here would mean that file's
    // text had reached the screen.
    EXPECT_FALSE(messages.front().contains(QLatin1String("password=")));
}

TEST_F(ServiziDatabase, TheServerProbeAnswersWhetherTheAdministratorIsAccepted)
{
    if (!server())
        GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1";
    ASSERT_TRUE(installation());
    EXPECT_TRUE(util->SiamoSulServerNimbra().toBool());
    // A wrong password is an ordinary False from the probe, not an exception.
    ASSERT_TRUE(SetMySqlAdminPassword(QStringLiteral("sbagliata")));
    EXPECT_FALSE(util->SiamoSulServerNimbra().toBool());
    ASSERT_TRUE(installation());
    // The socket, the password and its key stay in the test's copy of the installation.
    EXPECT_TRUE(QFile::exists(copia.path(QStringLiteral("QZ_Servizi.ini"))));
    EXPECT_TRUE(QFile::exists(copia.path(QStringLiteral("fixora.key"))));
}

} // namespace
} // namespace fx
