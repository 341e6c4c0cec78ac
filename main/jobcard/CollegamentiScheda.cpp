/*
 * Gives the card's five lookups their query texts and carries a chosen row into DatiScheda. The
 * lookup shows the rows of elenco, and its answer goes to applicaScelta, which joins the ID to
 * rilettura of the same definition and reads the row again. Key and text then go into the card's
 * tag and testi maps under the name of the box concerned. togliCliente undoes the customer's part
 * of this in the same two maps.
 */
#include "main/jobcard/CollegamentiScheda.h"
#include "main/jobcard/NomiControlli.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

namespace fx::jobcard {

// The definitions are function-local statics, built on the first call, so the returned reference
// stays valid for the rest of the program.
const DefinizioneRicerca& definizioneRicerca(Ricerca r)
{
    static const DefinizioneRicerca cliente{
        QStringLiteral(
            "Select ID, NomeCognome as Cliente, NumeroTelefono as Telefono, Indirizzo From TClienti order by NomeCognome"),
        QStringLiteral("Elenco Clienti"), QStringLiteral("Select * From TClienti Where ID = "), false};
    static const DefinizioneRicerca committente{QStringLiteral("Select ID, Committente From TCommittenti order by Committente"),
        QStringLiteral("Elenco Committenti"), QStringLiteral("Select * From TCommittenti Where ID = "), true};
    static const DefinizioneRicerca centro{
        QStringLiteral("Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale"),
        QStringLiteral("Elenco PuntiRiparazione"), QStringLiteral("Select * From TCentriAss Where ID = "), true};
    static const DefinizioneRicerca ubicazione{QStringLiteral("Select ID, Ubicazione From TUbicazioni order by Ubicazione"),
        QStringLiteral("Elenco Ubicazioni"), QStringLiteral("Select * From TUbicazioni Where ID = "), false};
    static const DefinizioneRicerca lavorazione{QStringLiteral("Select ID, Lavorazione From TLavorazioni order by Lavorazione"),
        QStringLiteral("Elenco Lavorazioni"), QStringLiteral("Select * From TLavorazioni Where ID = "), true};
    switch (r) {
    case Ricerca::Cliente:
        return cliente;
    case Ricerca::Committente:
        return committente;
    case Ricerca::CentroAssistenza:
        return centro;
    case Ricerca::Ubicazione:
        return ubicazione;
    case Ricerca::Lavorazione:
        // Leaves the switch for the return below it, so the function has a value to give on every
        // path.
        break;
    }
    return lavorazione;
}

void applicaScelta(db::Connection& conn, DatiScheda& d, Ricerca r, const QString& scelta)
{
    // The answer is text and ends up inside a query, so only a number that parsed whole goes on:
    // "12" gives "... Where ID = 12", while "1 or 1=1" throws here.
    const std::optional<long long> id = tryWholeNumber(scelta);
    if (!id)
        throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
    auto rs = conn.openRecordset(definizioneRicerca(r).rilettura + QString::number(*id));
    // The row may have gone since the list was shown. Both throws come before the first write to
    // d, so the card keeps its old link.
    if (rs->eof())
        throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
    const auto testo = [&](const char* colonna) { return italian::text(rs->value(QString::fromLatin1(colonna))); };
    // A missing key becomes "0", the same tag togliCliente writes for no customer.
    const auto chiave = [&](const char* colonna) {
        const Value v = rs->value(QString::fromLatin1(colonna));
        return QString::number(v.isMissing() ? 0 : v.toInt());
    };
    switch (r) {
    case Ricerca::Cliente:
        // caricaCliente is given no ID, only the card, so the tag has to be set before the call.
        d.tag[QString(nomi::txtCliente_NomeCognome)] = chiave("ID");
        // Releases the recordset before caricaCliente uses the same connection. testo and chiave
        // read through rs and must not be called after this.
        rs.reset();
        caricaCliente(conn, d);
        return;
    case Ricerca::Committente:
        d.tag[QString(nomi::txtCommittente)] = chiave("Codice");
        d.testi[QString(nomi::txtCommittente)] = testo("Committente");
        return;
    case Ricerca::CentroAssistenza:
        d.tag[QString(nomi::txtID_CentroAss)] = chiave("ID");
        d.testi[QString(nomi::txtID_CentroAss)] = testo("RagioneSociale");
        return;
    case Ricerca::Ubicazione:
        d.tag[QString(nomi::txtUbicazione)] = chiave("Codice");
        d.testi[QString(nomi::txtUbicazione)] = testo("Ubicazione");
        return;
    case Ricerca::Lavorazione:
        // Adds to what the box holds, with a line break after the operation and none before it.
        // Choosing the same one twice adds it twice, and no tag changes.
        d.testi[QString(nomi::txtDescrizioneRiparazione)] += testo("Lavorazione") + QStringLiteral("\r\n");
        return;
    }
}

void togliCliente(DatiScheda& d)
{
    d.tag[QString(nomi::txtCliente_NomeCognome)] = QStringLiteral("0");
    for (QLatin1StringView box : {nomi::txtCliente_NomeCognome, nomi::txtCliente_Indirizzo, nomi::txtCliente_Citta,
             nomi::txtCliente_NumeroTelefono, nomi::txtCliente_TelFisso, nomi::txtCliente_Email})
        d.testi[QString(box)] = QString();
}

} // namespace fx::jobcard
