/*
 * Compares the stock of each article with the quantity stored in GiacenzaSync and posts the
 * differences to the web service as one list of "code,quantity;" entries. The stored quantities
 * are updated only after an answer that starts with "OK", so that column decides what the next run
 * sends. The object's first run overwrites the whole column before comparing, which makes every
 * article with a stock value count as changed. A refusal is reported in the returned text and in a
 * file, while a failed request leaves the method as an exception.
 */
#include "web_sync/GiacenzeWeb.h"

#include "parts_registry/Giacenza.h"
#include "platform/db/Connection.h"
#include "platform/os/CodePage.h"
#include "platform/types/Error.h"
#include "shared/Sistema.h"
#include "shared/modFixora.h"
#include "web_sync/ScriptNegozio.h"

#include <QFile>
#include <QSet>
#include <QTime>
#include <utility>
#include <vector>

namespace fx::websync {

GiacenzeWeb::GiacenzeWeb(net::OpzioniHttp http, os::SecretStore segreti, Osservatore* osservatore)
    : http_(std::move(http)), segreti_(std::move(segreti)), osservatore_(osservatore)
{
}

QString GiacenzeWeb::AggiornaGiacenzaPrestashop(db::Connection& conn)
{
    fileErrore_.clear();
    riuscito_ = false;
    if (!azzerato_) {
        conn.execute(QStringLiteral("Update TPezziSchedario Set GiacenzaSync = -9999"));
        azzerato_ = true;
    }
    // The articles whose stock differs from the quantity last accepted; one entry per code.
    std::vector<std::pair<QString, long long>> cambiate;
    QString dati;
    {
        const auto rs = conn.openRecordset(QStringLiteral("Select p.Codice, ") + registry::sqlGiacenza(QStringLiteral("p.Codice"))
            + QStringLiteral(" As Giacenza, p.GiacenzaSync From TPezziSchedario p Order By p.Codice, p.ID"));
        QSet<QString> visti;
        for (; !rs->eof(); rs->moveNext()) {
            const QString codice = rs->value(0).toString();
            // An article whose stock is missing, such as one with no movements, is left out rather
            // than sent as 0.
            if (rs->value(1).isMissing() || codice.isEmpty() || visti.contains(codice))
                continue;
            const long long giacenza = rs->value(1).toInt();
            if (rs->value(2).toInt() == giacenza)
                continue;
            // Recorded only when the code is sent: if its first row is up to date but a second one
            // is not, the second still gets it sent.
            visti.insert(codice);
            cambiate.emplace_back(codice, giacenza);
            // The service gets 0 for a negative stock, but cambiate keeps the real figure. Storing
            // 0 for a stock of -1 would make it differ again at each run.
            dati += codice + u',' + QString::number(std::max(0LL, giacenza)) + u';';
        }
    }
    // The shortest entry, such as "A,0;", has four characters, so this means that nothing changed.
    if (dati.size() <= 2) {
        riuscito_ = true;
        return QStringLiteral("Articoli da Aggiornare: 0");
    }

    const QString chiave = segreti_.open(shared::LeggiSetting(QStringLiteral("PSWSKey"), conn));
    const QByteArray corpo
        = (QStringLiteral("data=") + urlEncode(dati) + QStringLiteral("&key=") + urlEncode(chiave) + QStringLiteral("&app=")
            + urlEncode(QStringLiteral("Fixora")) + QStringLiteral("&fun=") + urlEncode(QStringLiteral("UpdateStockQty")))
              .toLatin1();
    const QString indirizzo = shared::LeggiSetting(QStringLiteral("PSWSAddress"), conn);
    if (const QString avviso = avvisoInChiaro(indirizzo, chiave); !avviso.isEmpty() && osservatore_)
        osservatore_->log(avviso);
    const QString risposta = chiamaScript(QByteArrayLiteral("POST"), indirizzo, corpo, http_, LimiteEsiti,
        QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    if (!risposta.startsWith(QLatin1String("OK"))) {
        fileErrore_ = shared::GetFileTemporaneo(QStringLiteral("Fixora_PSWS_UpdateStockQty"), QStringLiteral("txt"));
        QFile f(fileErrore_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(os::toWindows1252(risposta));
        return QStringLiteral("Error ") + risposta.left(20) + QStringLiteral(" ...");
    }
    riuscito_ = true;
    // One transaction for the whole list, because the service accepted it with a single answer.
    conn.writeTransaction([&] {
        for (const auto& [codice, giacenza] : cambiate)
            conn.execute(QStringLiteral("Update TPezziSchedario Set GiacenzaSync = ? Where Codice = ?"), {giacenza, codice});
    });
    // Drops the "OK " in front: "OK 3" leaves "3".
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" Articoli Aggiornati ") + risposta.mid(3);
}

} // namespace fx::websync
