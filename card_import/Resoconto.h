#pragma once
// The report of an import in the status box: what became of each line of the file, told in
// the order of the file. A line's own notes (discarded, unreadable bytes, no values, a
// duplicate) are told even when the run fails, for the lines before the failing one; a
// card's notes (it went in without its principal or brand) only once the run has committed,
// since a card rolled back went nowhere.
#include "card_import/Importazione.h"

#include <QString>
#include <vector>

namespace fx::cardimport::importazione {

inline const QString Fonte = QStringLiteral("CaricaPratiche");
inline const QString FineRiga = QStringLiteral("\r\n");
inline const QString NessunaScheda = QStringLiteral(". Nessuna scheda importata.");

// The start of a text for the status and the messages: a line of megabytes stays one line.
QString inizio(const QString& testo, int massimo = MassimoTestoRiga);
// Names quoted and joined, control characters shown as such, the whole kept short.
QString elenco(const QStringList& nomi);

// A status line of the run, placed by the line of the file it speaks of.
struct Avviso {
    qsizetype riga;
    QString testo;
};

class Resoconto {
public:
    explicit Resoconto(const ScriviStato& stato) : stato_(stato) { }

    // Notes on lines of the file.
    void riga(Avviso avviso) { righe_.push_back(std::move(avviso)); }
    void righe(std::vector<Avviso> avvisi);

    // The run committed `inserite` cards, whose own notes are `noteSchede`.
    void concluso(std::vector<Avviso> noteSchede, int inserite);
    // The run failed at line `finoA` of the file (past the last for none): the notes of the
    // lines before it, no card's.
    void fallito(qsizetype finoA);
    void annullato();

private:
    void scrivi(qsizetype finoA, const QString& coda);

    const ScriviStato& stato_;
    std::vector<Avviso> righe_;
};

} // namespace fx::cardimport::importazione
