#pragma once
// A fresh temporary installation folder laid out like dist/ (Archivi/, Backup/, Allegati/,
// SP/, SP/ModuliStampaRicevute/), removed when the object goes.
#include <QString>
#include <QTemporaryDir>

namespace fx::test {

class TempInstall {
public:
    TempInstall();
    const QString& root() const { return root_; }
    QString path(const QString& relative) const; // root + "/" + relative
    QString archivi() const { return path(QStringLiteral("Archivi")); }
    QString databasePath() const { return path(QStringLiteral("Archivi/FixoraDB.db")); }
    // Writes a text file below the root (folders created), returns its full path.
    QString writeFile(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    QString root_;
};

} // namespace fx::test
