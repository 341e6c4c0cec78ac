#include "main/frame/Installazione.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/os/Settings.h"

#include <QCryptographicHash>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace fx::frame {

using fx::db::DbError;

QString PercorsoDatabaseIn(const QString& cartellaProgramma)
{
    QString base = QDir::fromNativeSeparators(cartellaProgramma);
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + QStringLiteral("Archivi/FixoraDB.db");
}

namespace {

// One key per database file, whatever characters its path holds.
QString ChiaveDatabaseInUso(const QString& percorsoDatabase)
{
    const QByteArray percorso = QFileInfo(percorsoDatabase).absoluteFilePath().toUtf8();
    return QStringLiteral("DatabaseInUso/")
        + QString::fromLatin1(QCryptographicHash::hash(percorso, QCryptographicHash::Sha1).toHex());
}

} // namespace

void RegistraDatabaseInUso(os::SettingsStore& impostazioni, const QString& percorsoDatabase)
{
    const QString chiave = ChiaveDatabaseInUso(percorsoDatabase);
    if (!impostazioni.contains(chiave))
        impostazioni.setValue(chiave, QFileInfo(percorsoDatabase).absoluteFilePath());
}

void ControllaDatabaseScrivibile(db::Connection& cn, const QString& percorsoDatabase)
{
    try {
        // A write undone: the engine tells a read-only file only on a write. A table made and
        // dropped with the rollback needs no schema, so an empty file (made by hand, or by the
        // installer) is checked before the upgrade fills it. While another workstation writes
        // or waits to write, the start does not wait for it: the file is in use for writing.
        if (!cn.tryBeginWriteTrans())
            return;
        try {
            cn.execute(QStringLiteral("Create Table TProvaScrittura (ID Integer)"));
        } catch (...) {
            cn.rollbackTrans();
            throw;
        }
        cn.rollbackTrans();
    } catch (const DbError& e) {
        if (e.number() != DbError::ReadOnly)
            throw;
        throw DbError(DbError::ReadOnly,
            QStringLiteral("Il database %1 è in sola lettura: il programma può leggerlo ma non salvare nulla (schede, "
                           "impostazioni, data della copia di sicurezza). Dare all'utente il permesso di scrittura sul file "
                           "e sulla sua cartella, o ricollegare la condivisione in lettura e scrittura, e riavviare.")
                .arg(percorsoDatabase));
    }
}

bool DaCreareAlPrimoAvvio(
    const QString& cartellaProgramma, const QString& percorsoDatabase, const os::SettingsStore& impostazioni)
{
    const QFileInfo file(percorsoDatabase);
    const QString ripristino = QStringLiteral("Chiudere il programma, copiare al suo posto l'ultima copia di sicurezza "
                                              "(cartella Archivi/Backup o una copia manuale) con il nome %1 e riavviare.")
                                   .arg(file.fileName());
    if (file.exists()) {
        if (file.size() == 0)
            throw DbError(DbError::FileNotFound,
                QStringLiteral("Il file del database %1 è vuoto (lunghezza zero): il programma non lo usa. ")
                        .arg(percorsoDatabase)
                    + ripristino);
        return false;
    }
    QStringList tracce;
    const QDir copie(file.absoluteDir().filePath(QStringLiteral("Backup")));
    if (!copie.entryList(QDir::Files).isEmpty())
        tracce << QStringLiteral("ci sono copie in ") + copie.path();
    const QString log = QDir(cartellaProgramma).filePath(QStringLiteral("logcmd.txt"));
    if (QFileInfo::exists(log))
        tracce << QStringLiteral("c'è il registro ") + log;
    if (impostazioni.contains(ChiaveDatabaseInUso(percorsoDatabase)))
        tracce << QStringLiteral("il database è già stato creato o usato da questo utente");
    if (tracce.isEmpty())
        return true;
    const QString cosa = file.absoluteDir().exists() ? QStringLiteral("Il file del database %1 non c'è").arg(percorsoDatabase)
                                                     : QStringLiteral("La cartella %1 non c'è").arg(file.absolutePath());
    throw DbError(DbError::FileNotFound,
        cosa + QStringLiteral(", ma questa installazione è già stata usata (") + tracce.join(QStringLiteral(", "))
            + QStringLiteral("): il programma non crea un archivio vuoto al suo posto. Se la cartella Archivi si trova "
                             "su un disco o una condivisione non raggiungibile, ricollegarla; altrimenti ")
            + ripristino.front().toLower() + ripristino.mid(1));
}

Connessione ConnessioneDaInstallazione(const QString& cartellaProgramma)
{
    const QString file = QDir(cartellaProgramma).filePath(QStringLiteral("database.conf"));
    if (!QFile::exists(file)) {
        const QString percorso = PercorsoDatabaseIn(cartellaProgramma);
        return {percorso, fx::db::ConnectionString::sqlite(percorso)};
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(DbError::FileNotFound, QStringLiteral("Impossibile leggere ") + file);
    QString provider, host, port, database, user, dataSource;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString riga = in.readLine().trimmed();
        if (riga.isEmpty() || riga.startsWith(u'#') || riga.startsWith(u';'))
            continue;
        // A ";" separates the items of a connection string: each is read as a line of its
        // own, so that none ("User=negozio;Password=…") slips into the string unchecked.
        for (const QString& voce : riga.split(u';', Qt::SkipEmptyParts)) {
            const QString chiave = voce.section(u'=', 0, 0).trimmed().toLower();
            const QString valore = voce.section(u'=', 1).trimmed();
            if (chiave == QLatin1String("provider"))
                provider = valore;
            else if (chiave == QLatin1String("host"))
                host = valore;
            else if (chiave == QLatin1String("port"))
                port = valore;
            else if (chiave == QLatin1String("database"))
                database = valore;
            else if (chiave == QLatin1String("user") || chiave == QLatin1String("user id"))
                user = valore;
            else if (chiave == QLatin1String("data source"))
                dataSource = valore;
            else if (chiave == QLatin1String("password") || chiave == QLatin1String("pwd"))
                throw DbError(DbError::Generic,
                    QStringLiteral("database.conf non deve contenere la password: "
                                   "usare il file delle password di PostgreSQL (~/.pgpass)."));
        }
    }
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        QString s = QStringLiteral("Provider=PostgreSQL;Host=") + host;
        if (!port.isEmpty())
            s += QStringLiteral(";Port=") + port;
        s += QStringLiteral(";Database=") + database;
        if (!user.isEmpty())
            s += QStringLiteral(";User ID=") + user;
        fx::db::ConnectionString::parse(s);
        return {QString(), s};
    }
    if (provider.isEmpty() || provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        const QString percorso
            = dataSource.isEmpty() ? PercorsoDatabaseIn(cartellaProgramma) : QDir(cartellaProgramma).absoluteFilePath(dataSource);
        return {percorso, fx::db::ConnectionString::sqlite(percorso)};
    }
    throw DbError(DbError::Generic, QStringLiteral("Provider sconosciuto in database.conf: ") + provider);
}

} // namespace fx::frame
