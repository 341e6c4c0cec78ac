/*
 * Holds the rules behind single fields of the job card, apart from the window. The functions that
 * search take the connection and read TApparecchi or TClienti; the others work only on the texts
 * and times given to them. Except for richiamaCliente, which writes into the card's data, they
 * return a text or a decision and leave it to the caller to apply it.
 */
#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/NomiControlli.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"
#include "shared/SqlLiterals.h"

namespace fx::jobcard {

QString controllaScontrino(db::Connection& conn, const QString& numeroDocumento, const QString& dataDocumento, long long idScheda)
{
    // Must come first: the date is turned into an SQL literal below, which needs a text that is a
    // date.
    if (!italian::isDate(dataDocumento) || numeroDocumento.isEmpty() || numeroDocumento == QLatin1String("0"))
        return QString();
    auto rs = conn.openRecordset(QStringLiteral("Select NumeroScheda, DataIngresso From TApparecchi Where ID <> ")
        + QString::number(idScheda) + QStringLiteral(" and NumeroDocAcquisto = '") + sqltext::quoteFilter(numeroDocumento)
        + QStringLiteral("' and DataDocAcquisto = #") + shared::DataInglese(dataDocumento) + QStringLiteral("# Order By ID"));
    QString righe;
    for (; !rs->eof(); rs->moveNext()) {
        // A card without an entry date is still listed, with nothing after "del ".
        const Value ingresso = rs->value(1);
        righe += QStringLiteral("N. Scheda: ") + italian::text(rs->value(0)) + QStringLiteral(" del ")
            + (ingresso.isMissing() ? QString() : italian::formatDate(ingresso.toDateTime().date())) + QStringLiteral("\r\n");
    }
    if (righe.isEmpty())
        return QString();
    return QStringLiteral("Lo scontrino risulta già inserito per le seguenti schede: \r\n") + righe;
}

std::optional<long long> clientePerCellulare(db::Connection& conn, const QString& numero)
{
    auto rs = conn.openRecordset(QStringLiteral("Select ID From TClienti Where NumeroTelefono = '") + sqltext::quoteFilter(numero)
        + QStringLiteral("' Order By ID"));
    if (rs->eof())
        return std::nullopt;
    return rs->value(0).toInt();
}

void richiamaCliente(db::Connection& conn, DatiScheda& d, long long idPrecedente)
{
    // All values are read before d is touched, or the exception thrown: a card that is gone leaves
    // d as it was.
    auto rs = conn.openRecordset(QStringLiteral("Select ID_Cliente, Cod_TipoApparecchio, Cod_Marca, Modello From TApparecchi "
                                                "Where ID = ")
        + QString::number(idPrecedente));
    if (rs->eof())
        throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
    // A missing code becomes "0", so the tag always holds a number.
    const auto intero = [&](int i) { return QString::number(rs->value(i).isMissing() ? 0 : rs->value(i).toInt()); };
    d.tag[QString(nomi::txtCliente_NomeCognome)] = intero(0);
    d.tag[QString(nomi::cboTipoApparecchio)] = intero(1);
    d.tag[QString(nomi::cboMarca)] = intero(2);
    d.testi[QString(nomi::txtModello)] = italian::text(rs->value(3));
    // The row is no longer needed and is let go before the next call uses the connection.
    // caricaCliente gets only conn and d, so the customer's tag must be set by now.
    rs.reset();
    caricaCliente(conn, d);
}

DoppioClicSeriale doppioClicSeriale(const QString& seriale)
{
    // Up to 1 character is replaced, 2 to 11 are asked about, 12 or more are left alone. A
    // generated serial has 10, so a second double click asks.
    if (seriale.size() >= 12)
        return DoppioClicSeriale::Niente;
    return seriale.size() >= 2 ? DoppioClicSeriale::Chiedi : DoppioClicSeriale::Sostituisci;
}

QString serialeDaDataOra(const QDateTime& adesso)
{
    // Upper-case MM is the month and lower-case mm the minute. The year is left out, so the same
    // serial can return a year later.
    return adesso.toString(QStringLiteral("HHmmssddMM"));
}

QString noteConSecondoSeriale(const QString& note, const QString& seriale2, const ProfiloScheda& profilo)
{
    // With this profile the line break comes even when the notes are empty, and "serie" has a
    // small letter.
    if (profilo.secondoSerialeACapo)
        return note + QStringLiteral("\r\n2° Numero di serie: ") + seriale2;
    return note + (note.size() > 1 ? QStringLiteral("\r\n") : QString()) + QStringLiteral("2° Numero di Serie: ") + seriale2;
}

CambioNumero cambioNumero(const QString& testo, const QString& confermato)
{
    const std::optional<long long> n = tryWholeNumber(testo);
    if (!n)
        return {CambioNumero::Ripristina, 0};
    // The numbers are compared, not the texts: "00012" equals "12". A confirmed text that is no
    // number counts as 0.
    if (*n == tryWholeNumber(confermato).value_or(0))
        return {CambioNumero::Invariato, *n};
    return {CambioNumero::Diverso, *n};
}

QString noteConPreventivo(const QString& note)
{
    return note + kFrasePreventivo;
}

QString noteSenzaPreventivo(const QString& note)
{
    // Takes out every occurrence in exactly this spelling, with its two spaces, also one typed by
    // hand.
    return QString(note).remove(kFrasePreventivo);
}

QString timbroComunicazioni(const QDateTime& adesso)
{
    return adesso.toString(QStringLiteral("dd/MM/yyyy HH:mm "));
}

} // namespace fx::jobcard
