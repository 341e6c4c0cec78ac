/*
 * Builds the list of job card fields offered for e-mail templates, each a readable label with its
 * template key. The labels are tied to control names here, while the keys come from
 * jobcard::campiModelloEmail(), so a key is defined in one place only. The list is put together on
 * the first call and shared afterwards.
 */
#include "editors/ParametriPosta/CampiDisponibili.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"

#include <QLatin1StringView>

namespace fx::editors::posta {

namespace {

// A linear search that takes the first match. A control without an entry gives a null string, and
// its label is then listed with an empty key.
QString chiaveDelControllo(QLatin1StringView controllo)
{
    for (const jobcard::CampoEmail& c : jobcard::campiModelloEmail())
        if (c.controllo == controllo)
            return c.chiave;
    return QString();
}

} // namespace

const std::vector<CampoDisponibile>& CampiDisponibili()
{
    namespace n = jobcard::nomi;
    // clang-format off
    static const std::pair<const char*, QLatin1StringView> etichette[] = {
        {"N.Scheda", n::txtNumScheda},
        {"Tipo Apparecchio", n::cboTipoApparecchio},
        {"Marca", n::cboMarca},
        {"Modello", n::txtModello},
        {"Seriale", n::txtSerialNumber},
        {"Difetto", n::txtDifettoSegnalato},
        {"Preventivo", n::txtCostoPreventivo},
        {"Data Ingresso", n::txtDataIngresso},
        {"Data Riconsegna", n::txtDataRiconsegna},
        {"Data Riparazione", n::txtDataRiparazione},
        {"Stato Generale", n::txtStatoGenerale},
        {"Riparazione Effettuata", n::txtDescrizioneRiparazione},
        {"Costo Addebitato", n::txtCostoAddebitato},
        {"Acconto Riparazione", n::txtAccontoRiparazione},
        {"Note Interne", n::txtNoteInterne},
        {"Note Stampa", n::txtNoteStampa},
        {"Stato Riparazione", n::cboStatoRip},
        {"Num Doc. Ricezione", n::txtRifDocRic},
        {"Seriale 2", n::txtSerialNumber2},
        {"Note Sulla Riparazione", n::txtNoteSullaRiparazione},
        {"Nome Cliente", n::txtCliente_NomeCognome},
        {"Cellulare Cliente", n::txtCliente_NumeroTelefono},
    };
    // clang-format on
    static const std::vector<CampoDisponibile> campi = [] {
        // Keeps the order of the table above. For "Marca" the control is cboMarca, and the key is
        // that of the e-mail field with the same control. The lambda can use etichette without
        // capturing it only because the table is static.
        std::vector<CampoDisponibile> v;
        for (const auto& [etichetta, controllo] : etichette)
            v.push_back({QString::fromUtf8(etichetta), chiaveDelControllo(controllo)});
        return v;
    }();
    return campi;
}

} // namespace fx::editors::posta
