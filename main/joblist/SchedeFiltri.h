#pragma once
// The job list's filter frame SSTabFiltri: its two tabs, the validating wrappers of the date
// and barcode boxes, the three code lists, the reset of the controls, the default filter put
// back and read out, the lookups that fill the principal, customer, operator and service-centre
// boxes, and the two date-cycle buttons.
#include "main/joblist/ElencoSchede.h"

#include <QTabWidget>
#include <functional>

namespace fx::db {
class Connection;
}
namespace fx::frame {
class clsEnhTextBox;
}

namespace fx::joblist {

class SchedeTabAggiuntivi;
class SchedeTabRicerca;

class SchedeFiltri : public QTabWidget {
    Q_OBJECT
public:
    // strConn: the program's connection string, for the lookups; connessione: the window's
    // connection, for what follows a lookup; invioCodBarre: Enter in the barcode box.
    SchedeFiltri(QWidget* finestra, const QString& strConn, std::function<db::Connection&()> connessione,
        std::function<void()> invioCodBarre);

    // The barcode box's wrapper (the first step of the window's loading).
    void creaWrapperCodBarre();
    void CaricaStatiRiparazione(db::Connection& conn);
    void CaricaTipiApparecchio(db::Connection& conn);
    void CaricaMarche(db::Connection& conn);
    // The controls of InizializzaFiltri: the wrappers bound, every filter at its reset value.
    void azzera();
    // The stored default filter put back, with the names behind its principal and centre.
    void ripristina(const FiltroDefault& f, db::Connection& conn);

    FiltriElenco filtri() const;
    FiltroDefault filtroDefault() const;

    void cmdSelezCommittente_Click();
    void cmdSelezCliente_Click();
    void cmdCercaOperatore_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdOggi_Click();
    void cmdOggi2_Click();

    SchedeTabRicerca* ricerca = nullptr;
    SchedeTabAggiuntivi* aggiuntivi = nullptr;

private:
    const QString& strConn_;
    std::function<db::Connection&()> connessione_;
    std::function<void()> invioCodBarre_;
    frame::clsEnhTextBox* txtFilterCodBarreW = nullptr;
    frame::clsEnhTextBox* txtDataIngressoDalW = nullptr;
    frame::clsEnhTextBox* txtDataIngressoAlW = nullptr;
    int passoOggi_ = 0;
    int passoOggi2_ = 0;
};

} // namespace fx::joblist
