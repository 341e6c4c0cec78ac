#pragma once
// The registry routines of the shared module, on the settings store that stands in for the
// system registry (the same keys and values the utility class reads and writes), and the
// serial number of a volume. Keys are named under the predefined roots by their numbers
// (HKEY_CURRENT_USER is 0x80000001); a value is text (type 1) or a 32-bit number (type 4).
#include "platform/types/Value.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace fx::shared {

inline constexpr std::int32_t REG_SZ = 1;
inline constexpr std::int32_t REG_DWORD = 4;

// Writes a value directly under a predefined root: the system's result code (0 done, 6 not
// a root, 5 not written). Any type but text or number writes nothing and gives 0. A number
// that does not read as one is a TypeMismatch ComError.
std::int32_t SetValueEx(std::int32_t chiave, const QString& nomeValore, std::int32_t tipo, const Value& valore);
// Reads a value directly under a predefined root into valore: 0, 2 when there is none
// (valore unchanged), -1 for a value of another type (valore unchanged).
std::int32_t QueryValueEx(std::int32_t chiave, const QString& nomeValore, Value& valore);
// Creates (or opens) the key under the root.
void CreateNewKey(const QString& nomeChiave, std::int32_t radice);
// Writes a value of an existing key: the result of the write, 6 when the key cannot be opened.
std::int32_t SetKeyValue(
    std::int32_t radice, const QString& nomeChiave, const QString& nomeValore, const Value& valore, std::int32_t tipo);
// A value of a key; empty when the key or the value is missing.
Value QueryValue(std::int32_t radice, const QString& nomeChiave, const QString& nomeValore);

// The full name of a predefined root ("HKEY_CURRENT_USER"); empty for any other number.
QString nomeRadice(std::int32_t radice);
// A value of a key read as QueryValueEx reads it, the key given by its path below the root.
std::int32_t leggiValore(std::int32_t radice, const QString& nomeChiave, const QString& nomeValore, Value& valore);

// The identifier the system gives the volume that holds the path; none when it cannot be read.
std::optional<std::uint32_t> idVolume(const QString& percorso);
// The serial number of the volume at the root path as a 32-bit number, 0 when the system
// cannot read it.
std::int32_t GetSerialNumber(const QString& radice);

} // namespace fx::shared
