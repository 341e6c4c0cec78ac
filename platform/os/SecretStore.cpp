/*
 * Encrypts texts with AES-256-GCM under a key kept in a file, and decrypts them again. seal and
 * open both get the key from key(), which creates the file on first use and reads it on each call.
 * A sealed value is the prefix followed by the base64 of nonce, ciphertext and tag, in that order;
 * both methods rely on this layout, on the sizes and on kAad, so a change to one of them makes
 * stored values unreadable. Failures are thrown as ComError through fail.
 */
#include "platform/os/SecretStore.h"

#include "platform/os/System.h"
#include "platform/types/ComError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::os {

namespace {

// The prefix alone tells a sealed value from plain text: with another prefix, open would hand back
// values sealed earlier as they are, still encrypted.
const QString kPrefix = QStringLiteral("fxs1:");
const QString kSource = QStringLiteral("SecretStore");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Binds every sealed value to its format version.
const QByteArray kAad = QByteArrayLiteral("fixora-secret-v1");

[[noreturn]] void fail(int number, const QString& description)
{
    throw ComError(number, kSource, description);
}

// Owns the OpenSSL context and frees it also when fail throws halfway. Copying is barred because
// two owners would free the same context.
struct CipherCtx {
    CipherCtx() : ctx(EVP_CIPHER_CTX_new())
    {
        if (!ctx)
            fail(ComError::InvalidCall, QStringLiteral("Cifratura non disponibile."));
    }
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
    CipherCtx(const CipherCtx&) = delete;
    CipherCtx& operator=(const CipherCtx&) = delete;
    EVP_CIPHER_CTX* ctx;
};

QByteArray readKey(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(ComError::PathFileAccess, QStringLiteral("Impossibile leggere la chiave di installazione ") + path);
    const QByteArray key = f.readAll();
    // OpenSSL gets only a pointer and reads 32 bytes from it, so a shorter key would be read past
    // its end.
    if (key.size() != kKeySize)
        fail(ComError::PathFileAccess, QStringLiteral("Chiave di installazione non valida: ") + path);
    return key;
}

// Writes a new key to a private file beside the key file and links it in place, so two
// programs starting together never see a half-written key: the one that loses the race
// reads the winner's.
void createKey(const QString& path)
{
    // The result is not needed here: if the folder is still missing, mkstemp fails below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    unsigned char key[kKeySize];
    if (RAND_bytes(key, kKeySize) != 1)
        fail(ComError::InvalidCall, QStringLiteral("Generatore casuale non disponibile."));
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    // mkstemp writes the name it chose over the X's, so from here on tmpl names the real file for
    // link and unlink.
    const int fd = ::mkstemp(tmpl.data()); // mode 0600
    if (fd < 0)
        fail(ComError::PathFileAccess, QStringLiteral("Impossibile creare la chiave di installazione ") + path);
    // A short write counts as a failure, and fsync runs before the link so that the final name
    // appears only once the data has been flushed.
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key, kKeySize) == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    OPENSSL_cleanse(key, kKeySize);
    // link, unlike rename, does not replace an existing file. EEXIST means another program's key
    // is already in place, which counts as success.
    const bool linked = written && (::link(tmpl.constData(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST);
    ::unlink(tmpl.constData());
    if (!linked)
        fail(ComError::PathFileAccess, QStringLiteral("Impossibile creare la chiave di installazione ") + path);
}

} // namespace

SecretStore::SecretStore(const QString& keyFile) : keyFile_(keyFile) { }

QString SecretStore::installationKeyFile()
{
    return installationDir() + QStringLiteral("/fixora.key");
}

SecretStore SecretStore::forInstallation()
{
    return SecretStore(installationKeyFile());
}

bool SecretStore::isSealed(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

// The key is read back from the file even just after createKey, because the one in place may be
// another program's.
QByteArray SecretStore::key() const
{
    if (!QFileInfo::exists(keyFile_))
        createKey(keyFile_);
    return readKey(keyFile_);
}

QString SecretStore::seal(const QString& secret) const
{
    // An empty secret stays empty and needs no key file; open returns it unchanged because it has
    // no prefix.
    if (secret.isEmpty())
        return QString();
    const QByteArray k = key();
    const QByteArray plain = secret.toUtf8();
    // GCM must never use a nonce twice with the same key, so each call draws a new one. Sealing
    // the same text twice therefore gives two different values.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
        fail(ComError::InvalidCall, QStringLiteral("Generatore casuale non disponibile."));
    QByteArray out(plain.size() + kTagSize, Qt::Uninitialized);
    CipherCtx c;
    int len = 0, total = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The chain stops at the first call that fails. The nonce length must be set before the nonce,
    // kAad goes in (with no output buffer) before the text, and the tag exists only after the
    // final step. `total` takes over `len` before the next call overwrites it.
    const bool ok = EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
               reinterpret_cast<const unsigned char*>(nonce.constData()))
            == 1
        && EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()), int(kAad.size()))
            == 1
        && EVP_EncryptUpdate(c.ctx, o, &len, reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1
        && (total = len, EVP_EncryptFinal_ex(c.ctx, o + total, &len) == 1)
        && (total += len, EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, o + total) == 1);
    if (!ok)
        fail(ComError::InvalidCall, QStringLiteral("Cifratura non riuscita."));
    // For "abc" that is 12 + 3 + 16 = 31 bytes, or 44 base64 characters, 49 with the prefix.
    return kPrefix + QString::fromLatin1((nonce + out).toBase64());
}

QString SecretStore::open(const QString& stored) const
{
    if (!isSealed(stored))
        return stored;
    // Without the abort option stray characters would be skipped and a damaged value decoded all
    // the same.
    const auto decoded
        = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString bad = QStringLiteral("Il valore cifrato non si apre con la chiave di installazione.");
    // Fewer than 28 bytes cannot hold nonce and tag, and would make cipherLen negative.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        fail(ComError::InvalidCall, bad);
    const QByteArray& data = decoded.decoded;
    const QByteArray k = key();
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* cipher = nonce + kNonceSize;
    const int cipherLen = int(data.size()) - kNonceSize - kTagSize;
    QByteArray tag = data.right(kTagSize);
    QByteArray plain(cipherLen, Qt::Uninitialized);
    CipherCtx c;
    int len = 0, total = 0;
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    // The tag must be set before the final step, which compares it with the one computed. The
    // decrypted bytes count only once that succeeds: a wrong key or a changed byte fails there,
    // with the same message as a malformed value.
    const bool ok = EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()), nonce) == 1
        && EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()), int(kAad.size()))
            == 1
        && EVP_DecryptUpdate(c.ctx, p, &len, cipher, cipherLen) == 1
        && (total = len, EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1)
        && EVP_DecryptFinal_ex(c.ctx, p + total, &len) == 1;
    if (!ok)
        fail(ComError::InvalidCall, bad);
    return QString::fromUtf8(plain.left(total + len));
}

} // namespace fx::os
