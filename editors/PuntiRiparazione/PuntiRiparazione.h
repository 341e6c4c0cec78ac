#pragma once
// PuntiRiparazione: the external service centres (TCentriAss); starts Destinazioni for the centre being edited.
#include "editors/common/Descrizione.h"

namespace fx::editors {
const Descrizione& descrizionePuntiRiparazione();
}
