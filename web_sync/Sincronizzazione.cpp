/*
 * Runs one update of the web synchronisation as a chain of guarded steps. The settings are loaded
 * once and kept; an update then runs the site snapshot, if an address is set, and goes through the
 * optional steps in the order they were added. The database connection is opened on demand and
 * dropped after the load, after the snapshot, after a failed step and at the end of the update.
 * Steps have to be added before the load, because the switches read there are matched to them by
 * position.
 */
#include "web_sync/Sincronizzazione.h"

#include "platform/db/Connection.h"
#include "platform/types/Error.h"
#include "shared/modFixora.h"

#include <QDate>
#include <QTime>

namespace fx::websync {

ImpostazioniWeb leggiImpostazioniWeb(db::Connection& conn)
{
    ImpostazioniWeb i;
    const auto rs = conn.openRecordset(QStringLiteral("Select OnLineWebBaseAddress, OnLineIntervalloMinuti, OnLineUltimiMesi, "
                                                      "UploadListinoRicambi From TImpostazioni Order By ID"));
    // With no row the defaults stay: no address, zero minutes and months, no list upload.
    if (!rs->eof()) {
        i.indirizzoBase = rs->value(0).toString().trimmed();
        i.intervalloMinuti = int(rs->value(1).toInt());
        i.ultimiMesi = int(rs->value(2).toInt());
        i.listino = rs->value(3).toBool();
    }
    i.giacenze = impostazioneAttiva(shared::LeggiSetting(QStringLiteral("PSWSAggiornaGiacenza"), conn));
    return i;
}

bool impostazioneAttiva(const QString& valore)
{
    // Only the C locale's number format parses, so "0.5" is on while "0,5" counts as off, like an
    // empty value.
    bool numero = false;
    const double v = valore.trimmed().toDouble(&numero);
    return numero && v != 0;
}

qint32 minutoDa2010(const QDateTime& momento)
{
    const QDateTime inizio(QDate(2010, 1, 1), QTime(0, 0));
    const qint64 secondi = inizio.secsTo(momento);
    // C++ division truncates towards zero, so negative spans are rounded away from it: 30 seconds
    // before 2010 gives -((30 + 59) / 60) = -1, not 0.
    return qint32(secondi >= 0 ? secondi / 60 : -((-secondi + 59) / 60));
}

QString tagliaLog(const QString& testo)
{
    // Cutting below the threshold leaves room for 2000 more characters before the next cut.
    return testo.size() > 32000 ? testo.right(30000) : testo;
}

std::optional<int> interoDaCasella(const QString& testo)
{
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// dati_ is built on sito_ and so relies on sito_ being declared before it. The observer is kept by
// reference and must outlive this object.
Sincronizzazione::Sincronizzazione(QString strConn, QString cartellaBase, Osservatore& osservatore, net::OpzioniHttp http)
    : strConn_(std::move(strConn)),
      cartellaBase_(std::move(cartellaBase)),
      osservatore_(osservatore),
      sito_(http),
      dati_(sito_, osservatore_),
      ordini_(http, os::SecretStore::forInstallation(), osservatore_),
      fatture_(http, os::SecretStore::forInstallation(), &osservatore_),
      giacenze_(http, os::SecretStore::forInstallation(), &osservatore_)
{
}

void Sincronizzazione::aggiungiPassiNegozio()
{
    aggiungiPasso(
        {QStringLiteral("SincroOrdiniWeb"), false, QStringLiteral("Inizio download ordini"), [this](db::Connection& cn) {
             // The import gets its own statement because the order in which arguments are
             // evaluated is not fixed, and riuscito() has to be asked after it.
             QString testo = ordini_.ImportaOrdiniWeb(cn);
             return EsitoPasso(std::move(testo), ordini_.riuscito());
         }});
    aggiungiPasso({QStringLiteral("SincroInvioFatture"), false, QStringLiteral("Inizio invio ordini da fatturare"),
        [this](db::Connection& cn) {
            QString testo = fatture_.InviaOrdiniDaFatturare(cn);
            return EsitoPasso(std::move(testo), fatture_.riuscito());
        }});
    aggiungiPasso({QStringLiteral("PSWSAggiornaGiacenza"), true, QStringLiteral("Esecuzione Web Service Prestashop ..."),
        [this](db::Connection& cn) {
            QString testo = giacenze_.AggiornaGiacenzaPrestashop(cn);
            return EsitoPasso(std::move(testo), giacenze_.riuscito());
        }});
}

Sincronizzazione::~Sincronizzazione() = default;

db::Connection& Sincronizzazione::connessione()
{
    if (!conn_ || !conn_->isOpen())
        conn_ = db::Connection::open(strConn_);
    return *conn_;
}

void Sincronizzazione::chiudiConnessione()
{
    if (conn_)
        conn_->close();
    conn_.reset();
}

const ImpostazioniWeb& Sincronizzazione::carica()
{
    impostazioni_ = leggiImpostazioniWeb(connessione());
    accesiAllApertura_.clear();
    // One entry per step, at the same index as in passi_; clearing first lets the load be
    // repeated.
    for (const PassoFacoltativo& p : passi_)
        accesiAllApertura_.push_back(impostazioneAttiva(shared::LeggiSetting(p.impostazione, connessione())));
    chiudiConnessione();
    return impostazioni_;
}

void Sincronizzazione::aggiungiPasso(PassoFacoltativo passo)
{
    passi_.push_back(std::move(passo));
}

template <class Corpo> void Sincronizzazione::passo(const Corpo& corpo)
{
    // A stop takes effect only here, between steps, and does not mark the update as failed.
    if (ferma_)
        return;
    try {
        corpo();
    } catch (const std::exception& e) {
        fallito_ = true;
        osservatore_.log(QStringLiteral("Errore: ") + errorDescription(e));
        // A connection left in a failed state is opened again by the next step.
        chiudiConnessione();
    }
}

void Sincronizzazione::aggiorna(int mesi)
{
    // A step can call back into this method; returning before the flags are reset keeps the
    // running update's stop request and failure mark.
    if (inCorso_)
        return;
    inCorso_ = true;
    ferma_ = false;
    fallito_ = false;
    if (!impostazioni_.indirizzoBase.isEmpty())
        passo([&] {
            OpzioniDati o;
            o.indirizzoBase = impostazioni_.indirizzoBase;
            o.cartellaBase = cartellaBase_;
            o.mesi = mesi;
            o.listino = impostazioni_.listino;
            if (!dati_.AggiornaDatiSito(connessione(), o))
                fallito_ = true;
            chiudiConnessione();
        });
    for (std::size_t i = 0; i < passi_.size(); ++i) {
        const PassoFacoltativo& p = passi_[i];
        passo([&] {
            // A load-time step added after carica() has no recorded switch and counts as off.
            const bool acceso = p.lettaAllApertura ? (i < accesiAllApertura_.size() && accesiAllApertura_[i])
                                                   : impostazioneAttiva(shared::LeggiSetting(p.impostazione, connessione()));
            if (!acceso)
                return;
            osservatore_.log(p.primaRiga);
            osservatore_.lasciaScorrere();
            const EsitoPasso esito = p.esegui(connessione());
            if (!esito.riuscito)
                fallito_ = true;
            osservatore_.log(esito.testo);
            osservatore_.log(QStringLiteral(" -- Fine -- "));
        });
    }
    chiudiConnessione();
    ultimoRiuscito_ = !fallito_;
    if (ultimoRiuscito_)
        ++aggiornamenti_;
    inCorso_ = false;
}

} // namespace fx::websync
