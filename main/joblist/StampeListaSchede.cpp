/*
 * Turns a list of card IDs into a printable document: a device list grouped by principal or
 * service centre, or a list with the repair notes. Each composing method opens a fresh connection,
 * writes the IDs into a print table there, points a report at a query that starts from that table
 * and returns the finished pages. The menu commands wrap those methods, show the result in a
 * preview and turn exceptions into an error box and false. The table has to be filled before the
 * report runs, on the same connection.
 */
#include "main/joblist/StampeListaSchede.h"

#include "main/joblist/rptAnnotazioniSullaRiparazione.h"
#include "main/joblist/rptListaAppCommittente.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "shared/programma/Errori.h"

#include "platform/types/ComError.h"
#include "platform/types/TypedText.h"

#include <stdexcept>

namespace fx::joblist {

using fx::db::Connection;
using fx::report::Document;

namespace {

// Five brackets open here and four close. The text appended must therefore be a join ending in the
// fifth bracket, followed by a last join without one. The left joins start at the print table, so
// a listed card that is gone from TApparecchi still gives a row, with empty columns.
const QString FromSchedeElencate = QStringLiteral(
    "From (((((tmp_StampaSelCommittente Left Join TApparecchi ON tmp_StampaSelCommittente.ID_Scheda = TApparecchi.ID) "
    "Left Join TTipiApparecchi ON TApparecchi.Cod_TipoApparecchio = TTipiApparecchi.Codice) "
    "Left Join TMarche ON TApparecchi.Cod_Marca = TMarche.Codice) "
    "Left Join TStatoRip ON TApparecchi.ID_StatoRip = TStatoRip.ID) ");

// A grid cell of the card column as the 32-bit card ID.
qint32 IdScheda(const QString& cella)
{
    return fx::wholeNumber32(cella, QStringLiteral("Fixora"));
}

// The print's own connection, holding the print table; it goes once the pages are composed.
std::unique_ptr<Connection> ConnessioneStampa(const QString& strConn, const QStringList& idSchede)
{
    auto cn = Connection::open(strConn);
    StampeListaSchede::CreaTabellaSchedeElencate(*cn, idSchede);
    return cn;
}

} // namespace

StampeListaSchede::StampeListaSchede(ElencoDaStampare elenco) : elenco_(std::move(elenco)) { }

StampeListaSchede::~StampeListaSchede() = default;

void StampeListaSchede::CreaTabellaSchedeElencate(Connection& connessione, const QStringList& idSchede)
{
    // Makes the call repeatable on one connection. Only a failure of the drop is swallowed; one
    // from the statements below reaches the caller.
    try {
        connessione.execute(QStringLiteral("Drop Table tmp_StampaSelCommittente"));
    } catch (const fx::db::DbError&) {
        // Not there yet: the usual case on a fresh connection.
    }
    // The counter ID records the order of insertion, which the notes query sorts by. ID_Scheda has
    // no unique constraint, so a card listed twice gets two rows.
    connessione.execute(QStringLiteral("Create Table tmp_StampaSelCommittente (")
        + QStringLiteral("ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,") + QStringLiteral("ID_Scheda INTEGER)"));
    auto rs = connessione.openTable(QStringLiteral("tmp_StampaSelCommittente"));
    for (const QString& cella : idSchede) {
        // Converted before addNew(), so a bad cell throws with no half-filled row pending.
        const qint32 id = IdScheda(cella);
        rs->addNew();
        rs->setValue(QStringLiteral("ID_Scheda"), Value(id));
        rs->update();
    }
}

QString StampeListaSchede::SqlListaApparecchi(const QString& tipo)
{
    QString sql
        = QStringLiteral("Select NumeroScheda, DataIngresso, DataRiconsegna, TTipiApparecchi.TipoApparecchio, IsRiconsegnato, "
                         "DifettoSegnalato, ")
        + QStringLiteral("(TMarche.Marca + ' ' + Modello) as MarcaModello, SerialNumber, CostoAddebitato, "
                         "TStatoRip.DescrBreve as StatoRiparazione, ")
        + QStringLiteral("DescrizioneRiparazione,")
        + QStringLiteral("TCommittenti.Committente, TCentriAss.RagioneSociale as CentroAssistenza ") + FromSchedeElencate
        + QStringLiteral("Left Join TCommittenti ON TApparecchi.Cod_Committente = TCommittenti.Codice) ")
        + QStringLiteral("Left Join TCentriAss ON TApparecchi.ID_CentroAss = TCentriAss.ID ");
    // The grouping column sorts first, so the rows of one group arrive together. Any other kind
    // gets no Order By here; ComponiListaApparecchi refuses it beforehand.
    if (tipo == Committente)
        sql += QStringLiteral("Order By Committente, DataIngresso, DataRiconsegna");
    else if (tipo == CentroAssistenza)
        sql += QStringLiteral("Order By TCentriAss.RagioneSociale, DataIngresso, DataRiconsegna");
    return sql;
}

QString StampeListaSchede::SqlAnnotazioni()
{
    return QStringLiteral("Select NumeroScheda, DataIngresso, TClienti.NomeCognome as Cliente, TCommittenti.Committente, ")
        + QStringLiteral("(TMarche.Marca + ' ' + Modello) as MarcaModello, SerialNumber, SerialNumber2, "
                         "TStatoRip.DescrBreve as StatoRiparazione, ")
        + QStringLiteral("NoteSullaRiparazione ") + FromSchedeElencate
        + QStringLiteral("Left Join TClienti ON TApparecchi.ID_Cliente = TClienti.ID) ")
        + QStringLiteral("Left Join TCommittenti ON TApparecchi.Cod_Committente = TCommittenti.Codice ") +
        // The grid's order: the print table keeps it in its key.
        QStringLiteral("Order By tmp_StampaSelCommittente.ID");
}

QString StampeListaSchede::TitoloAnnotazioni(const QString& dal, const QString& al, int statoListIndex, const QString& statoText)
{
    QString titolo = QStringLiteral("Dal ") + dal + QStringLiteral(" al ") + al;
    if (statoListIndex == 0)
        return titolo + QStringLiteral(" - Stato Riparazione: Tutti");
    // "3 - RIPARATO - Riparato, pronto per il ritiro" splits into three pieces and piece 1,
    // "RIPARATO", is used. "6 - " gives an empty piece 1, and a text without the separator gives a
    // single piece, so both end in nothing after the colon.
    const QStringList pezzi = statoText.split(QStringLiteral(" - "));
    return titolo + QStringLiteral(" - Stato Riparazione: ") + (pezzi.size() > 1 ? pezzi[1] : QString());
}

Document StampeListaSchede::ComponiListaApparecchi(const QString& tipo)
{
    // Checked first, so an unknown kind opens no connection.
    if (tipo != Committente && tipo != CentroAssistenza)
        throw std::invalid_argument("tipo di lista sconosciuto");
    // Declared before the report and so destroyed after it: the report reads through this
    // connection until run() returns.
    auto cn = ConnessioneStampa(elenco_.strConn, elenco_.idSchede);
    rptListaAppCommittente report;
    if (cn->scalar(QStringLiteral("Select isStampaRiparatiConDifetto From TImpostazioni")).toBool())
        report.detail().height = rptListaAppCommittente::AltezzaDettaglioConDifetto;
    auto& titolo = report.control<fx::report::Label>(QStringLiteral("lblTitoloStampa"));
    auto& gruppo = report.control<fx::report::Field>(QStringLiteral("fldCommittente"));
    // The list by principal keeps the caption and document name the report class brings along; the
    // list by centre replaces both with its title.
    if (tipo == Committente) {
        report.group(0).column = QStringLiteral("Committente");
        gruppo.dataField = QStringLiteral("Committente");
        titolo.text = QStringLiteral("Elenco Apparecchiature per Committente");
    } else {
        report.group(0).column = QStringLiteral("CentroAssistenza");
        gruppo.dataField = QStringLiteral("CentroAssistenza");
        titolo.text = QStringLiteral("Elenco Apparecchiature per Centro di Assistenza");
        report.caption = titolo.text;
        report.documentName = titolo.text;
    }
    report.strTipoStampa = tipo;
    report.control<fx::report::Label>(QStringLiteral("lblParametri")).text = elenco_.strTitoloStampa;
    report.setDataSource(*cn, SqlListaApparecchi(tipo));
    return report.run();
}

Document StampeListaSchede::ComponiAnnotazioniSullaRiparazione()
{
    auto cn = ConnessioneStampa(elenco_.strConn, elenco_.idSchede);
    // Replaces the line received from the job list, which strTitoloStampa() then returns. It
    // happens after the table is filled, so a bad card cell leaves the old line in place.
    elenco_.strTitoloStampa = TitoloAnnotazioni(
        elenco_.txtDataIngressoDal, elenco_.txtDataIngressoAl, elenco_.cboStatoRipListIndex, elenco_.cboStatoRipText);
    rptAnnotazioniSullaRiparazione report;
    report.control<fx::report::Label>(QStringLiteral("lblParametri")).text = elenco_.strTitoloStampa;
    report.setDataSource(*cn, SqlAnnotazioni());
    return report.run();
}

bool StampeListaSchede::StampaListaApparecchi(const QString& tipo, QWidget* parent)
{
    try {
        // The document is composed as an argument, so a failure there reaches the catch before
        // showPreview is entered. True means that the preview was shown, whatever was done in it.
        fx::report::showPreview(ComponiListaApparecchi(tipo), parent);
        return true;
    } catch (const std::exception& e) {
        fx::frame::MostraErrore(e);
        return false;
    }
}

bool StampeListaSchede::StampaAnnotazioniSullaRiparazione(QWidget* parent)
{
    try {
        fx::report::showPreview(ComponiAnnotazioniSullaRiparazione(), parent);
        return true;
    } catch (const std::exception& e) {
        fx::frame::MostraErrore(e);
        return false;
    }
}

} // namespace fx::joblist
