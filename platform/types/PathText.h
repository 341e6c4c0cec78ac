#pragma once
// Parts of a path text. Both "\" (paths written by Windows installations and stored in
// the data) and "/" separate the parts. One implementation for the shared routines
// (GetNomeFile, GetPercorso) and the utility class (GetNomeFile).
#include <QString>

namespace fx::pathtext {

// The text after the last separator; the whole text when it has none; empty text when
// it ends with one.
QString fileName(const QString& path);

// The text before the last separator; empty text when there is none or it is the first
// character.
QString folder(const QString& path);

} // namespace fx::pathtext
