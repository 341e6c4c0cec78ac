/*
 * Proposes numbers for a set of job cards and queues one row per accepted number. Between the two
 * steps the numbers travel as editable text, so the proposals go along separately, and a number
 * gets its card back by its place and value in that text. Nothing is sent here: rows enter TSmsOut
 * with Inviato False.
 */
#include "main/notices/sms/AvvisoSms.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

namespace fx::sms {

namespace {

// A card ID as strIDSchede holds it: digits, blanks around them allowed, within the Long key.
std::optional<long long> idScheda(const QString& pezzo)
{
    const QString t = pezzo.trimmed();
    // Asking for a digit first turns away signed pieces such as "-5".
    if (t.isEmpty() || !t.at(0).isDigit())
        return std::nullopt;
    return tryWholeNumber(t, WholeNumberRule{WholeNumberRule::Decimals::Refused, 0, std::numeric_limits<qint32>::max()});
}

} // namespace

ProposteAvviso ProponiNumeri(db::Connection& connessione, const QString& strIDSchede)
{
    ProposteAvviso p;
    for (const QString& pezzo : strIDSchede.split(QLatin1Char(';'))) {
        const std::optional<long long> id = idScheda(pezzo);
        if (!id)
            continue;
        const Value telefono
            = connessione.scalar(QStringLiteral("Select TClienti.NumeroTelefono From TApparecchi Left Join TClienti "
                                                "ON TApparecchi.ID_Cliente = TClienti.ID "
                                                "Where TApparecchi.ID = ")
                + QString::number(*id));
        // The left join keeps a card without a customer, whose phone is then Null.
        if (telefono.isMissing())
            continue;
        const QString t = telefono.toString();
        const QString numero = t.section(QLatin1Char(' '), 0, 0);
        // Cut at the first blank: "3331234567 ore pasti" gives "3331234567", while "333 1234567"
        // gives "333" and is left out.
        if (t.size() > 5 && numero.size() > 5 && numero.startsWith(QLatin1Char('3'))) {
            p.numeri += numero + QLatin1Char(';');
            p.proposti.push_back({numero, *id});
        }
    }
    return p;
}

QString MessaggioPredefinito(db::Connection& connessione)
{
    auto rs = connessione.openRecordset(QStringLiteral("Select * From TImpostazioni"));
    return rs->eof() ? QString() : rs->value(QStringLiteral("MessaggioPredefSMS")).toString();
}

int AccodaAvvisi(
    db::Connection& connessione, const QString& numeri, const QString& messaggio, const std::vector<NumeroProposto>& proposti)
{
    int accodati = 0;
    connessione.writeTransaction([&] {
        // Reset inside the body, so the count covers just one run of it.
        accodati = 0;
        const QStringList pezzi = numeri.split(QLatin1Char(';'));
        for (qsizetype i = 0; i < pezzi.size(); ++i) {
            const QString& numero = pezzi.at(i);
            if (!italian::isNumeric(numero) || !numero.startsWith(QLatin1Char('3')))
                continue;
            // i counts the skipped pieces too, so it stays the position in the text. If the first
            // of two numbers is deleted, the second is compared with proposal 0, differs, and gets
            // card 0.
            const long long scheda = std::size_t(i) < proposti.size() && proposti[std::size_t(i)].numero == numero
                ? proposti[std::size_t(i)].idScheda
                : 0;
            connessione.execute(QStringLiteral("Insert Into TSmsOut (ID_Scheda, Destinatario, Messaggio, Inviato, DataInvioSms) "
                                               "Values (?, ?, ?, False, #2000-01-01#)"),
                {scheda, numero, messaggio});
            ++accodati;
        }
    });
    return accodati;
}

} // namespace fx::sms
