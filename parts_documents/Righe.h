#pragma once
// The lines of a document as the editor's grid holds them: one heading row and one fixed
// column, seven columns (code, description, quantity, net price, line net, VAT rate). This
// class keeps the cells' texts and applies the rule of each cell after an edit; the window
// copies them to and from its grid. A row is a line when its code cell is not empty and the
// code is one an article may have: a refused code is never counted nor saved.
#include "parts_documents/Documenti.h"

#include <QString>
#include <array>
#include <vector>

namespace fx {
class UtilFunctions;
}

namespace fx::documenti {

enum ColonnaRighe : int { ColCodice = 1, ColDescrizione = 2, ColQta = 3, ColPrezzo = 4, ColTotale = 5, ColIva = 6 };
inline constexpr int ColonneRighe = 7;
// Kept with each row, never shown: the job card's reference of its document's line.
enum ColonnaNascosta : int { ColRifDocNum = 7, ColRifDocData = 8 };
inline constexpr int RigheIniziali = 20;
inline constexpr int LunghezzaCodice = 30; // TPezziSchedario.Codice
inline const QString Inesistente = QStringLiteral("INESISTENTE");

struct LayoutColonna {
    const char* intestazione;
    double quota; // share of the grid's width
    bool aDestra;
    int lunghezzaMassima; // -1: not editable
};
const std::array<LayoutColonna, ColonneRighe>& layoutRighe();

// The three totals of the document, on the lines' net amounts and on each line's VAT
// rounded to the cent.
struct Totali {
    Currency imponibile;
    Currency iva;
    Currency totale;
};

class RigheDocumento {
public:
    RigheDocumento(UtilFunctions& util, int righe = RigheIniziali);

    // The stored lines in their order; the grid grows by 10 rows whenever a line would fall
    // within its last 3 rows.
    void carica(const std::vector<RigaCaricata>& righe);
    // After an edit of a cell: checks and completes it, moves the cursor on (or leaves it on
    // the cell), grows the grid and recomputes the totals. `acquisto`: new lines take the last purchase price, otherwise
    // list price 1.
    void dopoModifica(db::Connection& cn, int riga, int col, bool acquisto);
    // Puts the article of the ID on the first free row and fills it; false when it is gone.
    bool aggiungiArticolo(db::Connection& cn, long long idArticolo, bool acquisto);
    // Removes a row (not the heading row).
    void eliminaRiga(int riga);
    void calcolaTotali();
    // The row after the last row with a code (at least 1).
    int PrimaRigaLibera() const;

    bool eRiga(int riga) const;
    int righe() const { return int(griglia_.size()); }
    QString testo(int riga, int col) const;
    void setTesto(int riga, int col, const QString& testo);
    const Totali& totali() const { return totali_; }
    int rigaCorrente() const { return riga_; }
    int colCorrente() const { return col_; }

    // The lines as the save writes them, in grid order. A quantity past a Long (TRicambiMovim.Qta)
    // throws ComError Overflow naming the row, so nothing is written.
    std::vector<RigaDocumento> daSalvare() const;

private:
    using Riga = std::array<QString, ColonneRighe + 2>;
    void cresci(int righe);
    void vaiA(int riga, int col);

    UtilFunctions& util_;
    std::vector<Riga> griglia_;
    Totali totali_;
    int riga_ = 1;
    int col_ = 1;
};

// "#0.00" with the regional separator, as the total boxes show amounts.
QString importo(Currency c);

} // namespace fx::documenti
