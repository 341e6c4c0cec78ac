#pragma once
// The per-user settings store that stands in for the registry: keys are paths of names
// joined by "/", values are texts or numbers, kept in an INI file of the user's
// configuration folder.
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace fx::os {

class SettingsStore {
public:
    // The store of this user (configDir()/registro.ini).
    SettingsStore();
    explicit SettingsStore(const QString& file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString defaultFile();
    const QString& file() const { return file_; }

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    // False when the store cannot be written.
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // A group exists once a value below it was written, or once it was created.
    bool containsGroup(const QString& group) const;
    bool createGroup(const QString& group);

private:
    QString file_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace fx::os
