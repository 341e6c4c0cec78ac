/*
 * Exercises SecretStore on key files in temporary folders, going from seal to open and back. The
 * cases cover the round trip and the key file it leaves behind, what the stored text may reveal,
 * plain and empty values, values that must be refused, and the place of the installation's key.
 * Except in that last case, each test makes its own folder, so no key passes from one test to
 * another.
 */
#include "platform/os/SecretStore.h"

#include "platform/types/ComError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fx::os;

TEST(SecretStore, RoundTripUnderANewOwnerOnlyKey)
{
    QTemporaryDir dir;
    // The folder chiavi does not exist yet, so the first seal must create it along with the key.
    const QString keyFile = dir.filePath(QStringLiteral("chiavi/fixora.key"));
    SecretStore store(keyFile);
    const QString secret = QStringLiteral("Pass word:àè€ 123");
    const QString sealed = store.seal(secret);
    EXPECT_TRUE(SecretStore::isSealed(sealed));
    EXPECT_EQ(store.open(sealed), secret);

    // The mask 0777 drops the file type bits and leaves the permissions: 0600 is read and write
    // for the owner alone. The 32 bytes are the 256 bits of an AES-256 key, stored raw.
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // Another object on the same key file opens it too.
    EXPECT_EQ(SecretStore(keyFile).open(sealed), secret);
}

TEST(SecretStore, StoredFormCarriesNoPlainSecret)
{
    QTemporaryDir dir;
    SecretStore store(dir.filePath(QStringLiteral("fixora.key")));
    const QString secret = QStringLiteral("SMTPpassword2024");
    const QString sealed = store.seal(secret);
    EXPECT_FALSE(sealed.contains(secret));
    // Catches a stored form that merely encodes the secret in Base64 without encrypting it.
    EXPECT_FALSE(sealed.toUtf8().contains(secret.toUtf8().toBase64()));
    // The same secret sealed twice looks different each time (fresh nonce).
    EXPECT_NE(store.seal(secret), sealed);

    // A row written with it, as a copy of the database would carry it.
    const QString dbCopy = dir.filePath(QStringLiteral("copia.db"));
    QFile f(dbCopy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("INSERT INTO TImpostEmail(Password) VALUES('" + sealed.toUtf8() + "')");
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(secret.toUtf8()));
}

TEST(SecretStore, PlainValueOfAnEarlierVersionStillReads)
{
    QTemporaryDir dir;
    SecretStore store(dir.filePath(QStringLiteral("fixora.key")));
    EXPECT_EQ(store.open(QStringLiteral("vecchiapassword")), QStringLiteral("vecchiapassword"));
    EXPECT_EQ(store.open(QString()), QString());
    EXPECT_EQ(store.seal(QString()), QString());
}

TEST(SecretStore, AlteredValueOrOtherKeyFails)
{
    QTemporaryDir dir;
    SecretStore store(dir.filePath(QStringLiteral("a.key")));
    SecretStore other(dir.filePath(QStringLiteral("b.key")));
    const QString sealed = store.seal(QStringLiteral("segreto"));

    QString altered = sealed;
    // Swaps the fifth character from the end: an A becomes B, anything else becomes A. The text
    // therefore really changes while its length stays the same.
    const qsizetype i = altered.size() - 5;
    altered[i] = altered[i] == u'A' ? u'B' : u'A';
    // Three refusals: one changed character, a form cut to ten characters, and a whole value
    // sealed under the other key.
    for (const QString& bad : {altered, QString(sealed).left(10), other.seal(QStringLiteral("segreto"))}) {
        try {
            (void)store.open(bad);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining values
            // are still tried.
            ADD_FAILURE() << "opened " << bad.toStdString();
        } catch (const fx::ComError& e) {
            EXPECT_EQ(e.source(), QStringLiteral("SecretStore"));
            EXPECT_FALSE(e.description().contains(QStringLiteral("segreto")));
        }
    }
}

TEST(SecretStore, UnreadableKeyFails)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("corta.key"));
    QFile f(keyFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Five bytes cannot be a 32-byte key, so sealing must throw although the file exists and can
    // be read.
    f.write("short");
    f.close();
    EXPECT_THROW((void)SecretStore(keyFile).seal(QStringLiteral("x")), fx::ComError);
}

TEST(SecretStore, InstallationKeyIsOutsideTheArchiveFolder)
{
    const QString file = SecretStore::installationKeyFile();
    EXPECT_FALSE(file.contains(QStringLiteral("/Archivi/")));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("fixora.key"));
}
