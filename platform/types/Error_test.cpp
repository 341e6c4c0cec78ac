// How a failure's description reads in the message boxes.
#include "platform/types/Error.h"

#include <gtest/gtest.h>

#include <new>

using namespace fx;

namespace {

// An engine's own English text is preceded by what happened and what to do, and kept after it.
TEST(Error, EngineTextsSayFirstWhatHappenedInItalian)
{
    const struct {
        const char* motore;
        const char* spiegazione;
    } casi[] = {
        {"canceling statement due to lock timeout", "tiene bloccati"},
        {"Lock wait timeout exceeded; try restarting transaction", "tiene bloccati"},
        {"canceling statement due to statement timeout", "non ha risposto in tempo"},
        {"deadlock detected", "nello stesso momento"},
        {"could not serialize access due to concurrent update", "nello stesso momento"},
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
        const QString testo = errorDescription(Error(3146, QStringLiteral("Database"), QString::fromUtf8(k.motore)));
        EXPECT_TRUE(testo.contains(QString::fromUtf8(k.spiegazione))) << testo.toStdString();
        EXPECT_TRUE(testo.endsWith(QStringLiteral(" (") + QString::fromUtf8(k.motore) + u')')) << testo.toStdString();
        EXPECT_TRUE(testo.front().isUpper()) << testo.toStdString();
    }
}

// The suite's own texts, and failures of other sources, are shown as they are.
TEST(Error, OwnTextsAreLeftAsTheyAre)
{
    for (const char* proprio : {"Il database è bloccato da un altro utente: riprovare più tardi. (database is locked)",
             "impossibile creare la cartella /x/Backup", "Connessione al server PostgreSQL non riuscita: could not connect"})
        EXPECT_EQ(
            errorDescription(Error(3146, QStringLiteral("Database"), QString::fromUtf8(proprio))), QString::fromUtf8(proprio));
    EXPECT_EQ(errorDescription(Error(5, QStringLiteral("Stampa"), QStringLiteral("deadlock"))), QStringLiteral("deadlock"));
    EXPECT_EQ(errorDescription(std::runtime_error("Testo qualsiasi")), QStringLiteral("Testo qualsiasi"));
}

TEST(Error, FailedAllocationSaysWhatToDo)
{
    const QString testo = errorDescription(std::bad_alloc());
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Memoria insufficiente"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("riprovare"))) << testo.toStdString();
    EXPECT_TRUE(testo.endsWith(QStringLiteral("(std::bad_alloc)"))) << testo.toStdString();
}

} // namespace
