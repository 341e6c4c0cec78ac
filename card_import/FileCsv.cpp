/*
 * Reads a CSV file into lines of text, choosing between UTF-8 and Windows-1252 from the bytes
 * themselves. analizza counts good sequences and bad bytes, decodificaCsvConAvvisi picks the
 * encoding from those counts, and righeCsv splits the decoded text. leggiFileCsv chains these
 * steps and turns an unreadable or empty file into an error. analizza and righeCsv must recognise
 * the same line ends, or the reported line numbers would not match the lines.
 */
#include "card_import/FileCsv.h"

#include "platform/os/CodePage.h"
#include "platform/types/Error.h"

#include <QFile>
#include <QStringDecoder>

namespace fx::cardimport {

namespace {

constexpr int FileNonTrovato = 53;
constexpr int OltreFineFile = 62;

bool continuazione(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `i`, 0 when the byte starts none.
int sequenzaUtf8(QByteArrayView b, qsizetype i)
{
    const auto c = static_cast<unsigned char>(b[i]);
    int n = 0;
    // The second byte's range narrows for some lead bytes: after E0 and F0 it excludes overlong
    // forms, after ED surrogates, and after F4 values beyond U+10FFFF.
    unsigned char min = 0x80;
    unsigned char max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            min = 0xA0;
        else if (c == 0xED)
            max = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            min = 0x90;
        else if (c == 0xF4)
            max = 0x8F;
    } else
        return 0;
    // A sequence cut off by the end of the data counts as bad.
    if (i + n > b.size())
        return 0;
    const auto seconda = static_cast<unsigned char>(b[i + 1]);
    if (seconda < min || seconda > max)
        return 0;
    for (int k = 2; k < n; ++k)
        if (!continuazione(b[i + k]))
            return 0;
    return n;
}

struct AnalisiUtf8 {
    qsizetype multibyte = 0; // well-formed sequences beyond ASCII
    qsizetype nonValidi = 0; // bytes that start no sequence
    std::vector<qsizetype> righe; // the lines of those bytes, from 1, once each
};

AnalisiUtf8 analizza(QByteArrayView b)
{
    AnalisiUtf8 a;
    qsizetype riga = 1;
    for (qsizetype i = 0; i < b.size();) {
        const char c = b[i];
        if (c == '\r') {
            ++riga;
            // CR LF is stepped over as one end, so it counts one line and not two.
            i += (i + 1 < b.size() && b[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n') {
            ++riga;
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            ++i;
        } else if (const int n = sequenzaUtf8(b, i); n > 0) {
            ++a.multibyte;
            i += n;
        } else {
            // Only the bad byte is skipped, so the next one is judged afresh and may start a good
            // sequence.
            ++a.nonValidi;
            // Line numbers only grow, so comparing with the last entry is enough to list each line
            // once.
            if (a.righe.empty() || a.righe.back() != riga)
                a.righe.push_back(riga);
            ++i;
        }
    }
    return a;
}

} // namespace

TestoCsv decodificaCsvConAvvisi(const QByteArray& byte)
{
    QByteArrayView dati(byte);
    const bool bom = dati.startsWith("\xEF\xBB\xBF");
    if (bom)
        dati = dati.sliced(3);
    // Example without a mark: two lone accented bytes and one good pair give 1 < 2, hence
    // Windows-1252 and no reported lines. One of each is a tie, which stays UTF-8.
    AnalisiUtf8 a = analizza(dati);
    // A workstation's ANSI code page gives lone accented bytes and no well-formed sequence;
    // a UTF-8 file with a stray bad byte still has more good sequences than bad bytes. A
    // byte-order mark settles it for UTF-8 whatever follows.
    if (a.nonValidi > 0 && !bom && a.multibyte < a.nonValidi)
        return {os::fromWindows1252(dati), {}};
    // Stateless makes an incomplete sequence at the end an error at once, instead of holding it
    // for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return {utf8.decode(dati), std::move(a.righe)};
}

QString decodificaCsv(const QByteArray& byte)
{
    return decodificaCsvConAvvisi(byte).testo;
}

QStringList righeCsv(const QString& testo)
{
    QStringList righe;
    const qsizetype n = testo.size();
    qsizetype inizio = 0;
    while (inizio < n) {
        qsizetype fine = inizio;
        while (fine < n && testo[fine] != u'\r' && testo[fine] != u'\n') ++fine;
        righe << testo.mid(inizio, fine - inizio);
        // Stepping onto the LF makes the pair one end; "a\r\r\nb" still gives an empty line
        // between the two.
        if (fine + 1 < n && testo[fine] == u'\r' && testo[fine + 1] == u'\n')
            ++fine;
        inizio = fine + 1;
    }
    return righe;
}

FileCsv leggiFileCsv(const QString& percorso)
{
    QFile f(percorso);
    if (percorso.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw Error(FileNonTrovato, QStringLiteral("CaricaPratiche"), QStringLiteral("Impossibile aprire il file ") + percorso);
    TestoCsv t = decodificaCsvConAvvisi(f.readAll());
    FileCsv file{righeCsv(t.testo), std::move(t.righeNonUtf8)};
    // No lines means no bytes, or a byte-order mark alone; a file holding one line end has one
    // empty line and passes.
    if (file.righe.isEmpty())
        throw Error(
            OltreFineFile, QStringLiteral("CaricaPratiche"), QStringLiteral("Il file ") + percorso + QStringLiteral(" è vuoto"));
    return file;
}

QStringList intestazioniCsv(const QString& percorso)
{
    // constFirst needs at least one line, which leggiFileCsv guarantees by throwing otherwise.
    return leggiFileCsv(percorso).righe.constFirst().split(u';');
}

} // namespace fx::cardimport
