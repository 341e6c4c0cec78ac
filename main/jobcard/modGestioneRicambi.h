#pragma once
// The spare-part lines of a job card. On screen they are the rows of the card's grid FG
// (one fixed row, one fixed column, nine columns); in the database they are the card's one
// unload document of the spare-parts store: a TPezziCarichi row with TipoMov -1 and
// ID_Scheda set, one TRicambiMovim row per line with EU -1. This class holds the grid's
// texts and applies the rules of each cell; the window copies them to and from its grid.
// Prices on screen include VAT; the database keeps the net price with four decimals and
// the rate, so a gross price reads back as it was typed.
#include "platform/db/Connection.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/types/Currency.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fx {
}

namespace fx::jobcard {

enum ColonnaRicambi : int {
    ColCodice = 1,
    ColDescrizione = 2,
    ColQta = 3,
    ColPrezzo = 4,
    ColIva = 5,
    ColTotale = 6,
    ColRifDoc = 7,
    ColRifData = 8,
};
inline constexpr int ColonneRicambi = 9;
// The grid as designed: the header and 49 line rows.
inline constexpr int RigheRicambi = 50;

// How each column is laid out: header, share of the grid's width, right alignment and the
// longest text the editor takes (0 = no limit of its own; -1 = not editable).
struct LayoutColonna {
    const char* intestazione;
    double quota;
    bool aDestra;
    int lunghezzaMassima;
};
const std::array<LayoutColonna, ColonneRicambi>& layoutRicambi();

// Every unload document takes its number from this counter, the card's own and those of
// the spare-parts documents program alike, under Connection::lockCounter.
inline constexpr const char* ContatoreScarichi = "TPezziCarichi.NumDoc.Scarico";
// The highest numeric NumDoc (Val) of the unload documents plus one, 1 when there is none: the
// one rule of both programs. Read from the index over that value (PostgreSQL: through the
// database's immutable copy of Val, when the start has made it; SQLite: Val in the engine's
// own functions), never by a scan. Header-only: the spare-parts documents' core uses it without
// the job card's libraries.
inline long long prossimoNumeroScarico(db::Connection& conn)
{
    const bool valIndicizzato = conn.engine() == db::Engine::PostgreSQL
        && conn.scalar(QStringLiteral("Select to_regprocedure('%1(text)') Is Not Null").arg(schema::FunzioneValIndicizzabile))
               .toBool();
    const QString val = conn.engine() == db::Engine::SQLite ? schema::ValIndicizzabileSqlite(QStringLiteral("NumDoc"))
        : valIndicizzato ? QString(schema::FunzioneValIndicizzabile + QStringLiteral("(NumDoc)"))
                         : QStringLiteral("Val(NumDoc)");
    const Value massimo
        = conn.scalar(QStringLiteral("Select Max(%1) as MaxNumDoc From TPezziCarichi Where TipoMov = -1").arg(val));
    return massimo.isMissing() ? 1 : static_cast<long long>(massimo.toDouble()) + 1;
}

// A line's quantity goes into TRicambiMovim.Qta, a Long: a typed number goes to the nearest
// whole number, halves to even.
inline constexpr WholeNumberRule QuantitaRiga = WholeNumberRule::within<qint32>(WholeNumberRule::Decimals::Rounded);

// The refusal of a quantity typed past that column, naming its row: the one message of the
// card's grid and the spare-parts documents, which refuse it as the cell is left and put
// back what the cell held. None for a text that fits, or is no number (the cell's own rule
// takes it). Header-only, as the number above.
inline std::optional<QString> quantitaRifiutata(int riga, const QString& testo)
{
    if (!italian::isNumber(testo) || tryWholeNumber(testo, QuantitaRiga))
        return std::nullopt;
    const QString mostra = QStringLiteral("#,##0");
    return QStringLiteral("La quantità della riga %1 (%2) è fuori dai limiti: al massimo %3, al minimo %4.")
        .arg(riga)
        .arg(testo.trimmed(), italian::format(double(QuantitaRiga.maximum), mostra),
            italian::format(double(QuantitaRiga.minimum), mostra));
}

// Inside a write transaction: locks the counter and gives the next number.
long long numeraScarico(db::Connection& conn);

// A line as the save writes it.
struct RigaRicambio {
    QString codice;
    long long qta = 0;
    Currency prezzoIvato;
    double aliquota = 0;
    QString rifDoc;
    QString rifData; // as typed in the grid; 2000-01-01 is stored when it is no date
};

// What the save receives from the window: the lines in grid order and the total. Nothing
// is written while `modificati` is clear.
struct RicambiScheda {
    bool modificati = false;
    std::vector<RigaRicambio> righe;
    Currency totale;
};

// The card's header values the document takes.
struct TestataScarico {
    QString dataRiparazione; // DD/MM/YYYY or anything else
    QString dataIngresso;
    QString descrizione; // the repair description
};

// Writes the card's unload document in the caller's write transaction: the card's first
// document by ID (numbered when the card has none), its header, and its lines rewritten
// whole. No lines: the card's documents go. Throws DbError, or ComError TypeMismatch when
// neither date is a date.
void SalvaRicambi(db::Connection& conn, long long idScheda, const RicambiScheda& ricambi, const TestataScarico& testata);

// The net unit price kept in the database for a gross price at the rate, to four decimals.
Currency prezzoNetto(Currency prezzoIvato, double aliquota);
// The gross price shown for a stored net price, to the cent.
Currency prezzoIvato(Currency netto, double aliquota);

class modGestioneRicambi {
public:
    // The answers the cell rules need from the operator.
    struct Domande {
        // "Il codice specificato è inesistente. Vuoi fare un inserimento veloce?": Yes.
        std::function<bool()> inserimentoVeloce;
        // "Inserire il codice" with the default; empty text when cancelled.
        std::function<QString(const QString&)> codiceNuovo;
        // "Data errata".
        std::function<void()> dataErrata;
    };

