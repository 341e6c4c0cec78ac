// How a failure's description reads in the message boxes.
#include "platform/types/Error.h"

#include <gtest/gtest.h>

#include <new>

using namespace fx;

namespace {

// An engine's own English text is preceded by what happened and what to do, and kept after it.
TEST(Error, EngineTextsSayFirstWhatHappenedInItalian)
{
    // Each row pairs an engine's text with a fragment of the explanation it must get. The rows of
    // Spiegazioni are tried in order and the first whose start matches wins, so "connection to
    // server was lost" must stand there before the wider "connection to server", which would
    // report an unreachable server instead.
    const struct {
        // Matched by its start, ignoring letter case: "Lock wait timeout exceeded; try…" meets the
        // row "lock wait timeout exceeded".
        const char* motore;
        const char* spiegazione;
    } casi[] = {
        {"canceling statement due to lock timeout", "tiene bloccati"},
        {"Lock wait timeout exceeded; try restarting transaction", "tiene bloccati"},
        {"canceling statement due to statement timeout", "non ha risposto in tempo"},
        {"deadlock detected", "nello stesso momento"},
        {"could not serialize access due to concurrent update", "nello stesso momento"},
        {"current transaction is aborted, commands ignored until end of transaction block", "annullata da un errore precedente"},
        {"server closed the connection unexpectedly", "si è interrotta"},
        {"Lost connection to server during query", "si è interrotta"},
        {"no connection to the server", "si è interrotta"},
        {"terminating connection due to administrator command", "si è interrotta"},
        {"could not send data to server: Broken pipe", "si è interrotta"},
        {"connection to server was lost", "si è interrotta"},
        {"SSL connection has been closed unexpectedly", "si è interrotta"},
        {"MySQL server has gone away", "si è interrotta"},
        {"Connection was killed", "si è interrotta"},
        {"out of memory", "Memoria insufficiente"},
        {"could not extend file \"base/1/2\": No space left on device", "è pieno"},
        {"duplicate key value violates unique constraint \"x\"", "esiste già"},
        {"Duplicate entry '1' for key 'PRIMARY'", "esiste già"},
        {"value too long for type character varying(30)", "più lungo"},
        {"relation \"tfoo\" does not exist", "non ha una tabella o un campo"},
        {"sorry, too many clients already", "numero massimo"},
        {"permission denied for table tclienti", "permesso"},
    };
    for (const auto& k : casi) {
        // The source "Database" is what switches the explanation on; the number has no part in
        // choosing it.
        const QString testo = errorDescription(Error(3146, QStringLiteral("Database"), QString::fromUtf8(k.motore)));
        EXPECT_TRUE(testo.contains(QString::fromUtf8(k.spiegazione))) << testo.toStdString();
        // The engine's text closes the message unaltered, in brackets, so the exact cause can
        // still be read.
        EXPECT_TRUE(testo.endsWith(QStringLiteral(" (") + QString::fromUtf8(k.motore) + u')')) << testo.toStdString();
        // An engine text such as "deadlock detected" starts in lower case, so a capital shows that
        // the explanation comes first.
        EXPECT_TRUE(testo.front().isUpper()) << testo.toStdString();
    }
}

// A lost connection and a server out of reach say what works now: the command repeated, since
// the program connects again by itself; a restart would close every window unsaved.
TEST(Error, ALostOrUnreachableServerAsksToRepeatTheCommand)
{
    // The first five texts get the lost session's explanation, the last the unreachable server's,
    // through the row "could not connect".
    for (const char* motore : {"terminating connection due to administrator command", "server closed the connection unexpectedly",
             "Lost connection to server during query", "MySQL server has gone away", "Connection was killed",
             "could not connect to server: Connection refused"}) {
        const QString testo = errorDescription(Error(3704, QStringLiteral("Database"), QString::fromUtf8(motore)));
        // One explanation opens a sentence with "Ripetere il comando", the other has it after a
        // comma, hence the comparison without case.
        EXPECT_TRUE(testo.contains(QStringLiteral("ripetere il comando"), Qt::CaseInsensitive)) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
    }
}

// A connection that failed: the layer's Italian words and the client library's text come after
// what happened and what to do, read from the library's reason (past libpq's "connection to
// server … failed: " and the server's "FATAL:").
TEST(Error, AFailedConnectionSaysFirstWhatHappenedInItalian)
{
    // Both prefixes must equal those in ConnessioniFallite to the character, final space included:
    // with any difference the description would match nothing and come back unexplained.
    const QString pg = QStringLiteral("Connessione al server PostgreSQL non riuscita: ");
    const QString maria = QStringLiteral("Connessione al server MariaDB non riuscita: ");
    // Everything up to "failed: " is cut before the reason is looked up. Left in, it would match
    // the row "connection to server", and even a wrong password would read as an unreachable
    // server.
    const QString socket = QStringLiteral("connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: ");
    // The rows cover each way a reason is settled. A missing database is recognised before the
    // table is tried. The table settles "password authentication failed". With no row matching,
    // "FATAL:" decides: the role "cassa" counts as a refused user, while the host name that could
    // not be translated, without "FATAL:", means no server answered.
    const struct {
        QString testo;
        const char* spiegazione;
    } casi[] = {
        {pg + socket
                + QStringLiteral(
                    "No such file or directory\n\tIs the server running locally and accepting connections on that socket?"),
            "non è raggiungibile"},
        {pg + QStringLiteral("connection to server at \"db.negozio\" (10.0.0.5), port 5432 failed: Connection refused"),
            "non è raggiungibile"},
        {pg + QStringLiteral("could not translate host name \"db.negozio\" to address: Name or service not known"),
            "non è raggiungibile"},
        {pg + socket + QStringLiteral("FATAL:  the database system is starting up"), "non è raggiungibile"},
        {pg + socket + QStringLiteral("FATAL:  password authentication failed for user \"fixora\""), "rifiutato l'utente"},
        {pg + socket + QStringLiteral("FATAL:  role \"cassa\" does not exist"), "rifiutato l'utente"},
        {pg + socket + QStringLiteral("FATAL:  database \"negozio\" does not exist"), "non ha il database"},
        {pg + socket + QStringLiteral("FATAL:  sorry, too many clients already"), "numero massimo"},
        {maria + QStringLiteral("Can't connect to local server through socket '/run/mysqld/mysqld.sock' (2)"),
            "non è raggiungibile"},
        {maria + QStringLiteral("Unknown database 'contabilita'"), "non ha il database"},
        {maria + QStringLiteral("Access denied for user 'cassa'@'localhost' (using password: YES)"), "rifiutato l'utente"},
    };
    for (const auto& k : casi) {
        const Error e(Error::Generic, QStringLiteral("Database"), k.testo);
        const QString testo = errorDescription(e);
        // The four explanations reachable from these rows share this opening; the layer's own
        // "Connessione al server…" must no longer come first.
        EXPECT_TRUE(testo.startsWith(QStringLiteral("Il server del database "))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QString::fromUtf8(k.spiegazione))) << testo.toStdString();
        // The brackets hold the whole description, prefix and line break included, not just the
        // reason used for the lookup.
        EXPECT_TRUE(testo.endsWith(QStringLiteral(" (") + k.testo + u')')) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
        // The number is Error::Generic in decimal. errorTextAtLine explains the description
        // itself, so it takes the exception and not the text already explained.
        EXPECT_EQ(errorTextAtLine(e, 7), QStringLiteral("Errore -2147467259 ") + testo + QStringLiteral(" a riga 7"));
    }
}

