/*
 * Converts prices between net and gross by rounding the tax, not the total.
 */
#include "parts_registry/Iva.h"

#include "platform/types/ItalianRules.h"

namespace fx::registry {

Currency AggiungiIva(Currency netto, double aliquota)
{
    return netto + rules::roundEuro(Currency::fromDouble(netto.toDouble() * aliquota / 100.0));
}

Currency ScorporaIva(Currency lordo, double aliquota)
{
    // 12,19 at 22: the net rounds to 9,99, its VAT to 2,20, and 12,19 less 2,20 gives 9,99.
    const Currency netto = rules::roundEuro(Currency::fromDouble(lordo.toDouble() / (1.0 + aliquota / 100.0)));
    return lordo - rules::roundEuro(Currency::fromDouble(netto.toDouble() * aliquota / 100.0));
}

} // namespace fx::registry
