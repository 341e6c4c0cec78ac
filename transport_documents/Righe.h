#pragma once
// The lines of a transport document, without widgets: a line fills itself from the job
// card typed by number or serial, description rows follow it, rows are marked, and the
// packages are counted. The editor's grid mirrors RigheDocumento row for row.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::bolle {

// The most a line's description holds.
inline constexpr int LunghezzaDescrizione = 100;

// What a line takes of a job card (Null columns as empty texts).
struct DatiScheda {
    long long id = 0;
    QString numeroScheda;
    QString modello;
    QString serialNumber;
    QString serialNumber2;
    QString rifDocRic;
    QString marca;
    QString tipoApparecchio;
    QString descrizioneRiparazione;
    QString difettoSegnalato;
};

struct OpzioniRiga {
    bool riconsegnaRicambi = false; // "DDT per Riconsegna Ricambi"
    bool tipoApparecchiatura = false; // "Inserisci anche tipo apparecchiatura"
};

// A line filled from a card: its cells and the rows of description that follow it.
struct RigaCompilata {
    QString numScheda;
    QString matricola;
    QString descrizione; // the line's own description
    QString seguito; // the rest of a long description, on a row of its own; empty for none
    QString qta;
    // The texts the editor keeps for the description rows that may follow; not taken in
    // the spare-parts mode of a line typed by number.
    bool ricorda = true;
    QString descrRiparazione;
    QString difettoSegnalato;
};

// A line typed by card number: the description is cut at 100 characters and the rest goes
// to the row after it. `ricambi` are the card's article codes joined by ", ", `rifEntrata`
// the principal's incoming reference.
RigaCompilata compilaDaNumero(const DatiScheda& s, const QString& ricambi, const QString& rifEntrata, const OpzioniRiga& opzioni);
// A line typed by serial: the typed serial stays, the description goes whole into the line
// (the save keeps 100 characters of it), the spare-parts mode does not apply.
RigaCompilata compilaDaSeriale(
    const DatiScheda& s, const QString& serialeDigitato, const QString& rifEntrata, const OpzioniRiga& opzioni);
// The repair description as rows of 100 characters: length / 100 + 1 rows, so a text of
// exactly 100 characters leaves an empty last row (not a line).
QStringList righeRiparazione(const QString& descrizione);

// The job card of a number (a text that is not a whole number finds none), or of a serial
// (SerialNumber only; the highest card number wins).
std::optional<DatiScheda> schedaPerNumero(db::Connection& cn, const QString& numero);
std::optional<DatiScheda> schedaPerSeriale(db::Connection& cn, const QString& seriale);
// The article codes of the card's unload document, joined by ", ".
QString elencoRicambiScheda(db::Connection& cn, long long idScheda);
// For an outgoing document to a principal: "rif. Num del DD/MM/YYYY" of the document the
// principal delivered the card with, "RIF DDT ELIMINATO" when that one is gone, otherwise
// the reference typed on the card. Empty in every other case.
QString riferimentoDDTEntrata(db::Connection& cn, const QString& numero, bool committenteScelto, const QString& direzione);
// Whether the card stands on another document of the same direction.
bool schedaSuAltroDocumento(db::Connection& cn, const QString& direzione, const QString& numScheda, long long idRecord);
// The cards still waiting to be sent to the centre (of any age), and those taken in after
// `dal` that the editor adds.
bool ciSonoSchedeInAttesa(db::Connection& cn, long long idCentroAss);
QStringList schedeInAttesa(db::Connection& cn, long long idCentroAss, const QDate& dal);

enum class Segno { Nessuno, Rosso, Giallo };

struct RigaGriglia {
    std::array<QString, 4> celle; // Num Scheda, Matricola, Descrizione, Q.tà
    Segno segno = Segno::Nessuno;
    const QString& numScheda() const { return celle[0]; }
    const QString& matricola() const { return celle[1]; }
    const QString& descrizione() const { return celle[2]; }
    const QString& qta() const { return celle[3]; }
};

// What the editor shows around the lines when a cell is edited.
struct ContestoRighe {
    QString direzione; // "U" or "E"
    long long idRecord = 0;
    bool centroScelto = false; // a service centre shown
    bool committenteScelto = false; // a principal shown
    bool descrRiparazioneInDDT = false; // the setting isInserisciDescrRiparazione
    bool inserisciRicambiUsati = false;
    OpzioniRiga opzioni;
};

class RigheDocumento {
public:
    std::vector<RigaGriglia> righe; // data rows; index 0 is the grid's row 1

    // After the operator changed cell (riga, colonna) (both from 0) from `prima`: fills
    // the line from the card, marks it, adds the description rows and recounts the
    // packages into `colli`. Nothing happens for an empty or unchanged cell.
    void dopoModifica(db::Connection& cn, int riga, int colonna, const QString& prima, const ContestoRighe& c, QString* colli);
    // Fills row `riga` from a card typed by number or serial (one of the two empty).
    void compila(db::Connection& cn, int riga, const QString& numero, const QString& seriale, const ContestoRighe& c);
    // Adds the waiting cards after the last row with a description, without marks,
    // description rows or a recount.
    void inserisciSchedeInAttesa(db::Connection& cn, long long idCentroAss, const QDate& oggi, const ContestoRighe& c);
    // The sum of the numeric quantities of the lines; any other quantity becomes "0".
    int contaColli();

private:
    void inserisci(int posizione, const QString& descrizione);

    QString descrRiparazione_;
    QString difettoSegnalato_;
    QString ricambiUsati_;
};

} // namespace fx::bolle
