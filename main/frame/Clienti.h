#pragma once
// Customers (TClienti): loading, the two duplicate checks, the save and the list's queries,
// without windows. frmCliente and frmClientiElenco wire their controls to these.
#include <QString>
#include <array>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::frame {

// Which customer windows: the main program's, or the job-card opener's, whose list filters by
// name only and whose record window checks no duplicates and stores what was typed.
enum class ProfiloClienti { Principale, Vista };

// The eleven columns the customer dialog edits, as texts (Null read as empty).
struct DatiCliente {
    QString NomeCognome;
    QString Indirizzo;
    QString Citta;
    QString Cap;
    QString Prov;
    QString TelFisso;
    QString NumeroTelefono;
    QString CodFis;
    QString PIVA;
    QString Email;
    QString Annotazioni;
};

// The most characters each box of the dialog accepts.
struct LunghezzeCliente {
    static constexpr int NomeCognome = 50, Indirizzo = 50, Citta = 50, Cap = 5, Prov = 20, TelFisso = 50, NumeroTelefono = 50,
                         CodFis = 16, PIVA = 11, Email = 50, Annotazioni = 250;
};

// The customer with that ID; nullopt when there is none.
std::optional<DatiCliente> CaricaDatiCliente(fx::db::Connection& cn, int idCliente);

// The name and the city as they are checked and stored: every apostrophe a backquote.
DatiCliente ApplicaRegolaApici(DatiCliente dati);

// Name (upper case) of another customer whose mobile number equals the one typed (not
// trimmed); nullopt when none or when the number is empty.
std::optional<QString> ClienteConStessoCellulare(fx::db::Connection& cn, const QString& cellulare, int idCliente);
// Mobile number of the first other customer whose name contains the trimmed name (ignoring
// case); nullopt when none or when the name is empty.
std::optional<QString> CellulareClienteSimile(fx::db::Connection& cn, const QString& nome, int idCliente);

QString MessaggioCellulareEsistente(const QString& nomeCliente);
QString DomandaNomeEsistente(const QString& cellulare);

// Writes the customer in one write transaction: a new row when idCliente is 0 (its key read
// back from the insert on this connection), else the row idCliente, which must still exist
// (DbError NoCurrentRecord otherwise). The main program stores the name trimmed in upper
// case and the mobile number trimmed, the opener both as typed; the rest as given. Returns
// the row's ID. DataOraUltimaModifica is left as it is.
int SalvaCliente(
    fx::db::Connection& cn, int idCliente, const DatiCliente& dati, ProfiloClienti profilo = ProfiloClienti::Principale);

// The list: the base query (kept for the one-row re-read) and the query with the filters,
// each a "contains" on its column after the quote filter; both must hold.
QString QueryBaseClienti();
struct FiltriClienti {
    QString nome;
    QString telefono;
};
QString QueryElencoClienti(const FiltriClienti& filtri);

// One row of the list as the grid takes it: a tab for the empty leading column, then ID,
// Nome, Indirizzo, Citta, Telefono separated by tabs. nullopt when the customer is gone.
std::optional<QString> RigaElencoCliente(fx::db::Connection& cn, int idCliente);

bool ClienteHaSchede(fx::db::Connection& cn, int idCliente);
// Deletes the customer in one write transaction unless a job card refers to it meanwhile;
// false when one does (nothing deleted).
bool EliminaCliente(fx::db::Connection& cn, int idCliente);

// Column widths of the list's data columns 1 to 5 for a grid this wide, in twips; the key
// (column 1) gets none, which hides it.
std::array<int, 5> LarghezzeColonneClienti(int larghezzaGriglia);

} // namespace fx::frame
