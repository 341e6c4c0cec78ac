#pragma once
// The cards of a shop's whole history for the job list's benchmarks (joblist_bench, pool_bench),
// and a scope in which no idle session is kept.
#include "platform/db/Connection.h"
#include "platform/db/SessionPool.h"

#include <QDate>
#include <QString>

namespace fx::bench {

inline QString seriale(int i)
{
    return QStringLiteral("35%1").arg(qulonglong(i) * 7919ULL % 10000000000000ULL, 13, 10, QLatin1Char('0'));
}

// The cards over five years, the newest numbers the newest; a customer for every five cards,
// brands, states and a few queued SMS. One prepared statement per table, one transaction.
inline void riempi(db::Connection& c, int schede)
{
    const int clienti = schede / 5;
    const QDate oggi = QDate::currentDate();
    c.writeTransaction([&] {
        for (int i = 1; i <= 20; ++i)
            c.execute(
                QStringLiteral("Insert Into TMarche (Codice, Marca) Values (?, ?)"), {i, QStringLiteral("Marca %1").arg(i)});
        for (int i = 1; i <= 50; ++i)
            c.execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (?, ?)"),
                {i, QStringLiteral("Committente %1").arg(i)});
        for (int i = 1; i <= clienti; ++i)
            c.execute(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values (?, ?)"),
                {QStringLiteral("Cliente %1 Cognome%2").arg(i).arg(i % 997),
                    QStringLiteral("333%1").arg(i, 7, 10, QLatin1Char('0'))});
        static const char* modelli[] = {"Galaxy S21", "iPhone 13", "Redmi Note 10", "P30 Lite", "Moto G9"};
        for (int i = 1; i <= schede; ++i) {
            const QDate ingresso = oggi.addDays(-((schede - i) * 1825LL / schede));
            c.execute(
                QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello, SerialNumber, ID_Cliente, "
                               "ID_StatoRip, Cod_Marca, Cod_TipoApparecchio, Cod_Committente, NomeOperatore, isRiconsegnato, "
                               "DataUltCambiaStato) Values (?, ?, ?, ?, ?, ?, ?, 1, ?, 'admin', ?, ?)"),
                {i, ingresso, modelli[i % 5], seriale(i), i % clienti + 1, i % 5 + 1, i % 20 + 1, i % 50, i % 3 == 0,
                    ingresso.addDays(3)});
        }
        for (int i = 1; i <= schede; i += 20)
            c.execute(
                QStringLiteral("Insert Into TSmsOut (ID_Scheda, Destinatario, Messaggio, Inviato) Values (?, '333', 'x', False)"),
                {i});
        c.execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 7, EvidEntrataGG2 = 30"));
    });
    if (c.engine() == db::Engine::PostgreSQL)
        c.execute(QStringLiteral("ANALYZE"));
}

// No idle session kept while it lives: every open makes a new session, as before the pool.
class SenzaPool {
public:
    SenzaPool() : prima_(db::poolLimits())
    {
        db::PoolLimits nessuno = prima_;
        nessuno.perConnectionString = nessuno.total = 0;
        db::setPoolLimits(nessuno);
    }
    ~SenzaPool() { db::setPoolLimits(prima_); }
    SenzaPool(const SenzaPool&) = delete;
    SenzaPool& operator=(const SenzaPool&) = delete;

private:
    db::PoolLimits prima_;
};

} // namespace fx::bench
