#include "main/frame/BackupPeriodico.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace fx::frame {

QDateTime OraDiSistema()
{
    return QDateTime::currentDateTime();
}

QString NomeCopiaPeriodica(const QString& nomeFile, const QDateTime& quando)
{
    const QDate d = quando.date();
    const QTime t = quando.time();
    return QStringLiteral("%1_%2_%3_%4_%5_%6_%7")
        .arg(nomeFile)
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString NomeCopiaManuale(const QString& nomeFile, const QDateTime& quando)
{
    const QDate d = quando.date();
    const QTime t = quando.time();
    return QStringLiteral("%1%2_%3_%4_%5_%6")
        .arg(nomeFile)
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

bool BackupDovuto(const Value& dataUltimoBackup, const QDate& oggi)
{
    const QDateTime ultimo = dataUltimoBackup.toDateTime();
    if (dataUltimoBackup.isMissing() || !ultimo.isValid())
        return true;
    return oggi > ultimo.date().addDays(5);
}

QString NomeFileDatabase(const fx::db::Connection& cn)
{
    const auto cs = fx::db::ConnectionString::parse(cn.connectionString());
    if (cs.engine == fx::db::Engine::SQLite)
        return QFileInfo(cs.dataSource).fileName();
    return cs.database + QStringLiteral(".dump");
}

QString CartellaBackup(const fx::db::Connection& cn, const QString& cartellaProgramma)
{
    const auto cs = fx::db::ConnectionString::parse(cn.connectionString());
    if (cs.engine == fx::db::Engine::SQLite)
        return QFileInfo(cs.dataSource).absoluteDir().filePath(QStringLiteral("Backup"));
    return QDir(cartellaProgramma).filePath(QStringLiteral("Archivi/Backup"));
}

QString CopiaSenzaSovrascrivere(fx::db::Connection& cn, const QString& destinazione)
{
    const QFileInfo info(destinazione);
    const QDir cartella = info.absoluteDir();
    const QString temporaneo = cartella.filePath(
        QStringLiteral(".%1.%2.parziale").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    try {
        cn.copyTo(temporaneo);
    } catch (...) {
        QFile::remove(temporaneo);
        throw;
    }
    QFile::setPermissions(temporaneo, QFile::ReadOwner | QFile::WriteOwner);
    // Rename refuses an existing name, so a copy taken meanwhile by another start keeps its file.
    for (int n = 1; n < 1000; ++n) {
        const QString nome = n == 1 ? info.absoluteFilePath() : QStringLiteral("%1_%2").arg(info.absoluteFilePath()).arg(n);
        if (!QFileInfo::exists(nome) && QFile::rename(temporaneo, nome))
            return nome;
    }
    QFile::remove(temporaneo);
    throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("Nessun nome libero per la copia ") + destinazione);
}

QString CopiaDatabaseInBackup(fx::db::Connection& cn, const QString& cartellaProgramma, const QDateTime& quando)
{
    const QString cartella = CartellaBackup(cn, cartellaProgramma);
    if (!QFileInfo::exists(cartella)) {
        if (!QDir().mkpath(cartella))
            throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("impossibile creare la cartella ") + cartella);
        QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!QFileInfo(cartella).isDir() || !QFileInfo(cartella).isWritable())
        throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("impossibile scrivere nella cartella ") + cartella);
    return CopiaSenzaSovrascrivere(cn, QDir(cartella).filePath(NomeCopiaPeriodica(NomeFileDatabase(cn), quando)));
}

QString ControllaBackupPeriodico(const QString& strConn, const QString& cartellaProgramma, const Orologio& orologio)
{
    auto cn = fx::db::Connection::open(strConn);
    const Value ultimo = cn->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni"));
    const QDateTime adesso = orologio();
    if (!BackupDovuto(ultimo, adesso.date()))
        return {};
    const QString copia = CopiaDatabaseInBackup(*cn, cartellaProgramma, adesso);
    cn->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {adesso.date()});
    return copia;
}

} // namespace fx::frame
