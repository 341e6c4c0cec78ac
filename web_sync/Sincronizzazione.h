#pragma once
// One update of the web synchronisation and what the window needs around it: the settings
// read when the window opens, the minute arithmetic of the timed run, the cut of the log,
// the steps in their order with their switches, the count of updates. Everything runs on
// the caller's thread; an update never overlaps another.
#include "web_sync/DatiSito.h"
#include "web_sync/FattureWeb.h"
#include "web_sync/GiacenzeWeb.h"
#include "web_sync/OrdiniWeb.h"
#include "web_sync/Osservatore.h"
#include "web_sync/SitoWeb.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::websync {

struct ImpostazioniWeb {
    QString indirizzoBase; // OnLineWebBaseAddress; empty: no snapshot step
    int intervalloMinuti = 0; // OnLineIntervalloMinuti
    int ultimiMesi = 0; // OnLineUltimiMesi
    bool listino = false; // UploadListinoRicambi
    bool giacenze = false; // PSWSAggiornaGiacenza, as it was at the window's load
};

// The first settings row and the stock switch.
ImpostazioniWeb leggiImpostazioniWeb(db::Connection& conn);

// A named setting that switches a step: on when its value is a non-zero number.
bool impostazioneAttiva(const QString& valore);

// Whole minutes from 2010-01-01 00:00 (local time) to the moment.
qint32 minutoDa2010(const QDateTime& momento);

// The log box's text before an update: above 32000 characters, its last 30000.
QString tagliaLog(const QString& testo);

// A whole number typed in a box (blanks around it allowed); nullopt otherwise.
std::optional<int> interoDaCasella(const QString& testo);

// What a step gives back: the text the log gets between its first line and " -- Fine -- ",
// and whether it did its work (a step whose request failed did not).
struct EsitoPasso {
    EsitoPasso(QString t, bool r = true) : testo(std::move(t)), riuscito(r) { }
    QString testo;
    bool riuscito;
};

// A step after the snapshot: it runs when its switch is on.
struct PassoFacoltativo {
    QString impostazione; // the named setting of TConfig that switches it
    bool lettaAllApertura; // the switch as read when the window opened, not at every update
    QString primaRiga; // the log's line before the step
    std::function<EsitoPasso(db::Connection&)> esegui;
};

class Sincronizzazione {
public:
    Sincronizzazione(QString strConn, QString cartellaBase, Osservatore& osservatore, net::OpzioniHttp http = {});
    ~Sincronizzazione();

    // The window's load: reads the settings on a connection then closed.
    const ImpostazioniWeb& carica();
    const ImpostazioniWeb& impostazioni() const { return impostazioni_; }

    void aggiungiPasso(PassoFacoltativo passo);
    // The web-shop steps in their order: orders, billing, stock. Their secrets open with
    // the installation's store.
    void aggiungiPassiNegozio();

    // One update with the months the window's box holds. A failure of a step is logged and
    // the update goes on with the next one; nothing escapes. Only an update whose steps all
    // did their work counts as done.
    void aggiorna(int mesi);
    bool inCorso() const { return inCorso_; }
    int aggiornamentiEseguiti() const { return aggiornamenti_; }
    // False when a step of the last update failed.
    bool ultimoRiuscito() const { return ultimoRiuscito_; }
    // Asked while an update runs: the current step ends, the others are left out.
    void fermaDopoIlPasso() { ferma_ = true; }

    SitoWeb& sito() { return sito_; }
    const DatiSito& datiSito() const { return dati_; }

private:
    db::Connection& connessione();
    void chiudiConnessione();
    template <class Corpo> void passo(const Corpo& corpo);

    QString strConn_;
    QString cartellaBase_;
    Osservatore& osservatore_;
    SitoWeb sito_;
    DatiSito dati_;
    OrdiniWeb ordini_;
    FattureWeb fatture_;
    GiacenzeWeb giacenze_;
    ImpostazioniWeb impostazioni_;
    std::vector<PassoFacoltativo> passi_;
    std::vector<bool> accesiAllApertura_;
    std::unique_ptr<db::Connection> conn_;
    bool inCorso_ = false;
    bool ferma_ = false;
    int aggiornamenti_ = 0;
    bool ultimoRiuscito_ = true;
    bool fallito_ = false;
};

} // namespace fx::websync
