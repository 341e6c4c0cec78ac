#pragma once
// The job card's tabs as the window made them (null where the profile has no such tab), and
// the six attachment slots they carry, in the order of the card's attachment columns.
#include <array>

namespace fx::jobcard {

class SchedaTabAnnotazioni;
class SchedaTabCliente;
class SchedaTabComunicazioni;
class SchedaTabControlloQualita;
class SchedaTabIngresso;
class SchedaTabRicambi;
class SchedaTabRiparazione;
class SchedaTabVarie;
class SlotAllegato;

struct PagineScheda {
    SchedaTabIngresso* ingresso = nullptr;
    SchedaTabRiparazione* riparazione = nullptr;
    SchedaTabRicambi* ricambi = nullptr;
    SchedaTabVarie* varie = nullptr;
    SchedaTabAnnotazioni* annotazioni = nullptr;
    SchedaTabCliente* cliente = nullptr;
    SchedaTabComunicazioni* comunicazioni = nullptr;
    SchedaTabControlloQualita* cq = nullptr;
    std::array<SlotAllegato*, 6> allegati{};
};

} // namespace fx::jobcard
