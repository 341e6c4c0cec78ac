#include "main/joblist/RicercaElenco.h"

#include "main/joblist/DatiElenco.h"
#include "main/joblist/GrigliaElenco.h"
#include "main/joblist/StatoElenco.h"
#include "platform/db/Connection.h"
#include "platform/ui/Grid.h"

#include <QApplication>
#include <utility>

namespace fx::joblist {

RicercaElenco::RicercaElenco(QString strConn, GrigliaElenco& griglia, StatoElenco& stato)
    : strConn_(std::move(strConn)), griglia_(griglia), stato_(stato)
{
}

RicercaElenco::~RicercaElenco()
{
    lascia();
}

void RicercaElenco::EseguiRicerca(const FiltriElenco& filtri, const std::optional<QString>& filtroDaSalvare)
{
    if (inCorso_)
        return;
    inCorso_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool svuotaSeFallisce = false;
    try {
        riapriConnessione();
        const QueryElenco q = componiRicerca(*conn_, filtri, stato_.chiCerca, stato_.colonne.strCampiElenco);
        // Stored once the filters are known to be valid, before the rows are opened: on
        // PostgreSQL a statement run while the rows stream would read them all first.
        if (filtroDaSalvare)
            SalvaFiltriDefaultSeCambiati(*conn_, *filtroDaSalvare);
        stato_.strSelectElenco = q.strSelectElenco;
        // The fill replaces the rows whole; a search that fails from here leaves none.
        svuotaSeFallisce = true;
        griglia_.FG->setEnabled(false);
        griglia_.mostra(apriRicerca(*conn_, q));
    } catch (...) {
        griglia_.ricercaFallita(svuotaSeFallisce);
        QApplication::restoreOverrideCursor();
        inCorso_ = false;
        throw;
    }
    QApplication::restoreOverrideCursor();
    inCorso_ = false;
}

void RicercaElenco::riapriConnessione()
{
    griglia_.lasciaRighe();
    if (conn_)
        conn_->close();
    conn_ = db::Connection::open(strConn_);
}

db::Connection& RicercaElenco::connessione()
{
    if (!conn_ || !conn_->isOpen())
        riapriConnessione();
    return *conn_;
}

void RicercaElenco::chiudi()
{
    if (conn_)
        conn_->close();
}

void RicercaElenco::lascia()
{
    griglia_.lasciaRighe();
    conn_.reset();
}

QString RicercaElenco::stringaConnessione() const
{
    return conn_ ? conn_->connectionString() : strConn_;
}

} // namespace fx::joblist
