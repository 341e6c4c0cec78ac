#include "card_import/FileCsv.h"

#include "platform/os/CodePage.h"
#include "platform/types/Error.h"

#include <QFile>
#include <QStringDecoder>

namespace fx::cardimport {

namespace {

constexpr int FileNonTrovato = 53;
constexpr int OltreFineFile = 62;

} // namespace

QString decodificaCsv(const QByteArray& byte)
{
    QByteArrayView dati(byte);
    const bool bom = dati.startsWith("\xEF\xBB\xBF");
    if (bom)
        dati = dati.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8.decode(dati);
    // A file that is not valid UTF-8 comes from a workstation's ANSI code page; a
    // byte-order mark settles it for UTF-8 whatever follows.
    if (utf8.hasError() && !bom)
        return os::fromWindows1252(dati);
    return testo;
}

QStringList righeCsv(const QString& testo)
{
    QStringList righe;
    qsizetype inizio = 0;
    while (inizio < testo.size()) {
        qsizetype fine = testo.indexOf(u'\n', inizio);
        if (fine < 0)
            fine = testo.size();
        qsizetype lunghezza = fine - inizio;
        if (lunghezza > 0 && testo[fine - 1] == u'\r')
            --lunghezza;
        righe << testo.mid(inizio, lunghezza);
        inizio = fine + 1;
    }
    return righe;
}

QStringList leggiFileCsv(const QString& percorso)
{
    QFile f(percorso);
    if (percorso.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw Error(FileNonTrovato, QStringLiteral("CaricaPratiche"), QStringLiteral("Impossibile aprire il file ") + percorso);
    const QStringList righe = righeCsv(decodificaCsv(f.readAll()));
    if (righe.isEmpty())
        throw Error(
            OltreFineFile, QStringLiteral("CaricaPratiche"), QStringLiteral("Il file ") + percorso + QStringLiteral(" è vuoto"));
    return righe;
}

QStringList intestazioniCsv(const QString& percorso)
{
    return leggiFileCsv(percorso).constFirst().split(u';');
}

} // namespace fx::cardimport
