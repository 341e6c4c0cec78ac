/*
 * Keeps settings in an INI file through one QSettings object that the methods share. Changes are
 * synced to disk at once, so another store on the same file can see them.
 */
#include "platform/os/Settings.h"

#include "platform/os/System.h"

#include <QSettings>

namespace fx::os {

namespace {
// A group made without values keeps this marker so that it survives a reload.
const QString kGroupMarker = QStringLiteral(".chiave");
} // namespace

SettingsStore::SettingsStore() : SettingsStore(defaultFile()) { }

SettingsStore::SettingsStore(const QString& file)
    : file_(file), settings_(std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

// Defined here because QSettings is only forward declared in the header, and unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFile()
{
    return configDir() + QStringLiteral("/registro.ini");
}

bool SettingsStore::contains(const QString& key) const
{
    return settings_->contains(key);
}

QVariant SettingsStore::value(const QString& key) const
{
    return settings_->value(key);
}

bool SettingsStore::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    // Writing now lets the status below reflect this write; setValue alone only changes the values
    // in memory.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

void SettingsStore::remove(const QString& key)
{
    settings_->remove(key);
    settings_->sync();
}

bool SettingsStore::containsGroup(const QString& group) const
{
    // The group prefix is state of the shared QSettings, so endGroup must run before returning or
    // later keys would resolve below this group.
    settings_->beginGroup(group);
    const bool any = !settings_->allKeys().isEmpty();
    settings_->endGroup();
    return any;
}

bool SettingsStore::createGroup(const QString& group)
{
    if (containsGroup(group))
        return true;
    // Creating "Software/Vuota" writes the key "Software/Vuota/.chiave", which containsGroup then
    // finds.
    return setValue(group + u'/' + kGroupMarker, true);
}

} // namespace fx::os
