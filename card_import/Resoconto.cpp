/*
 * Gathers the notes of a run and hands them to the status callback as one text, sorted by file
 * line. Notes can be added in any order until the run ends, since sorting waits for the final
 * write, which also empties the list. A cancelled run sends its own message instead.
 */
#include "card_import/Resoconto.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace fx::cardimport::importazione {

QString inizio(const QString& testo, int massimo)
{
    if (testo.size() <= massimo)
        return testo;
    // The suffix comes on top of the limit: 70 characters cut at 60 give those 60 and "… (70
    // caratteri)".
    return testo.left(massimo) + QStringLiteral("… (%1 caratteri)").arg(testo.size());
}

QString elenco(const QStringList& nomi)
{
    QStringList citati;
    for (QString n : nomi) {
        // A file in another encoding gives headings full of control characters.
        for (QChar& c : n)
            if (c.unicode() < 0x20)
                c = QChar(0xFFFD);
        citati << u'"' + inizio(n, 50) + u'"';
    }
    return inizio(citati.join(QStringLiteral(", ")), 400);
}

void Resoconto::righe(std::vector<Avviso> avvisi)
{
    righe_.insert(righe_.end(), std::make_move_iterator(avvisi.begin()), std::make_move_iterator(avvisi.end()));
}

void Resoconto::concluso(std::vector<Avviso> noteSchede, int inserite)
{
    righe(std::move(noteSchede));
    // The highest possible line number as the bound lets every gathered note through, with the
    // total after them.
    scrivi(
        std::numeric_limits<qsizetype>::max(), QStringLiteral("Totale righe importate: ") + QString::number(inserite) + FineRiga);
}

void Resoconto::fallito(qsizetype finoA)
{
    scrivi(finoA, QString());
}

void Resoconto::annullato()
{
    stato_(QStringLiteral("Importazione annullata: nessuna scheda importata.") + FineRiga);
}

void Resoconto::scrivi(qsizetype finoA, const QString& coda)
{
    // Stable, so notes on the same line keep the order they were added in.
    std::stable_sort(righe_.begin(), righe_.end(), [](const Avviso& a, const Avviso& b) { return a.riga < b.riga; });
    QString testo;
    for (const Avviso& a : righe_)
        if (a.riga < finoA)
            testo += a.testo;
    testo += coda;
    righe_.clear();
    if (!testo.isEmpty())
        stato_(testo);
}

} // namespace fx::cardimport::importazione
