#pragma once
// FamiglieDispositivi: the device categories (TTipiApparecchi), named by job cards through their code.
#include "editors/common/Descrizione.h"

namespace fx::editors {
const Descrizione& descrizioneFamiglieDispositivi();
}
