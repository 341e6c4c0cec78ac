/*
 * Builds a private database around a test: SetUp joins the server string to a name made from the
 * process id and a random number, connects, runs the schema statement by statement and creates the
 * business object last. TearDown releases in reverse, and also runs after a skipped or failed
 * SetUp.
 */
#include "accounting/MariaFixture.h"
#include "testsupport/BuildPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

namespace fx::test {

QString MariaTest::server()
{
    QStringList kept;
    for (const QString& item : qEnvironmentVariable("FIXORA_TEST_MARIADB").split(u';')) {
        // Socket=/s;Database=x;User ID=root becomes Socket=/s;User ID=root, so a caller can append
        // its own database.
        if (!item.trimmed().startsWith(QLatin1String("Database"), Qt::CaseInsensitive))
            kept << item;
    }
    return kept.join(u';');
}

void MariaTest::SetUp()
{
    if (qEnvironmentVariable("FIXORA_TEST_MARIADB").isEmpty()) {
        if (qEnvironmentVariable("FIXORA_TEST_SQLITE_ONLY") == QLatin1String("1"))
            GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1: nessun server MariaDB";
        FAIL() << "FIXORA_TEST_MARIADB non impostata: avvia il server con scripts/mariaserver.sh (./test.sh lo fa)";
    }
    name_ = QStringLiteral("fx_conta_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
    cs_ = server() + QStringLiteral(";Database=") + name_;
    db_ = db::Connection::create(cs_);
    QFile schema(test::sourceDir() + QStringLiteral("/accounting/test_schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QString statement;
    for (const QString& line : QString::fromUtf8(schema.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("--")))
            continue;
        statement += line + u'\n';
        // A statement ends only at a line's closing semicolon; text after the last one is not
        // executed.
        if (line.trimmed().endsWith(u';')) {
            db_->execute(statement);
            statement.clear();
        }
    }
    bu = makeBusinessUtils();
}

void MariaTest::TearDown()
{
    bu.reset();
    // The pointer is still null when SetUp stopped before connecting.
    if (db_ && db_->isOpen())
        db_->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
    db_.reset();
}

} // namespace fx::test
