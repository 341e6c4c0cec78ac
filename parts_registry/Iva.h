#pragma once
// Prices with and without VAT. Articles keep their prices without VAT; where they are
// shown or typed with VAT the tax is rounded to the cent, so that a net price plus its VAT
// gives the gross price to the cent and back.
#include "platform/types/Currency.h"

namespace fx::registry {

// Net to gross: the price plus its VAT rounded to the cent (9,99 at 22 gives 12,19).
Currency AggiungiIva(Currency netto, double aliquota);
// Gross to net: the gross price less the VAT of its net price rounded to the cent
// (100,00 at 10 gives 90,91).
Currency ScorporaIva(Currency lordo, double aliquota);

} // namespace fx::registry
