/*
 * Reads the cards still to bill into memory, then for each one builds the request address, calls
 * the script and either updates the card's row or writes the answer to a file. The card is first
 * packed into one semicolon-separated text, and that whole text is then encoded into the query, so
 * the two steps cannot be swapped. A run starts by resetting the file list and the success flag,
 * which the class's accessors report until the next run. Cards are updated one by one, so an error
 * halfway does not undo here the ones already marked.
 */
#include "web_sync/FattureWeb.h"

#include "platform/db/Connection.h"
#include "platform/os/CodePage.h"
#include "platform/types/Currency.h"
#include "platform/types/Error.h"
#include "shared/Sistema.h"
#include "shared/modFixora.h"
#include "web_sync/ScriptNegozio.h"

#include <QFile>
#include <QLocale>

namespace fx::websync {

namespace {

struct DaFatturare {
    long long id = 0;
    QString numOrdine;
    QDate dataOrdine;
    QString descrizione;
    Currency costo;
};

// The amount as its text without thousands separators, a point for the decimals, no
// trailing zeros: 45.5, 100, 0.25.
QString importo(const Currency& c)
{
    QString t = c.toPlainText();
    // Zeros are stripped only after a point: 45.5000 becomes 45.5, while a plain 100 must keep its
    // zeros.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        // A whole amount such as 100.00 is now "100.", so the point goes too.
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

QString base64Righe(const QByteArray& dati)
{
    const QByteArray b = dati.toBase64();
    QString out;
    for (qsizetype i = 0; i < b.size(); i += 72) {
        const QByteArray riga = b.mid(i, 72);
        out += QString::fromLatin1(riga);
        // A full line gets its break even when it is the last: 54 bytes give exactly 72 characters
        // followed by CR LF.
        if (riga.size() == 72)
            out += QStringLiteral("\r\n");
    }
    return out;
}

void scriviRisposta(const QString& file, const QString& numOrdine, const QString& risposta)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(Error::Generic, QStringLiteral("FixoraWeb"), QStringLiteral("Impossibile scrivere il file ") + file);
    f.write(os::toWindows1252(QStringLiteral("Ordine: ") + numOrdine + QStringLiteral("\r\nError: ") + risposta));
}

} // namespace

QString valoreRiparazione(const QString& numOrdine, const QDate& dataOrdine, const QString& descrizione, const Currency& costo)
{
    // Base64 has no semicolon, so a description containing one cannot shift the fields.
    return numOrdine + u';' + dataOrdine.toString(QStringLiteral("yyyyMMdd")) + u';' + base64Righe(descrizione.toUtf8()) + u';'
        + importo(costo);
}

QString indirizzoFatturazione(const QString& script, const QString& password, const QString& valore)
{
    return conParametro(script, QStringLiteral("password=") + urlEncode(password)) + QStringLiteral("&riparazione=")
        + urlEncode(valore);
}

FattureWeb::FattureWeb(net::OpzioniHttp http, os::SecretStore segreti, Osservatore* osservatore)
    : http_(std::move(http)), segreti_(std::move(segreti)), osservatore_(osservatore)
{
}

QString FattureWeb::InviaOrdiniDaFatturare(db::Connection& conn)
{
    fileRisposte_.clear();
    riuscito_ = false;
    int fatturati = 0;
    bool avvisato = false;
    try {
        // The rows are copied out and the recordset is released at the end of the inner block,
        // before the loop below updates the same table.
        std::vector<DaFatturare> schede;
        {
            const auto rs = conn.openRecordset(
                QStringLiteral("Select ID, NumOrdine, DataOrdine, DescrizioneRiparazione, CostoAddebitato From TApparecchi "
                               "Where DaFatturare = True and FatturaEseguita = False Order By ID"));
            for (; !rs->eof(); rs->moveNext()) {
                const QString numero = rs->value(1).toString();
                // A card without an order number is passed over and stays marked to bill.
                if (numero.isEmpty())
                    continue;
                schede.push_back({rs->value(0).toInt(), numero, rs->value(2).toDateTime().date(), rs->value(3).toString(),
                    rs->value(4).toCurrency()});
            }
        }
        for (const DaFatturare& s : schede) {
            const QString script = shared::LeggiSetting(QStringLiteral("ScriptInvioRiparazioniFattura"), conn);
            const QString password = segreti_.open(shared::LeggiSetting(QStringLiteral("PasswordScripts"), conn));
            // One warning per run is enough, however many cards are sent.
            if (const QString avviso = avvisoInChiaro(script, password); !avviso.isEmpty() && osservatore_ && !avvisato) {
                osservatore_->log(avviso);
                avvisato = true;
            }
            const QString url
                = indirizzoFatturazione(script, password, valoreRiparazione(s.numOrdine, s.dataOrdine, s.descrizione, s.costo));
            const QString risposta = chiamaScript(QByteArrayLiteral("GET"), url, {}, http_);
            // Only the case is ignored: "ok " with a trailing space counts as a refusal.
            if (risposta.toLower() == QLatin1String("ok")) {
                conn.execute(
                    QStringLiteral("Update TApparecchi Set FatturaEseguita = True, DaFatturare = False Where ID = ?"), {s.id});
                ++fatturati;
            } else {
                const QString file
                    = shared::GetFileTemporaneo(QStringLiteral("Fixora_InvioOrdiniFattura"), QStringLiteral("txt"));
                scriviRisposta(file, s.numOrdine, risposta);
                // Listed only once written, so each path in the list was opened successfully.
                fileRisposte_ << file;
            }
        }
    } catch (const std::exception& e) {
        // riuscito_ is still false here, and the count covers the cards already marked.
        return QStringLiteral("Errore ") + errorDescription(e) + QStringLiteral(" ordini inviati: ") + QString::number(fatturati);
    }
    riuscito_ = true;
    return QStringLiteral("Ordini inviati in fatturazione: ") + QString::number(fatturati);
}

} // namespace fx::websync
