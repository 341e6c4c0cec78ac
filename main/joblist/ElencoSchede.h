#pragma once
// The job list without widgets: the list query composed from the filters, the grid's
// columns from TColonneElenco, the stored default filter, the settings of the list, the
// colour of a row, the date ranges of the cycle buttons and the print parameters line
// (the deletion of a card, which writes the command log, is EliminaScheda). The window
// frmSchede fills these from its controls.
#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"
#include "platform/types/TypedText.h"
#include "platform/types/Value.h"

#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::joblist {

// The filter controls as the window reads them: texts as typed, tags as kept.
struct FiltriElenco {
    QString dataIngressoDal, dataIngressoAl;
    QString numeroSeriale;
    QString numScheda;
    QString numOrdine;
    QString statoRip = QStringLiteral("0 - TUTTI - TUTTI"); // text of the selected item
    QString committenteTag = QStringLiteral("0");
    QString nomeCliente;
    QString clienteTag = QStringLiteral("0");
    bool clienteFullText = false;
    QString codBarre;
    bool riconsegnato = false;
    QString dataRiconsegnaDal, dataRiconsegnaAl;
    QString centroAssTag = QStringLiteral("0");
    bool escludiRiconsegnati = false;
    QString gruppo;
    bool nonLavorate = false;
    QString numGiorniNonLavorate = QStringLiteral("15");
    int fatturata = 0; // 0 "Tutto", 1 "Fatturata", 2 "Non Fatturata"
    bool rientri = false;
    QString numeroMesiRientri = QStringLiteral("6");
    bool attivaFiltroDataRip = false;
    QString dataRipDal, dataRipAl;
    QString modello;
    bool modelloFullText = false;
    QString telefonoCliente;
    long long marca = 0; // item data of the brand combo
    QString nomeOperatore;
    long long tipoApparecchio = 0; // item data of the device-type combo
};

// Who searches and what the window keeps between searches.
struct ContestoElenco {
    // The operator current at the search (UtenteAmministratore, NomeOperatoreCorrente): the
    // device types are his, though he identified after the last reset.
    bool amministratore = true;
    QString operatore;
    db::Statement soloProprie; // strFiltroSoloProprie
    // A reset for an operator who is not the administrator asks for soloProprie, for that
    // operator: the next search reads its setting on the connection it opens (componiRicerca),
    // not the reset on the one it finds, which may hold a session the server ended.
    std::optional<QString> leggiSoloProprie;
    long long idStatoRiparato = -1;
    std::vector<long long> tipiPermessi; // device types an operator who is not the administrator may see
    QDateTime adesso;
    // The engine the statement is for: the serial and name searches then go through its indexes
    // (the same rows in the same order); none: the conditions that need no index of their own.
    std::optional<db::Engine> motore;
    bool trigrammiNomi = false; // SQLite: the customers' names have their full-text table
    // SQLite, for the name typed: the full-text query over its trigrams that few names hold (see
    // interrogazioneTrigrammi) and whether every card has its number, so that the list can walk
    // the numbers of the customers' cards from the highest instead of sorting them all.
    QString nomeInterrogato, interrogazioneNomi;
    bool numeriCompleti = false;
};

// Whether the full-text table of the names finds every name the contains-search on this text
// finds: three characters at least, no wildcard, only letters whose case folding the table
// shares with the search.
bool ricercaPerTrigrammi(const QString& testo);

// The full-text query that finds at least the names holding the text (which passed
// ricercaPerTrigrammi): its trigrams that fewer than a few thousand names hold, all of them
// required, or the whole text as one phrase when every trigram is that common. The table reads
// every name of each trigram a query holds, so a trigram most names share would cost as much
// as the whole list of names; the names found are checked against the text afterwards.
QString interrogazioneTrigrammi(db::Connection& conn, const QString& testo);

// strFiltroSoloProprie for an operator who is not the administrator.
db::Statement filtroSoloProprie(bool soloProprie, const QString& operatore);

// Device types open to the operator: UtentiAut empty, or one of its ";"-separated names
// is the operator's name (whole name, same case).
bool tipoPermesso(const QString& utentiAut, const QString& operatore);
std::vector<long long> tipiPermessi(db::Connection& conn, const QString& operatore);

// How the list reads a whole number typed or kept in a tag (fx::tryWholeNumber): digits
// alone ("12,5", "1e3", "x" are none), at most 18 of them.
inline constexpr WholeNumberRule NumeroElenco{.minimum = -999'999'999'999'999'999, .maximum = 999'999'999'999'999'999};

struct QueryElenco {
    QString strSelectElenco; // select list and joins, without Where and Order By
    db::Statement where; // "Where True " and the pieces
    QString sql() const; // the whole statement, ordered by card number, highest first
    Params valori() const { return where.params; }
};

