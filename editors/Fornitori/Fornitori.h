#pragma once
// Fornitori: the spare-part suppliers (TFornitori), one VAT number each.
#include "editors/common/Descrizione.h"

namespace fx::editors {
const Descrizione& descrizioneFornitori();
}
