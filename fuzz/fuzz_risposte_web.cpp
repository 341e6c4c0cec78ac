// The answers of the web site and of the web shop: any text is either refused by the JSON
// reader or read field by field. A reader's exception ends its step, which the run logs; only
// a crash is a fault.
#include "web_sync/OrdiniWeb.h"
#include "web_sync/SchedeWeb.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* testo = reinterpret_cast<const char*>(data);
    const nlohmann::json risposta = nlohmann::json::parse(testo, testo + size, nullptr, false);
    if (risposta.is_discarded())
        return 0;
    try {
        if (risposta.is_array())
            for (const nlohmann::json& e : risposta) (void)fx::websync::leggiSchedaWeb(e);
        if (risposta.is_object() && risposta.contains("records") && risposta["records"].is_array())
            for (const nlohmann::json& r : risposta["records"]) (void)fx::websync::LeggiRecordOrdine(r);
    } catch (const std::exception&) {
    }
    return 0;
}
