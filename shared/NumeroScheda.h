#pragma once
// The number of a new job card: the highest NumeroScheda plus one, taken under the job cards'
// counter lock and past every live block of numbers an import reserved. Every save that
// numbers a card takes it so, inside its write transaction; a number set by hand is refused
// when another card holds it or a live block holds it (NumeroSchedaRiservato).
#include "platform/db/Counters.h"

namespace fx::shared {

inline const QString ContatoreSchede = QStringLiteral("NumeroScheda");

inline long long NuovoNumeroScheda(db::Connection& cn)
{
    return db::nextNumber(cn, ContatoreSchede, QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"));
}

// What a new card shows before its save, by the same rule, read without a lock.
inline long long AnteprimaNumeroScheda(db::Connection& cn)
{
    return db::previewNextNumber(cn, ContatoreSchede, QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"));
}

// Whether a card number lies in a block an import reserved and still writes.
inline bool NumeroSchedaRiservato(db::Connection& cn, long long numero)
{
    return db::numberReserved(cn, ContatoreSchede, numero);
}

} // namespace fx::shared