    modGestioneRicambi();
    modGestioneRicambi(const modGestioneRicambi&) = delete;
    modGestioneRicambi& operator=(const modGestioneRicambi&) = delete;

    // The grid as designed, empty, and the price list from its box.
    void InizializzaRicambi(const QString& listino);
    // The card's lines in the order of their ID, with the totals; for 0 the grid stays
    // empty. The grid grows to hold every line. Clears the changed flag.
    void CaricaRicambi(db::Connection& conn, long long idScheda);
    // The price list 1 to 5 from the box's text; anything else gives list 1.
    void ImpostaListino(const QString& testo);
    // Before an edit: the columns that cannot be edited, the longest text of the others.
    static void ControllaEditCella(int riga, int col, bool& annulla, int& lunghezzaMassima);
    // After an edit of a cell: checks and completes it, moves the cursor, grows the grid,
    // computes the totals.
    void ValidaCellaRicambi(db::Connection& conn, int riga, int col, const Domande& domande);
    // The article chosen in the lookup goes on the first free row and fills it. Gives the
    // article's description, empty when the ID is gone.
    QString CercaArticolo(db::Connection& conn, long long idArticolo, const Domande& domande);
    // Removes a line row; at least one free row stays.
    void EliminaRigaRicambi(int riga);
    void CalcolaTotaleRicambi();
    // The row after the last line (at least 1); equal to righe() when the last row is a line.
    int PrimaRigaLibera() const;

    int righe() const { return int(griglia_.size()); }
    QString testo(int riga, int col) const;
    void setTesto(int riga, int col, const QString& testo);
    // The text of the total box txtTotDoc.
    const QString& totale() const { return totale_; }
    int rigaCorrente() const { return riga_; }
    int colCorrente() const { return col_; }
    int listino() const { return intListinoPredefinito_; }

    // The lines and the total as the save writes them, with the changed flag.
    RicambiScheda daSalvare() const;

    // Set by every change to the lines; the window clears it at load and after a save.
    bool blnRicambiModificati = false;

private:
    using Riga = std::array<QString, ColonneRicambi>;
    void cresci(int riga);
    // Column 1: false when the code failed the check (the rest of the rules is skipped).
    bool validaCodice(db::Connection& conn, int riga, const Domande& domande);
    bool compilaDaArticolo(db::Connection& conn, int riga);

    std::vector<Riga> griglia_;
    QString totale_ = QStringLiteral("0");
    Currency totaleDoc_;
    int intListinoPredefinito_ = 1;
    int riga_ = 1;
    int col_ = 1;
};

} // namespace fx::jobcard
