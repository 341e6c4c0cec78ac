// The import's CSV reader: any bytes, whatever their encoding, give lines without line ends,
// and the lines it reports for bytes that are not UTF-8 are lines of the file, in order.
#include "card_import/FileCsv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const fx::cardimport::TestoCsv testo = fx::cardimport::decodificaCsvConAvvisi(bytes);
    const QStringList righe = fx::cardimport::righeCsv(testo.testo);
    for (const QString& riga : righe) {
        if (riga.contains(QLatin1Char('\n')) || riga.contains(QLatin1Char('\r')))
            std::abort();
        (void)riga.split(QLatin1Char(';'));
    }
    qsizetype precedente = 0;
    for (const qsizetype r : testo.righeNonUtf8) {
        if (r <= precedente || r > righe.size() || !righe[r - 1].contains(QChar(0xFFFD)))
            std::abort();
        precedente = r;
    }
    return 0;
}
