#pragma once
// Vettori: the carriers (TVettori) of the transport documents.
#include "editors/common/Descrizione.h"

namespace fx::editors {
const Descrizione& descrizioneVettori();
}