// The list query. Throws ComError TypeMismatch when a date box, the days or the months
// hold no valid value for a filter that applies.
class QueryElencoSchede {
public:
    QueryElencoSchede(const FiltriElenco& filtri, const ContestoElenco& contesto);

    // strCampiElenco: the select list built from TColonneElenco (it begins with a comma).
    QueryElenco componi(const QString& strCampiElenco) const;

    // The select clause and the joins; the SMS mark is a subquery, one row per card.
    static QString selectElenco(const QString& strCampiElenco);

    // The condition pieces by their numbers (1 to 22); an empty piece when the filter
    // does not apply.
    db::Statement pezzo(int numero) const;
    db::Statement pezzoRientri() const;

private:
    const FiltriElenco& f_;
    const ContestoElenco& c_;
};

// The grid's columns as TColonneElenco gives them.
struct ColonneElenco {
    QString strCampiElenco;
    QString strColonneNascoste;
    int ColSms = 1;
    int ColID = 2;
    int ColNumeroScheda = 3;
    int ColDataIngresso = 4;
    int ColDataRiparazione = 5;
    int ColStato = 6;
    int ColRiconsegnato = 7;
    int ColMarca = 8;
    int ColModello = 9;
    int ColSeriale = 10;
    int ColCommittente = 11;
    // The column numbers of strColonneNascoste.
    std::vector<int> nascoste() const;
};
ColonneElenco leggiColonneElenco(db::Connection& conn);

// The row of TImpostazioni as the list reads it; Null settings take the defaults of a
// new database.
struct ImpostazioniElenco {
    bool presente = false;
    bool escludiRiconsegnati = false;
    bool operatoreSoloProprie = false;
    Value filtriRicercaDefault;
    double dimFontElencoSchede = 8.25;
    long long evidEntrataGG1 = 999;
    long long evidEntrataGG2 = 999;
    std::uint32_t evidEntrataColor1 = 0x80FFFF;
    std::uint32_t evidEntrataColor2 = 0x8080FF;
};
ImpostazioniElenco leggiImpostazioni(db::Connection& conn);

// The ID of the state whose short text is "RIPARATO"; -1 when there is none.
long long idStatoRiparato(db::Connection& conn);

// The background of a card's row by its age; nullopt for the grid's own. The caller
// leaves out cards "RIPARATO" or returned.
bool colorazioneAttiva(const ImpostazioniElenco& imp);
std::optional<std::uint32_t> coloreEta(const QDate& ingresso, const QDate& oggi, const ImpostazioniElenco& imp);
inline constexpr std::uint32_t ColoreSms = 0xFF8080;

// The eight values of FiltriRicercaDefault.
struct FiltroDefault {
    QString dataIngressoDal, dataIngressoAl;
    QString numeroSeriale, numScheda;
    QString committenteTag = QStringLiteral("0");
    int indiceStato = 0;
    QString centroAssTag = QStringLiteral("0");
    int indiceTipo = 0;
};
// Joined by "$"; a "$" or "%" inside a value is written %24 or %25, so the eight
// positions always survive.
QString componiFiltroDefault(const FiltroDefault& f);
// nullopt unless the text holds at least eight values; tags that are not whole numbers
// read "0", positions that are not whole numbers 0.
std::optional<FiltroDefault> leggiFiltroDefault(const Value& testo);
// Stores the text in the settings row; false when there is no row.
bool SalvaFiltriDefault(db::Connection& conn, const QString& testo);

// The date-cycle buttons: step 1 today, 2 this month, 3 last month, 4 this year.
struct IntervalloDate {
    QDate dal, al;
};
IntervalloDate intervalloCiclo(int passo, const QDate& oggi);
// The step after the given one: 1, 2, 3, 4, 1, ...
int passoSuccessivo(int passo);

// Where the window opens, in pixels: centred across its screen and a tenth of the screen's
// height below its top (200 twips on a screen lower than 15000 twips), then moved into the
// screen's available area so that the title bar and the edges show; a window larger than
// the area keeps its top left corner in it. `finestra` is the size with the frame.
QPoint posizioneFinestra(const QRect& schermo, const QRect& disponibile, const QSize& finestra, double twipsPerPixelY);

// The print parameters line of "Stampa Lista".
QString titoloStampa(const QString& dal, const QString& al, const QString& committente, const QString& statoRip, bool primoStato,
    const QString& centroAss);

// The customer lookup's statement, narrowed by the typed name once it has passed through
// SqlSafe (no apostrophe left in it).
QString lookupClienti(const QString& nomeFiltrato);

} // namespace fx::joblist
