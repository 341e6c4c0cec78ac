/*
 * Fills a test database with customers and job cards through SQL that computes each row from a
 * number n. The statements are shared by the engines; each engine's function supplies its own
 * source of numbers and its own date literal. Both find the first new customer ID before
 * inserting, then write the customers ahead of the cards, which refer to them by that ID.
 */
#include "testsupport/SchedeInBlocco.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace fx::test {

namespace {

// The rows as SQL over the numbers 0 … n-1 in a column n (`numeri`): the same text on both engines.
QString clientiDa(const QString& numeri)
{
    return QStringLiteral("INSERT INTO TClienti (NomeCognome, NumeroTelefono) SELECT 'Cliente ' || (n + 1), "
                          "'333' || (1000000 + n) FROM ")
        + numeri;
}

QString schedeDa(const QString& numeri, int clienti, long long primoCliente, int primoNumero, const QString& data)
{
    // The cards go round the customers, relying on their IDs being consecutive: with 3 customers
    // from ID 11, n = 4 gives 11 + 4 % 3 = 12. Without customers the cards carry ID 0.
    const QString cliente = clienti > 0 ? QStringLiteral("%1 + n % %2").arg(primoCliente).arg(clienti) : QStringLiteral("0");
    // The serial is '35' before a 14-digit number: n = 0 with primoNumero 1 gives
    // 3510000000000001. True flags are written as -1.
    return QStringLiteral("INSERT INTO TApparecchi (NumeroScheda, NomeOperatore, DataIngresso, SerialNumber, Modello, "
                          "ID_Cliente, isRiparato, isRiconsegnato) SELECT n + ")
        + QString::number(primoNumero) + QStringLiteral(", 'admin', ") + data + QStringLiteral(", '35' || (10000000000000 + n + ")
        + QString::number(primoNumero) + QStringLiteral("), 'Galaxy S' || (n % 30), ") + cliente
        + QStringLiteral(", CASE WHEN n % 3 = 0 THEN -1 ELSE 0 END, CASE WHEN n % 5 = 0 THEN -1 ELSE 0 END FROM ") + numeri;
}

void sqlite(const QString& path, int schede, int clienti, int primoNumero)
{
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error, not a new empty database. A failed open
    // can still leave a handle, which has to be closed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("schedeInBlocco: il file non si apre");
    }
    sqlite3_busy_timeout(db, 30000);
    // On failure the message is copied before it is freed, and the close rolls back an open
    // transaction. The handle is gone once this throws.
    const auto esegui = [db](const QString& sql) {
        char* errore = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &errore) != SQLITE_OK) {
            const std::string testo = std::string("schedeInBlocco: ") + (errore ? errore : "?");
            sqlite3_free(errore);
            sqlite3_close(db);
            throw std::runtime_error(testo);
        }
    };
    // For 3 the recursion starts at 0 and adds a row while n + 1 < 3, giving 0, 1, 2.
    const auto numeri = [](int n) {
        return QStringLiteral("(WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < %1) "
                              "SELECT n FROM c)")
            .arg(n);
    };
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT coalesce(max(ID), 0) + 1 FROM TClienti", -1, &st, nullptr);
    sqlite3_step(st);
    const long long primoCliente = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // Takes the write lock at once, waiting for another writer up to the busy timeout, and makes
    // both inserts a single commit.
    esegui(QStringLiteral("BEGIN IMMEDIATE"));
    if (clienti > 0)
        esegui(clientiDa(numeri(clienti)));
    esegui(schedeDa(numeri(schede), clienti, primoCliente, primoNumero, QStringLiteral("'2020-01-01 00:00:00'")));
    esegui(QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

void postgres(const QString& cs, int schede, int clienti, int primoNumero)
{
    db::PgConnection c(db::ConnectionString::parse(cs));
    const auto numeri = [](int n) { return QStringLiteral("generate_series(0, %1 - 1) AS g(n)").arg(n); };
    c.beginWriteTrans();
    const long long primoCliente = c.scalar(QStringLiteral("Select Max(ID) From TClienti")).toInt() + 1;
    if (clienti > 0)
        c.runScript(clientiDa(numeri(clienti)));
    c.runScript(schedeDa(numeri(schede), clienti, primoCliente, primoNumero, QStringLiteral("timestamp '2020-01-01'")));
    c.commitTrans();
    // Refreshes the planner's statistics after the commit, so queries are planned for the tables'
    // new size.
    c.runScript(QStringLiteral("ANALYZE tclienti; ANALYZE tapparecchi"));
}

} // namespace

void schedeInBlocco(const QString& connectionString, int schede, int clienti, int primoNumero)
{
    const db::ConnectionString cs = db::ConnectionString::parse(connectionString);
    if (cs.engine == db::Engine::PostgreSQL)
        postgres(connectionString, schede, clienti, primoNumero);
    else
        sqlite(cs.dataSource, schede, clienti, primoNumero);
}

} // namespace fx::test
