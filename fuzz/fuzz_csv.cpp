// The import's CSV reader: any bytes, whatever their encoding, give lines without line ends.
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
    const QString testo = fx::cardimport::decodificaCsv(bytes);
    for (const QString& riga : fx::cardimport::righeCsv(testo)) {
        if (riga.contains(QLatin1Char('\n')))
            std::abort();
        (void)riga.split(QLatin1Char(';'));
    }
    return 0;
}
