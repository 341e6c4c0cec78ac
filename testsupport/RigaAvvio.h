#pragma once
// The start line of a program as its starter writes it: the program file, then the fields
// joined by "ç". The separator is spelled here on its own, apart from the code that writes
// and reads the lines, so that a fault on either side shows in the tests.
#include <QChar>
#include <QString>
#include <QStringList>

namespace fx::test {

inline constexpr QChar SeparatoreCampi = QChar(0x00E7);

// "açbçc" from {a, b, c}; an empty last field gives the final "ç" of a line of one field.
inline QString campiAvvio(const QStringList& campi)
{
    return campi.join(SeparatoreCampi);
}

// The arguments of the program started with those fields: its file, then the fields.
inline QStringList rigaAvvio(const QString& programma, const QStringList& campi)
{
    return {programma, campiAvvio(campi)};
}

} // namespace fx::test
