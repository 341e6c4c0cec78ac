/*
 * Keeps the single ordered table that pairs each label of the templates window with the key
 * written in the texts, and lends it to callers by const reference.
 */
#include "main/notices/email/Segnaposti.h"

namespace fx::email {

const std::vector<Segnaposto>& segnaposti()
{
    using namespace chiavi;
    // The order of the rows is the order of the list and differs from that of the constants:
    // StatoRiparazione has index 16 here but follows StatoGenerale in the header. A new
    // placeholder needs its constant, its row and the test's count and labels.
    static const std::vector<Segnaposto> v = {
        {QStringLiteral("N.Scheda"), NumeroScheda},
        {QStringLiteral("Tipo Apparecchio"), TipoApparecchio},
        {QStringLiteral("Marca"), Marca},
        {QStringLiteral("Modello"), Modello},
        {QStringLiteral("Seriale"), Seriale},
        {QStringLiteral("Difetto"), DifettoSegnalato},
        {QStringLiteral("Preventivo"), CostoPreventivo},
        {QStringLiteral("Data Ingresso"), DataIngresso},
        {QStringLiteral("Data Riconsegna"), DataRiconsegna},
        {QStringLiteral("Data Riparazione"), DataRiparazione},
        {QStringLiteral("Stato Generale"), StatoGenerale},
        {QStringLiteral("Riparazione Effettuata"), DescrizioneRiparazione},
        {QStringLiteral("Costo Addebitato"), CostoAddebitato},
        {QStringLiteral("Acconto Riparazione"), AccontoRiparazione},
        {QStringLiteral("Note Interne"), NoteInterne},
        {QStringLiteral("Note Stampa"), NoteStampa},
        {QStringLiteral("Stato Riparazione"), StatoRiparazione},
        {QStringLiteral("Num Doc. Ricezione"), RifDocRic},
        {QStringLiteral("Seriale 2"), SerialNumber2},
        {QStringLiteral("Note Sulla Riparazione"), NoteSullaRiparazione},
        {QStringLiteral("Nome Cliente"), NomeCliente},
        {QStringLiteral("Cellulare Cliente"), CellCliente},
    };
    return v;
}

} // namespace fx::email
