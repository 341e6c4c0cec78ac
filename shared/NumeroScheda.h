#pragma once
// The number of a new job card: the highest NumeroScheda plus one, taken under the job cards'
// counter lock and past every block of numbers an import reserved. Every save that numbers a
// card takes it so, inside its write transaction.
#include "platform/db/Counters.h"

namespace fx::shared {

inline const QString ContatoreSchede = QStringLiteral("NumeroScheda");

inline long long NuovoNumeroScheda(db::Connection& cn)
{
    return db::nextNumber(cn, ContatoreSchede, QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"));
}

} // namespace fx::shared
