#pragma once
// Committenti: the principals (TCommittenti), their web login and sale price list; starts
// Destinazioni for the principal being edited.
#include "editors/common/Descrizione.h"

namespace fx::editors {
const Descrizione& descrizioneCommittenti();
}
