#pragma once
// The cards of a shop's whole history for the job list's benchmarks (joblist_bench, pool_bench),
// and a scope in which no idle session is kept.
#include "platform/db/BatchInsert.h"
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
// brands, states and a few queued SMS. Each table's rows in batches (db::BatchInsert), one
// transaction.
inline void riempi(db::Connection& c, int schede)
{
    const int clienti = schede / 5;
    const QDate oggi = QDate::currentDate();
    const auto righe = [&c](const char* tabella, const QStringList& colonne, int n, const auto& riga) {
        db::BatchInsert ins(c, QString::fromLatin1(tabella), colonne);
        for (int i = 1; i <= n; ++i) ins.add(riga(i));
        ins.flush();
    };
    c.writeTransaction([&] {
        righe("TMarche", {QStringLiteral("Codice"), QStringLiteral("Marca")}, 20, [](int i) {
            return Params{i, QStringLiteral("Marca %1").arg(i)};
        });
        righe("TCommittenti", {QStringLiteral("Codice"), QStringLiteral("Committente")}, 50, [](int i) {
            return Params{i, QStringLiteral("Committente %1").arg(i)};
        });
        righe("TClienti", {QStringLiteral("NomeCognome"), QStringLiteral("NumeroTelefono")}, clienti, [](int i) {
            return Params{QStringLiteral("Cliente %1 Cognome%2").arg(i).arg(i % 997),
                QStringLiteral("333%1").arg(i, 7, 10, QLatin1Char('0'))};
        });
        static const char* modelli[] = {"Galaxy S21", "iPhone 13", "Redmi Note 10", "P30 Lite", "Moto G9"};
        righe("TApparecchi",
            {QStringLiteral("NumeroScheda"), QStringLiteral("DataIngresso"), QStringLiteral("Modello"),
                QStringLiteral("SerialNumber"), QStringLiteral("ID_Cliente"), QStringLiteral("ID_StatoRip"),
                QStringLiteral("Cod_Marca"), QStringLiteral("Cod_TipoApparecchio"), QStringLiteral("Cod_Committente"),
                QStringLiteral("NomeOperatore"), QStringLiteral("isRiconsegnato"), QStringLiteral("DataUltCambiaStato")},
            schede, [&](int i) {
                const QDate ingresso = oggi.addDays(-((schede - i) * 1825LL / schede));
                return Params{i, ingresso, QString::fromLatin1(modelli[i % 5]), seriale(i), i % clienti + 1, i % 5 + 1,
                    i % 20 + 1, 1, i % 50, QStringLiteral("admin"), i % 3 == 0, ingresso.addDays(3)};
            });
        righe("TSmsOut",
            {QStringLiteral("ID_Scheda"), QStringLiteral("Destinatario"), QStringLiteral("Messaggio"), QStringLiteral("Inviato")},
            (schede + 19) / 20, [](int k) {
                return Params{(k - 1) * 20 + 1, QStringLiteral("333"), QStringLiteral("x"), false};
            });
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
