#pragma once
// What the job list window reads from the database besides the list itself: the code
// tables behind its filter lists, the names behind the tags of its lookup boxes, the
// statements of those lookups, the search opened for a set of filters and the row of one
// card read again. The window only moves these in and out of its controls.
#include "main/joblist/ElencoSchede.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace fx::db {
class Connection;
class Recordset;
} // namespace fx::db

namespace fx::joblist {

// The state list: "0 - TUTTI - TUTTI" first, then "ID - DescrBreve - StatoRiparazione"
// by ID (the search reads the state's ID back from the text).
QStringList vociStatiRiparazione(db::Connection& conn);

// (Codice, TipoApparecchio) by name and (Codice, Marca) by name, for ui::fillCodeList.
std::unique_ptr<db::Recordset> tabellaTipiApparecchio(db::Connection& conn);
std::unique_ptr<db::Recordset> tabellaMarche(db::Connection& conn);
inline const QString VoceTuttiITipi = QStringLiteral("0 - TUTTI");
inline const QString VoceMarcaNonSpecificata = QStringLiteral("Non specificato - 0");

// The lookups of the principal, the operator and the service centre (code, description).
QString lookupCommittenti();
QString lookupOperatori();
QString lookupCentriAssistenza();

// A principal chosen by its ID: its code (the box's tag) and its name.
struct CommittenteScelto {
    QString codice;
    QString nome;
};
std::optional<CommittenteScelto> committentePerId(db::Connection& conn, long long id);

// The names behind a tag: the principal's by code, the customer's, the service centre's
// and the operator's; empty when no row has it or its name is Null.
QString nomeCommittente(db::Connection& conn, long long codice);
QString nomeCliente(db::Connection& conn, long long id);
QString nomeCentroAssistenza(db::Connection& conn, long long id);
QString nomeOperatore(db::Connection& conn, long long codice);

// OperatoreSoloProprie of the settings.
bool operatoreSoloProprie(db::Connection& conn);

// The statement of a search: the operator's device types read afresh, the own-cards
// restriction a reset asked for read, and the filters composed at the current time. Throws ComError TypeMismatch as QueryElencoSchede does,
// before anything is read.
QueryElenco componiRicerca(
    db::Connection& conn, const FiltriElenco& filtri, ContestoElenco& chiCerca, const QString& strCampiElenco);
// Opens the search's rows, forward only, on the connection the search opened for them: rows
// other workstations wrote meanwhile are visible.
std::unique_ptr<db::Recordset> apriRicerca(db::Connection& conn, const QueryElenco& q);

// Stores the default filter unless the settings row holds that very text already, so a
// search repeated with the same filter writes nothing; true when it wrote.
bool SalvaFiltriDefaultSeCambiati(db::Connection& conn, const QString& testo);

// The list's row of one card, read again after the card was edited.
std::unique_ptr<db::Recordset> rigaScheda(db::Connection& conn, const QString& strSelectElenco, long long id);

} // namespace fx::joblist
