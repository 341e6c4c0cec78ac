/*
 * Describes the carriers editor as data (table, list query, window sizes and record fields), built
 * on the first call and then handed out by reference for the shared editor code to work from.
 */
#include "editors/Vettori/Vettori.h"
#include "shared/TitoliFinestre.h"

namespace fx::editors {

const Descrizione& descrizioneVettori()
{
    // A local static is initialised once and lives until the program ends, so an Anagrafica can
    // safely keep a reference to it.
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("Vettori");
        d.tabella = QStringLiteral("TVettori");
        d.colonnaNome = QStringLiteral("RagioneSociale");
        // The text stops before any Where clause, because Anagrafica adds its own: " Where True "
        // for the list, or the key for a single row.
        d.selezione = QStringLiteral("Select ID, RagioneSociale as Nome, Indirizzo, Citta, Prov From TVettori ");
        d.ordine = QStringLiteral(" Order By RagioneSociale");
        d.filtroColonna = QStringLiteral("RagioneSociale");
        d.filtroEtichetta = QStringLiteral("Ragione sociale");
        d.titoloElenco = shared::titoloFinestra(shared::Programma::Vettori);
        d.larghezzaElenco = 9825;
        d.altezzaElenco = 6495;
        d.titoloCornice = QStringLiteral("Vettori");
        d.larghezzaId = 500;
        d.quote = {0.4, 0.2, 0.25, 0.05};
        d.margine = 500;
        d.titoloRecord = QStringLiteral("Vettore - Modifica");
        d.larghezzaRecord = 9960;
        d.altezzaRecord = 4320;
        // clang-format off
        d.campi = {
            testo("txtRagioneSociale", "Ragione sociale", "RagioneSociale", 50),
            testo("txtIndirizzo", "Indirizzo", "Indirizzo", 50),
            testo("txtCap", "Cap", "Cap", 5).destra(),
            testo("txtCitta", "Citta", "Citta", 30),
            testo("txtProv", "Prov.", "Prov", 2).centrato(),
            testo("txtPIVA", "P.IVA", "PIVA", 15),
            testo("txtTelefono", "Telefono", "Telefono", 30).inNuovaColonna(),
            testo("txtAnnotazioni", "Annotazioni", "Annotazioni", 200).suPiuRighe(),
        };
        // clang-format on
        return d;
    }();
    return descrizione;
}

} // namespace fx::editors