// The suite's own texts, and failures of other sources, are shown as they are.
TEST(Error, OwnTextsAreLeftAsTheyAre)
{
    // The first text contains "database is locked", which is a row of the table, but not at its
    // start. A search anywhere in the text would explain it a second time.
    for (const char* proprio : {"Il database è bloccato da un altro utente: riprovare più tardi. (database is locked)",
             "impossibile creare la cartella /x/Backup", "Copia del database non riuscita: pg_dump: error: aborting"})
        EXPECT_EQ(
            errorDescription(Error(3146, QStringLiteral("Database"), QString::fromUtf8(proprio))), QString::fromUtf8(proprio));
    // "deadlock" alone would match a row, so only the source keeps it as it is.
    EXPECT_EQ(errorDescription(Error(5, QStringLiteral("Stampa"), QStringLiteral("deadlock"))), QStringLiteral("deadlock"));
    // An exception that is not an Error has no source to test, and its what() is shown unchanged.
    EXPECT_EQ(errorDescription(std::runtime_error("Testo qualsiasi")), QStringLiteral("Testo qualsiasi"));
}

// std::bad_alloc is recognised by its type, before the fallback to what(), so neither a source nor
// the table is involved.
TEST(Error, FailedAllocationSaysWhatToDo)
{
    const QString testo = errorDescription(std::bad_alloc());
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Memoria insufficiente"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("riprovare"))) << testo.toStdString();
    // The bracketed part is what() of the standard library in use; one that words it differently
    // would need another ending here.
    EXPECT_TRUE(testo.endsWith(QStringLiteral("(std::bad_alloc)"))) << testo.toStdString();
}

} // namespace
