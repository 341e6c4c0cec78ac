#include "main/frame/BackupPeriodico.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>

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

QString CopiaDatabaseInBackup(fx::db::Connection& cn, const QString& cartellaProgramma, const QDateTime& quando)
{
    const QString cartella = CartellaBackup(cn, cartellaProgramma);
    if (!QDir().mkpath(cartella))
        throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("Impossibile creare la cartella ") + cartella);
    const QString destinazione = QDir(cartella).filePath(NomeCopiaPeriodica(NomeFileDatabase(cn), quando));
    QFile::remove(destinazione);
    cn.copyTo(destinazione);
    return destinazione;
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
