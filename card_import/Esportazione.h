#pragma once
// The export of job cards to a workbook: worksheet "Lavorazioni", the saved mapping's
// headings followed by "Stato" and "Riconsegna", one row per card with codes turned into
// names. The workbook is written to a temporary file beside the target and renamed over it
// only once complete, so a failed or cancelled export keeps the old workbook.
#include "card_import/Importazione.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::cardimport {

// The worksheet writer the export fills: widths before the first cell, rows in order.
class FoglioDiLavoro {
public:
    virtual ~FoglioDiLavoro() = default;
    // Width in characters of the sheet's default font.
    virtual void larghezzaColonna(int colonna, double larghezza) = 0;
    virtual void scrivi(int riga, int colonna, const QString& testo) = 0;
    // Writes the workbook's file; throws fx::Error when it cannot.
    virtual void chiudi() = 0;
};
using ApriFoglio = std::function<std::unique_ptr<FoglioDiLavoro>(const QString& percorso, const QString& nomeFoglio)>;

inline const QString NomeFoglio = QStringLiteral("Lavorazioni");
inline const QString NomeFileProposto = QStringLiteral("Export_Lavorazioni.xlsx");
// Columns 0 to 15 take this width, in 1/256 of a character as workbooks store widths.
inline constexpr int ColonneConLarghezza = 16;
inline constexpr double LarghezzaColonna = 2000.0 / 256.0;

struct IntervalloSchede {
    long long dal = 0;
    long long al = 0;
};
// The card-number range of the two boxes: none unless both hold numbers. Throws fx::Error
// for a number that is not whole.
std::optional<IntervalloSchede> intervalloSchede(const QString& dal, const QString& al);

// A cell's text: every CR LF (and a lone line end) becomes one blank.
QString testoCella(const QString& valore);

// The most characters a workbook cell holds.
inline constexpr qsizetype MassimoCaratteriCella = 32767;

struct EsitoEsportazione {
    bool annullata = false;
    int schede = 0;
    // The numbers of the cards with a text cut to MassimoCaratteriCella, in their order.
    std::vector<long long> schedeTagliate;
};

// The closing message of an export: "Esportazione completata", and the cards whose texts
// were cut.
QString messaggioFine(const EsitoEsportazione& esito);

// Writes the cards of the range (every card without one), in card-number order, to
// `percorso`. Throws fx::Error; the file at `percorso` is then left as it was.
EsitoEsportazione esportaPratiche(db::Connection& cn, const std::optional<IntervalloSchede>& intervallo, const QString& percorso,
    const ApriFoglio& apri, const Avanzamento& avanzamento = {});

} // namespace fx::cardimport
