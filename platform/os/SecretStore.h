#pragma once
// Secrets the suite must send on to its peers (SMTP, SMS gateways, web scripts), kept at
// rest encrypted with AES-256-GCM under the installation key. The key lives in a file of
// its own outside Archivi/, readable by its owner only, so a copy or an upload of the
// database carries no usable secret. Every workstation of one shop uses the same key file.
#include <QString>

namespace fx::os {

class SecretStore {
public:
    // The key file is created with a new random key when it does not exist.
    explicit SecretStore(const QString& keyFile);
    // The installation's store: installationDir()/fixora.key.
    static SecretStore forInstallation();
    static QString installationKeyFile();

    // The stored form of a secret (empty for an empty secret). Throws fx::ComError when
    // the key cannot be read or created.
    QString seal(const QString& secret) const;
    // The secret of a stored form. A value that is not sealed is a plain one written by an
    // earlier version and comes back unchanged. Throws fx::ComError when a sealed value
    // does not open (another key, or altered).
    QString open(const QString& stored) const;
    static bool isSealed(const QString& stored);

    const QString& keyFile() const { return keyFile_; }

private:
    QByteArray key() const;

    QString keyFile_;
};

} // namespace fx::os
