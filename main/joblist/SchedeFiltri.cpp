/*
 * Runs the filter panel of the job list: it builds the two tabs, fills their code lists, resets
 * and restores the controls, and hands their contents back as one FiltriElenco. The controls
 * themselves hold the filter state, with the codes of principal, customer and service centre kept
 * in the boxes' tags beside the visible names. The barcode wrapper has to exist before azzera to
 * be bound there, and the code lists have to be loaded before ripristina, because loading puts
 * each list back on its first item. Lookups open on strConn_, then read the chosen name through
 * connessione_.
 */
#include "main/joblist/SchedeFiltri.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/joblist/DatiElenco.h"
#include "main/joblist/SchedeTabAggiuntivi.h"
#include "main/joblist/SchedeTabRicerca.h"
#include "platform/db/Recordset.h"
#include "platform/types/SqlText.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace fx::joblist {

namespace {

// Gives 5 March 2024 as "05/03/2024", the form SchedeTabRicerca::azzera also writes; an invalid
// date gives an empty string.
QString formatoData(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// strConn_ is a reference, so the caller's string must outlive this widget. connessione_ is a
// function rather than a connection: it is called at each use, once a lookup has returned a
// number.
SchedeFiltri::SchedeFiltri(
    QWidget* finestra, const QString& strConn, std::function<db::Connection&()> connessione, std::function<void()> invioCodBarre)
    : QTabWidget(finestra), strConn_(strConn), connessione_(std::move(connessione)), invioCodBarre_(std::move(invioCodBarre))
{
    setObjectName(QStringLiteral("SSTabFiltri"));
    // The filters take the height they need; the list takes the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ricerca = new SchedeTabRicerca(this);
    addTab(ricerca, QStringLiteral("FILTRI per Ricerca Schede"));
    aggiuntivi = new SchedeTabAggiuntivi(this);
    addTab(aggiuntivi, QStringLiteral("*** FILTRI AGGIUNTIVI ***"));

    connect(ricerca->cmdSelezCommittente, &QPushButton::clicked, this, &SchedeFiltri::cmdSelezCommittente_Click);
    connect(ricerca->cmdSelezCliente, &QPushButton::clicked, this, &SchedeFiltri::cmdSelezCliente_Click);
    connect(aggiuntivi->cmdCercaOperatore, &QPushButton::clicked, this, &SchedeFiltri::cmdCercaOperatore_Click);
    connect(ricerca->cmdCercaCentroAssistenza, &QPushButton::clicked, this, &SchedeFiltri::cmdCercaCentroAssistenza_Click);
    connect(ricerca->cmdOggi, &QPushButton::clicked, this, &SchedeFiltri::cmdOggi_Click);
    connect(ricerca->cmdOggi2, &QPushButton::clicked, this, &SchedeFiltri::cmdOggi2_Click);
}

// Leaves the wrapper without a text box; azzera binds it, and skips the whole barcode step if this
// has not been called.
void SchedeFiltri::creaWrapperCodBarre()
{
    txtFilterCodBarreW = new frame::clsEnhTextBox(this);
}

void SchedeFiltri::CaricaStatiRiparazione(db::Connection& conn)
{
    // Emptied first, so that a reload does not list the states twice.
    ricerca->cboStatoRip->clear();
    ricerca->cboStatoRip->addItems(vociStatiRiparazione(conn));
    ricerca->cboStatoRip->setCurrentIndex(0);
}

void SchedeFiltri::CaricaTipiApparecchio(db::Connection& conn)
{
    // SchedeTabAggiuntivi::leggi reads the selected item's data as the type code, so this list is
    // filled with codes and not with plain texts as the states are.
    ui::fillCodeList(aggiuntivi->cboTipoApparecchio, *tabellaTipiApparecchio(conn), VoceTuttiITipi, 0);
    aggiuntivi->cboTipoApparecchio->setCurrentIndex(0);
}

void SchedeFiltri::CaricaMarche(db::Connection& conn)
{
    ui::fillCodeList(aggiuntivi->cboMarca, *tabellaMarche(conn), VoceMarcaNonSpecificata, 0);
    aggiuntivi->cboMarca->setCurrentIndex(0);
}

void SchedeFiltri::azzera()
{
    // The date wrappers are created on the first reset and reused by the later ones.
    if (!txtDataIngressoDalW) {
        txtDataIngressoDalW = new frame::clsEnhTextBox(this);
        txtDataIngressoAlW = new frame::clsEnhTextBox(this);
    }
    txtDataIngressoDalW->SetProp(ricerca->txtDataIngressoDal, QStringLiteral("Data"), true, true);
    txtDataIngressoAlW->SetProp(ricerca->txtDataIngressoAl, QStringLiteral("Data"), true, true);
    // True only until the wrapper holds this box, so later resets do not add a second Enter
    // handler that would call invioCodBarre_ twice.
    if (txtFilterCodBarreW && txtFilterCodBarreW->ctl() != ricerca->txtFilterCodBarre) {
        txtFilterCodBarreW->SetProp(ricerca->txtFilterCodBarre, QString(), false, true);
        // Installed after the wrapper, so the list takes Enter before the wrapper turns it into a Tab.
        ui::onKeyDown(ricerca->txtFilterCodBarre, [this](int& key, int) {
            if (key == ui::vbKeyReturn) {
                // The key is passed by reference; setting it to 0 uses up the Enter, so nothing
                // after this handler acts on it.
                key = 0;
                invioCodBarre_();
            }
        });
    }
    // The search tab goes first: the second tab takes its repair dates from the entry dates just
    // written.
    ricerca->azzera(QDate::currentDate());
    aggiuntivi->azzera(ricerca->txtDataIngressoDal->text(), ricerca->txtDataIngressoAl->text());
}

// Expects azzera to have run: filters that are not part of the default are left alone here, and a
// tag of "0" leaves the box's text as it stands instead of clearing it.
void SchedeFiltri::ripristina(const FiltroDefault& f, db::Connection& conn)
{
    ricerca->txtDataIngressoDal->setText(f.dataIngressoDal);
    ricerca->txtDataIngressoAl->setText(f.dataIngressoAl);
    ricerca->txtNumeroSeriale->setText(f.numeroSeriale);
    ricerca->txtNumScheda->setText(f.numScheda);
    ui::setTag(ricerca->txtCommittente, f.committenteTag);
    // A position past the end of a list (items deleted since) falls back to the first item.
    ricerca->cboStatoRip->setCurrentIndex(
        f.indiceStato >= 0 && f.indiceStato < ricerca->cboStatoRip->count() ? f.indiceStato : 0);
    ui::setTag(ricerca->txtID_CentroAss, f.centroAssTag);
    // Same bounds as the state above: in a list of 5 items the last valid position is 4, so a
    // stored 5 or a negative value selects item 0.
    aggiuntivi->cboTipoApparecchio->setCurrentIndex(
        f.indiceTipo >= 0 && f.indiceTipo < aggiuntivi->cboTipoApparecchio->count() ? f.indiceTipo : 0);
    // The default holds only the code, so the name is read again from the database, using the tag
    // set above.
    if (ui::tag(ricerca->txtCommittente) != QLatin1String("0"))
        ricerca->txtCommittente->setText(nomeCommittente(conn, ui::tag(ricerca->txtCommittente).toLongLong()));
    if (ui::tag(ricerca->txtID_CentroAss) != QLatin1String("0"))
        ricerca->txtID_CentroAss->setText(nomeCentroAssistenza(conn, ui::tag(ricerca->txtID_CentroAss).toLongLong()));
}

// Each tab writes its own fields of f and none of the other's, so the order of the two calls does
// not matter.
FiltriElenco SchedeFiltri::filtri() const
{
    FiltriElenco f;
    ricerca->leggi(f);
    aggiuntivi->leggi(f);
    return f;
}

// The two lists are kept as positions, not codes: a stored 3 means whatever item stands fourth
// when ripristina runs.
FiltroDefault SchedeFiltri::filtroDefault() const
{
    FiltroDefault f;
    f.dataIngressoDal = ricerca->txtDataIngressoDal->text();
    f.dataIngressoAl = ricerca->txtDataIngressoAl->text();
    f.numeroSeriale = ricerca->txtNumeroSeriale->text();
    f.numScheda = ricerca->txtNumScheda->text();
    f.committenteTag = ui::tag(ricerca->txtCommittente);
    // currentIndex is -1 when nothing is selected; it is stored as 0, the first item.
    f.indiceStato = std::max(0, ricerca->cboStatoRip->currentIndex());
    f.centroAssTag = ui::tag(ricerca->txtID_CentroAss);
    f.indiceTipo = std::max(0, aggiuntivi->cboTipoApparecchio->currentIndex());
    return f;
}

void SchedeFiltri::cmdSelezCommittente_Click()
{
    frame::Intercetta([&] {
        const QString codice = fx::lookup::scegliCodice(strConn_, lookupCommittenti(), QStringLiteral("Elenco Committenti"));
        // Cleared before the answer is examined, so a lookup that returns no number leaves the box
        // empty with tag "0".
        ricerca->txtCommittente->clear();
        ui::setTag(ricerca->txtCommittente, QStringLiteral("0"));
        // Code and name are set together, and only if the number also finds a principal; otherwise
        // the cleared state stays.
        if (const auto id = tryWholeNumber(codice, NumeroElenco))
            if (const auto scelto = committentePerId(connessione_(), *id)) {
                ui::setTag(ricerca->txtCommittente, scelto->codice);
                ricerca->txtCommittente->setText(scelto->nome);
            }
    });
}

void SchedeFiltri::cmdSelezCliente_Click()
{
    frame::Intercetta([&] {
        // The typed name goes into the customer lookup as its filter, so it is quoted first; an
        // empty name is passed as it is.
        if (!ricerca->txtNomeCliente->text().isEmpty())
            ricerca->txtNomeCliente->setText(sqltext::quoteFilter(ricerca->txtNomeCliente->text()));
        const QString codice = fx::lookup::scegliCodice(
            strConn_, lookupClienti(ricerca->txtNomeCliente->text()), QStringLiteral("Elenco Clienti"));
        ricerca->txtNomeCliente->clear();
        ui::setTag(ricerca->txtNomeCliente, QStringLiteral("0"));
        if (const auto id = tryWholeNumber(codice, NumeroElenco)) {
            ui::setTag(ricerca->txtNomeCliente, QString::number(*id));
            ricerca->txtNomeCliente->setText(nomeCliente(connessione_(), *id));
        }
    });
}

void SchedeFiltri::cmdCercaOperatore_Click()
{
    frame::Intercetta([&] {
        const QString codice = fx::lookup::scegliCodice(strConn_, lookupOperatori(), QStringLiteral("Elenco Operatori"));
        aggiuntivi->txtNomeOperatore->clear();
        // The operator is kept by name alone: there is no tag to set, and leggi reads the box's
        // text.
        if (const auto id = tryWholeNumber(codice, NumeroElenco))
            aggiuntivi->txtNomeOperatore->setText(nomeOperatore(connessione_(), *id));
    });
}

void SchedeFiltri::cmdCercaCentroAssistenza_Click()
{
    frame::Intercetta([&] {
        const QString codice
            = fx::lookup::scegliCodice(strConn_, lookupCentriAssistenza(), QStringLiteral("Elenco PuntiRiparazione"));
        // Tested before the box is touched, so without a number the centre chosen earlier stays,
        // unlike the principal and customer lookups, which clear first.
        const auto id = tryWholeNumber(codice, NumeroElenco);
        if (!id)
            return;
        ui::setTag(ricerca->txtID_CentroAss, QString::number(*id));
        ricerca->txtID_CentroAss->setText(nomeCentroAssistenza(connessione_(), *id));
    });
}

void SchedeFiltri::cmdOggi_Click()
{
    // The step moves on before it is used, so the first click shows the range of the step after 0.
    // azzera does not put the counter back.
    passoOggi_ = passoSuccessivo(passoOggi_);
    const IntervalloDate i = intervalloCiclo(passoOggi_, QDate::currentDate());
    ricerca->txtDataIngressoDal->setText(formatoData(i.dal));
    ricerca->txtDataIngressoAl->setText(formatoData(i.al));
}

void SchedeFiltri::cmdOggi2_Click()
{
    // Counts apart from passoOggi_: clicks on the entry-date button do not move the return-date
    // cycle.
    passoOggi2_ = passoSuccessivo(passoOggi2_);
    const IntervalloDate i = intervalloCiclo(passoOggi2_, QDate::currentDate());
    ricerca->txtDataRiconsegnaDal->setText(formatoData(i.dal));
    ricerca->txtDataRiconsegnaAl->setText(formatoData(i.al));
}

} // namespace fx::joblist
