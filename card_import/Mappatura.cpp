/*
 * Keeps the list of fields a CSV column can be assigned to, and loads and replaces the saved
 * assignments. The drop-down text and the key check both walk that one list, so an entry added to
 * it reaches both. Saved rows are read back by ID, so their order relies on IDs rising with each
 * insert.
 */
#include "card_import/Mappatura.h"

#include "platform/db/Connection.h"

namespace fx::cardimport {

const std::vector<CampoDestinazione>& campiDestinazione()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<CampoDestinazione> campi = {
        {NonImportare, QStringLiteral("NON IMPORTARE")},
        {QStringLiteral("RifDDTEntrataComm"), QStringLiteral("DDT in Entrata")},
        {QStringLiteral("RifDocRic"), QStringLiteral("Riferimento Mittente")},
        {QStringLiteral("Cod_Committente"), QStringLiteral("Committente")},
        {QStringLiteral("ID_Cliente"), QStringLiteral("Cliente")},
        {QStringLiteral("Modello"), QStringLiteral("Modello")},
        {QStringLiteral("AccessoriConsegnati"), QStringLiteral("Accessori")},
        {QStringLiteral("Cod_Marca"), QStringLiteral("Marca")},
        {QStringLiteral("SerialNumber"), QStringLiteral("Seriale")},
        {QStringLiteral("SerialNumber2"), QStringLiteral("Secondo Seriale")},
        {QStringLiteral("DifettoSegnalato"), QStringLiteral("Difetto Segnalato")},
        {QStringLiteral("NoteInterne"), QStringLiteral("Note Interne")},
        {QStringLiteral("DataDocAcquisto"), QStringLiteral("Data Acquisto")},
    };
    return campi;
}

QString listaCampi()
{
    QString lista;
    // Yields "|#NOIMPORT;NON IMPORTARE|#RifDDTEntrataComm;DDT in Entrata" and so on, with no
    // separator at the end.
    for (const CampoDestinazione& c : campiDestinazione()) lista += QStringLiteral("|#") + c.chiave + u';' + c.etichetta;
    return lista;
}

bool campoNoto(const QString& chiave)
{
    // NOIMPORT is an entry of the list, so the loop below would accept it. An empty key matches no
    // entry, and case counts: "modello" is not known.
    if (chiave == NonImportare)
        return false;
    for (const CampoDestinazione& c : campiDestinazione())
        if (c.chiave == chiave)
            return true;
    return false;
}

std::vector<RigaMappatura> leggiMappatura(db::Connection& cn)
{
    std::vector<RigaMappatura> righe;
    auto rs = cn.openRecordset(QStringLiteral("Select NomeColonna, NomeCampo From TMapColonneImportazione Order By ID"));
    for (; !rs->eof(); rs->moveNext()) righe.push_back({rs->value(0).toString(), rs->value(1).toString()});
    return righe;
}

void salvaMappatura(db::Connection& cn, const std::vector<RigaMappatura>& righe)
{
    cn.writeTransaction([&] {
        // With no rows, or none with a heading, this leaves the table empty. A row with a heading
        // but an empty field is still stored.
        cn.execute(QStringLiteral("Delete From TMapColonneImportazione"));
        for (const RigaMappatura& r : righe)
            if (!r.nomeColonna.isEmpty())
                cn.execute(QStringLiteral("Insert INTO TMapColonneImportazione (NomeColonna, NomeCampo) VALUES (?, ?)"),
                    {r.nomeColonna, r.nomeCampo});
    });
}

} // namespace fx::cardimport
