#pragma once
// What the opener reads of its command line beyond the connection string.
#include <QString>
#include <optional>

namespace fx::vista {

// Field 2: the card's ID in decimal digits ("0" for a new card); nothing for any other text,
// so that a malformed line ends the program before the database is opened.
std::optional<long long> idScheda(const QString& campo);

} // namespace fx::vista
