/*
 * Turns a password into a salted PBKDF2 string and checks typed passwords against stored ones.
 * Scomponi decides which kind of value is stored: if it parses, the typed password is derived
 * again with the stored salt and iteration count; otherwise the two texts are compared directly
 * and a match asks for an update.
 */
#include "main/frame/PasswordOperatore.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace fx::frame {
namespace {

const QString kPrefisso = QStringLiteral("pbkdf2-sha256");
// Written into each new value and read back from it, so changing it leaves existing hashes
// verifiable.
constexpr int kIterazioni = 100000;
constexpr int kLunghezzaSale = 16;
// Scomponi requires exactly this size; after a change, existing hashes would no longer parse and
// would be compared as plain text.
constexpr int kLunghezzaHash = 32;
// Encoding and decoding must agree on these flags. Unpadded, 16 salt bytes take 22 characters and
// 32 hash bytes take 43.
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray Deriva(const QString& password, const QByteArray& sale, int iterazioni)
{
    const QByteArray testo = password.toUtf8();
    QByteArray out(kLunghezzaHash, '\0');
    if (PKCS5_PBKDF2_HMAC(testo.constData(), int(testo.size()), reinterpret_cast<const unsigned char*>(sale.constData()),
            int(sale.size()), iterazioni, EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

bool UgualiTempoCostante(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

struct Parti {
    int iterazioni = 0;
    QByteArray sale;
    QByteArray hash;
};

// May leave p partly filled when it returns false, so p is meaningful only after true.
bool Scomponi(const QString& stored, Parti& p)
{
    const QStringList parti = stored.split(u'$');
    if (parti.size() != 4 || parti[0] != kPrefisso)
        return false;
    bool ok = false;
    p.iterazioni = parti[1].toInt(&ok);
    if (!ok || p.iterazioni < 1)
        return false;
    const auto sale = QByteArray::fromBase64Encoding(parti[2].toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parti[3].toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // In "pbkdf2-sha256$1$AA$BB" the last part is far short of 32 bytes, so the value counts as
    // plain text.
    if (!sale || !hash || sale.decoded.isEmpty() || hash.decoded.size() != kLunghezzaHash)
        return false;
    p.sale = sale.decoded;
    p.hash = hash.decoded;
    return true;
}

} // namespace

QString HashPassword(const QString& password)
{
    QByteArray sale(kLunghezzaSale, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sale.data()), int(sale.size())) != 1)
        throw std::runtime_error("no random bytes for the salt");
    return kPrefisso + u'$' + QString::number(kIterazioni) + u'$' + QString::fromLatin1(sale.toBase64(kBase64)) + u'$'
        + QString::fromLatin1(Deriva(password, sale, kIterazioni).toBase64(kBase64));
}

bool isPasswordHash(const QString& stored)
{
    Parti p;
    return Scomponi(stored, p);
}

EsitoVerifica VerificaPassword(const QString& typed, const QString& stored)
{
    if (stored.isEmpty())
        return {};
    Parti p;
    if (Scomponi(stored, p))
        return {UgualiTempoCostante(Deriva(typed, p.sale, p.iterazioni), p.hash), false};
    const bool uguale = UgualiTempoCostante(typed.toUtf8(), stored.toUtf8());
    // A plain match sets both flags, a mismatch neither.
    return {uguale, uguale};
}

} // namespace fx::frame
