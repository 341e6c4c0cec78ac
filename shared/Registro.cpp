/*
 * Offers registry-style calls on top of os::SettingsStore, where a value's path is the root's
 * name, the parts of the key and the value's name joined by slashes. The public functions that
 * take a root first turn its number into a name, and an unknown root ends the call there. Writing
 * goes through scrivi and reading through leggi, which must agree on the type prefixes.
 * CreateNewKey has to come before SetKeyValue, which refuses a key that is not there.
 */
#include "shared/Registro.h"

#include "platform/os/Settings.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <sys/statvfs.h>

namespace fx::shared {

namespace {

// The results follow the Windows error codes, with 0 for success.
constexpr std::int32_t Riuscito = 0;
constexpr std::int32_t NonTrovato = 2; // ERROR_FILE_NOT_FOUND
constexpr std::int32_t AccessoNegato = 5; // ERROR_ACCESS_DENIED
constexpr std::int32_t HandleNonValido = 6; // ERROR_INVALID_HANDLE

// The stored form of a value: its type, a colon, its data.
const QString Testo = QStringLiteral("sz:");
// Changing a prefix would make values already stored unreadable, since leggi knows the type only
// from it.
const QString Numero = QStringLiteral("dword:");

} // namespace

QString nomeRadice(std::int32_t chiave)
{
    // The root numbers have the top bit set and are negative as signed values: -2147483647 is
    // 0x80000001, the current user's root.
    switch (std::uint32_t(chiave)) {
    case 0x80000000u:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case 0x80000001u:
        return QStringLiteral("HKEY_CURRENT_USER");
    case 0x80000002u:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case 0x80000003u:
        return QStringLiteral("HKEY_USERS");
    case 0x80000005u:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    default:
        // An empty name stands for an unknown root, and the callers test for it before they touch
        // the store.
        return QString();
    }
}

namespace {

QString percorsoChiave(const QString& radice, const QString& chiave)
{
    QStringList parti = {radice};
    // Both slashes separate and empty parts are dropped, so "\A\B/" under the current user becomes
    // "HKEY_CURRENT_USER/A/B".
    for (const QString& p : chiave.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) parti << p;
    return parti.join(u'/');
}

// A value's place in the store; the unnamed (default) value of a key is "@".
QString percorsoValore(const QString& chiave, const QString& nome)
{
    return chiave + u'/' + (nome.isEmpty() ? QStringLiteral("@") : nome);
}

std::int32_t scrivi(const QString& chiave, const QString& nome, std::int32_t tipo, const Value& valore)
{
    QString memorizzato;
    if (tipo == REG_SZ) {
        // Text is stored as it is, while other values are written in their Italian form.
        memorizzato = Testo + (valore.type() == Value::Type::Text ? valore.toString() : italian::text(valore));
    } else if (tipo == REG_DWORD) {
        // Text is read as an Italian number; if that fails, the call throws and nothing is stored.
        const auto n = valore.type() == Value::Type::Text ? italian::parseNumber(valore.toString())
                                                          : std::optional<double>(valore.toDouble());
        if (!n)
            throwTypeMismatch(QStringLiteral("Registro"));
        // In the default rounding mode nearbyint takes halves to the even number: 2,5 is stored as
        // 2 and 3,5 as 4.
        memorizzato = Numero + QString::number(std::int32_t(Value(std::nearbyint(*n)).toInt()));
    } else {
        return Riuscito;
    }
    // The store only says whether it succeeded, so each failed write is reported as access denied.
    return os::SettingsStore().setValue(percorsoValore(chiave, nome), memorizzato) ? Riuscito : AccessoNegato;
}

std::int32_t leggi(const QString& chiave, const QString& nome, Value& valore)
{
    const os::SettingsStore store;
    const QString percorso = percorsoValore(chiave, nome);
    // Asked first, so that a missing value differs from an empty one; valore then keeps what the
    // caller put in it.
    if (!store.contains(percorso))
        return NonTrovato;
    // The prefix decides the type handed back: "dword:12" gives the number 12 and "sz:12" the text
    // "12". Without a known prefix the result is -1 and valore is unchanged.
    const QString memorizzato = store.value(percorso).toString();
    if (memorizzato.startsWith(Testo))
        valore = Value(memorizzato.mid(Testo.size()));
    else if (memorizzato.startsWith(Numero))
        valore = Value(memorizzato.mid(Numero.size()).toInt());
    else
        return -1;
    return Riuscito;
}

} // namespace

std::int32_t SetValueEx(std::int32_t chiave, const QString& nomeValore, std::int32_t tipo, const Value& valore)
{
    // Only a root number is accepted here, so the value lies directly under the root, without a
    // key between.
    const QString radice = nomeRadice(chiave);
    return radice.isEmpty() ? HandleNonValido : scrivi(radice, nomeValore, tipo, valore);
}

std::int32_t QueryValueEx(std::int32_t chiave, const QString& nomeValore, Value& valore)
{
    const QString radice = nomeRadice(chiave);
    return radice.isEmpty() ? HandleNonValido : leggi(radice, nomeValore, valore);
}

void CreateNewKey(const QString& nomeChiave, std::int32_t radice)
{
    const QString nome = nomeRadice(radice);
    if (!nome.isEmpty())
        os::SettingsStore().createGroup(percorsoChiave(nome, nomeChiave));
}

std::int32_t SetKeyValue(
    std::int32_t radice, const QString& nomeChiave, const QString& nomeValore, const Value& valore, std::int32_t tipo)
{
    const QString nome = nomeRadice(radice);
    if (nome.isEmpty())
        return HandleNonValido;
    const QString chiave = percorsoChiave(nome, nomeChiave);
    // Writing does not create the key; the caller has to do that first with CreateNewKey.
    if (!os::SettingsStore().containsGroup(chiave))
        return HandleNonValido; // a key that cannot be opened
    return scrivi(chiave, nomeValore, tipo, valore);
}

Value QueryValue(std::int32_t radice, const QString& nomeChiave, const QString& nomeValore)
{
    const QString nome = nomeRadice(radice);
    if (nome.isEmpty())
        return Value();
    const QString chiave = percorsoChiave(nome, nomeChiave);
    if (!os::SettingsStore().containsGroup(chiave))
        return Value();
    Value v;
    // The result code is dropped on purpose of the return type: a value that is missing or has no
    // known prefix leaves v as the default Value.
    leggi(chiave, nomeValore, v);
    return v;
}

// Unlike QueryValue it tells why there is no value. A missing key is not checked apart and gives
// NonTrovato, like a missing value.
std::int32_t leggiValore(std::int32_t radice, const QString& nomeChiave, const QString& nomeValore, Value& valore)
{
    const QString nome = nomeRadice(radice);
    return nome.isEmpty() ? HandleNonValido : leggi(percorsoChiave(nome, nomeChiave), nomeValore, valore);
}

std::optional<std::uint32_t> idVolume(const QString& percorso)
{
    struct statvfs st { };
    // encodeName turns the path into the bytes the file system uses, which names with accents
    // need.
    if (::statvfs(QFile::encodeName(percorso).constData(), &st) != 0)
        return std::nullopt;
    // Where the system's identifier is wider, only its low 32 bits are kept.
    return std::uint32_t(st.f_fsid);
}

std::int32_t GetSerialNumber(const QString& radice)
{
    const auto id = idVolume(radice);
    // A failure gives 0, and an identifier from 0x80000000 up comes out negative; idVolume keeps
    // the failure apart.
    return id ? std::int32_t(*id) : 0;
}

} // namespace fx::shared
