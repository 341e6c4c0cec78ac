// Database services: temporary tables and dumps of a MySQL / MariaDB server, null fields of
// a record, parts of a connection string, and the members kept for their slot alone.
#include "components/utilfunctions/UtilFunctionsImpl.h"

#include "components/console/ConsoleCmd.h"
#include "platform/os/SecretStore.h"
#include "platform/os/Settings.h"
#include "platform/os/System.h"
#include "shared/CampiNull.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace fx::util {

namespace {

// Limits the search for a free name, so a server that refuses every CREATE still brings
// CreaTabellaTemp to an end.
constexpr int kTempTableAttempts = 500;
// Shared by the readers mySqlAdminPassword and mySqlSocket and by the exported setters at the end;
// changing a key orphans the values already stored.
const QString kPasswordKey = QStringLiteral("MySQL/PasswordAmministratore");
const QString kSocketKey = QStringLiteral("MySQL/Socket");

// An empty name means the settings file in the installation folder; readers and setters both come
// through here, so they agree on the file.
QString settingsPath(const QString& settingsFile)
{
    return settingsFile.isEmpty() ? os::installationDir() + QStringLiteral("/QZ_Servizi.ini") : settingsFile;
}

// A value of the client's option file: between double quotes, with its backslashes and
// quotes escaped as the file's reader undoes them.
QString optionValue(const QString& value)
{
    // Backslashes go first: done second, they would also double the ones just added before the
    // quotes. The value a"b\c becomes "a\"b\\c".
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + v + u'"';
}

// The dump tool: the one found in the folder given, under either of its names, or the one
// on the search path.
QString findDumpTool(const QString& folder)
{
    for (const QString& name : {QStringLiteral("mysqldump"), QStringLiteral("mariadb-dump")}) {
        const QString inFolder = QDir(folder).filePath(name);
        // The test for an empty folder matters because QDir takes an empty path as the current
        // directory, which must not be searched.
        if (!folder.isEmpty() && QFileInfo(inFolder).isExecutable())
            return inFolder;
    }
    for (const QString& name : {QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")}) {
        const QString inPath = QStandardPaths::findExecutable(name);
        if (!inPath.isEmpty())
            return inPath;
    }
    // Nothing executable was found, yet a path is still returned, so running it fails and the
    // failure shows up in dump.
    return QDir(folder).filePath(QStringLiteral("mysqldump"));
}

} // namespace

QString mySqlAdminPassword(const QString& settingsFile)
{
    os::SettingsStore store(settingsPath(settingsFile));
    const QString stored = store.value(kPasswordKey).toString();
    // The stored text is sealed and must be opened by the installation's secret store. Nothing
    // stored gives an empty password, without asking that store.
    return stored.isEmpty() ? QString() : os::SecretStore::forInstallation().open(stored);
}

QString mySqlSocket(const QString& settingsFile)
{
    // An empty result means no socket is set; the probe and dumpCommand then leave the socket part
    // out.
    return os::SettingsStore(settingsPath(settingsFile)).value(kSocketKey).toString();
}

// Only builds the file name, the option file's text and the argument list; it runs nothing and
// writes no file. The time comes in as a parameter, so the result depends on the arguments alone.
DumpCommand dumpCommand(const QString& tool, const QString& optionFile, const QString& password, const QString& socket,
    const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup, const QDateTime& when)
{
    QString folder = CartellaBackup;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    const QDate d = when.date();
    const QTime t = when.time();
    DumpCommand c;
    // Numbers are not padded with zeros: two seconds past 09:07 gives 9_7_2. Names therefore do
    // not sort by time, and two dumps of one database in the same second share a name.
    c.resultFile = folder
        + QStringLiteral("%1_%2_%3_%4__%5_%6_%7.Backup")
              .arg(NomeDataBase)
              .arg(d.year())
              .arg(d.month())
              .arg(d.day())
              .arg(t.hour())
              .arg(t.minute())
              .arg(t.second());
    // The password goes into the option file's text and not into the arguments, which other
    // processes can list.
    c.optionFileText = QStringLiteral("[client]\npassword=") + optionValue(password) + u'\n';
    if (!socket.isEmpty())
        c.optionFileText += QStringLiteral("socket=") + optionValue(socket) + u'\n';
    // The tool itself is the first element. MySQL clients accept --defaults-extra-file only as the
    // first option, so nothing may be put before it.
    c.arguments
        = QStringList{tool, QStringLiteral("--defaults-extra-file=") + optionFile, QStringLiteral("-u"), QStringLiteral("root")};
    // With no host the client uses its own default, the local server.
    if (!NomeHost.isEmpty())
        c.arguments << QStringLiteral("-h") << NomeHost;
    // With --databases the dump also holds the statements that create and select the database, so
    // it can be restored without choosing one first.
    c.arguments << QStringLiteral("--default-character-set=utf8") << QStringLiteral("--databases") << NomeDataBase
                << QStringLiteral("--result-file=") + c.resultFile;
    return c;
}

// --- members without effect ------------------------------------------------------------

bool UtilFunctionsImpl::compactDB(const QString&, const QString&)
{
    return true;
}
void UtilFunctionsImpl::RefreshConnection(db::Connection&) { }
void UtilFunctionsImpl::SetTipoDatabase(const QString&) { }
QString UtilFunctionsImpl::GetTipoDatabase()
{
    return QString();
}
QString UtilFunctionsImpl::AggiustaStrSqlInBaseAlDB(const QString&)
{
    return QString();
}
std::int32_t UtilFunctionsImpl::UltimoIDInserito()
{
    return -1;
}

// --- connection strings ----------------------------------------------------------------

QString UtilFunctionsImpl::DriverDiConnessione(const QString& StrConn)
{
    // Returns the first element whole, key included: "Driver={X};Server=y" gives "Driver={X}". A
    // string with no semicolon comes back complete.
    if (StrConn.isEmpty())
        raise(ComError::InvalidCall, QStringLiteral("Chiamata di routine o argomento non validi."));
    return StrConn.section(u';', 0, 0);
}

QString UtilFunctionsImpl::GetDataBaseNameFromStrConn(const QString& StrConn)
{
    QString name;
    // The key must be in capitals, and the last match wins. "SERVER=a;DATABASE=shop" gives "shop";
    // with no such element the name stays empty.
    for (const QString& element : StrConn.split(u';')) {
        if (element.contains(QLatin1String("DATABASE=")))
            name = element.section(u'=', 1, 1);
    }
    return name;
}

// --- records ---------------------------------------------------------------------------

void UtilFunctionsImpl::EliminaCampiNull(db::Recordset& recset)
{
    shared::EliminaCampiNull(recset);
}

// --- temporary tables ------------------------------------------------------------------

QString UtilFunctionsImpl::CreaTabellaTemp(db::Connection& Cn)
{
    // The name is the computer's name, "Temp_" and a number from 1 to 2000. CREATE itself tests
    // whether it is free: a taken name is an error and leads to another try, so no other session
    // can slip in between a check and the creation.
    auto* random = QRandomGenerator::global();
    for (int attempt = 0; attempt < kTempTableAttempts; ++attempt) {
        const QString name = ComputerNameIs() + QStringLiteral("Temp_") + QString::number(random->bounded(2000) + 1);
        // Between backquotes: a host name may hold "-", which a bare name cannot.
        try {
            Cn.execute(QStringLiteral("CREATE TABLE `%1` (IDX INT(10) NOT NULL AUTO_INCREMENT, PRIMARY KEY (`IDX`))"
                                      "ENGINE = INNODB;")
                           .arg(name));
            return name;
        } catch (const Error&) {
            // Taken, or refused: another name.
        }
    }
    // Giving up also closes the caller's own connection, so after an empty result Cn must be
    // opened again before use.
    message(QStringLiteral("Impossibile creare tabella temporanea."));
    Cn.close();
    return QString();
}

// Drops all tables whose name starts with this computer's prefix, including those of other
// sessions on the same machine. The prefix must match the one in CreaTabellaTemp. The object's
// conn_ is replaced by a new connection and left closed at the end.
void UtilFunctionsImpl::CancellaTabelleTemp()
{
    try {
        if (conn_ && conn_->isOpen())
            conn_->close();
        conn_ = db::Connection::open(connectionString_);
        const QString prefix = ComputerNameIs() + QStringLiteral("Temp_");
        QStringList names;
        // Jet has no Show Tables statement, so its table names come from the catalog.
        if (!connectionString_.contains(QLatin1String("Microsoft.Jet.OleDB"))) {
            auto rs = conn_->openRecordset(QStringLiteral("Show Tables;"), db::CursorType::Static);
            // The names are copied out first, so the recordset is gone before the drops run on the
            // same connection.
            for (; !rs->eof(); rs->moveNext()) names << rs->value(0).toString();
        } else {
            names = conn_->catalog().tables();
        }
        const bool maria = conn_->engine() == db::Engine::MariaDB;
        for (const QString& name : names) {
            // MariaDB quotes names with backquotes, the other engines here with square brackets;
            // quoting is needed since a computer name may contain "-".
            if (name.startsWith(prefix, Qt::CaseSensitive))
                conn_->execute(QStringLiteral("Drop Table ") + (maria ? u'`' + name + u'`' : u'[' + name + u']'));
        }
        conn_->close();
    } catch (const ComError&) {
        throw;
    } catch (const Error& e) {
        // Database errors are raised again with the same number and a readable description.
        raise(e.number(), errorDescription(e));
    }
}

// --- the server probe and the dumps ----------------------------------------------------

Value UtilFunctionsImpl::SiamoSulServerNimbra()
{
    // The probe is simply an attempt to log in as root on localhost. A wrong password and a server
    // that does not answer both give false, and no message is shown. conn_ is closed first and
    // replaced.
    try {
        if (conn_ && conn_->isOpen())
            conn_->close();
        // The password travels inside the process only, never in a log or a message.
        const QString socket = mySqlSocket();
        conn_ = db::Connection::open(QStringLiteral("Provider=MySQL;Server=localhost;Port=3306;Database=mysql;User ID=root;")
            + (socket.isEmpty() ? QString() : QStringLiteral("Socket=") + socket + u';') + QStringLiteral("Password=")
            + mySqlAdminPassword());
        conn_->close();
        return Value(true);
    } catch (const Error&) {
        return Value(false);
    }
}

void UtilFunctionsImpl::CopiaDataBaseAutomatica(const QString& NomeDataBase, const QString& CartellaBackup)
{
    // path() of the module's folder is its parent: for a module in /opt/app/bin the tool is looked
    // for in /opt/app. The empty host means the local server.
    dump(findDumpTool(QFileInfo(os::moduleDirOf(reinterpret_cast<const void*>(&CreateUtilFunctions))).path()), NomeDataBase,
        QString(), CartellaBackup);
}

void UtilFunctionsImpl::CopiaDataBaseDaHost(const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup)
{
    // Looks in the module's own folder, not the parent as CopiaDataBaseAutomatica does.
    dump(findDumpTool(os::moduleDirOf(reinterpret_cast<const void*>(&CreateUtilFunctions))), NomeDataBase, NomeHost,
        CartellaBackup);
}

void UtilFunctionsImpl::CopiaDataBaseDaHost2(
    const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup, const QString& NimbraFolder)
{
    dump(findDumpTool(NimbraFolder), NomeDataBase, NomeHost, CartellaBackup);
}

// The tool runs from an argument vector, with no shell; the password reaches it in an
// option file readable by its owner only, removed when the tool ends.
void UtilFunctionsImpl::dump(
    const QString& tool, const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup)
{
    QString shown;
    // Errors end in a message box and are not passed on, so the caller cannot tell from the call
    // whether the dump worked.
    try {
        QTemporaryFile options(QDir::tempPath() + QStringLiteral("/fixora-dump-XXXXXX.cnf"));
        if (!options.open())
            raise(ComError::PathFileAccess, QStringLiteral("Errore di accesso al percorso/file."));
        // Access is narrowed before the password is written, so the contents are not exposed even
        // briefly.
        options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const DumpCommand c = dumpCommand(tool, options.fileName(), mySqlAdminPassword(), mySqlSocket(), NomeDataBase, NomeHost,
            CartellaBackup, QDateTime::currentDateTime());
        options.write(c.optionFileText.toUtf8());
        // The tool is another process and sees only what has left this one's buffer, so the text
        // must be flushed before the start.
        options.flush();
        // Holds the path of the option file but not the password, so it can appear in the messages
        // below.
        shown = c.arguments.join(u' ');
        const QString out = console().GetCommandOutputArgs(c.arguments, true, true, true);
        // The file must stay until the tool has ended. If an exception skips these lines, the
        // QTemporaryFile destructor deletes it.
        options.close();
        options.remove();
        if (out.isEmpty())
            return;
        // The tool's output text decides, not an exit code. "Warning" is tested before "Error", so
        // output with both counts as a warning; the notice about a password is expected and stays
        // silent.
        if (out.contains(QLatin1String("Warning"))) {
            if (!out.startsWith(QLatin1String("Warning: Using a password")))
                message(out + QStringLiteral("\r\n") + shown, UtilFunctionsUi::Critical, QStringLiteral("Warning"));
        } else if (out.contains(QLatin1String("Error"))) {
            message(out + QStringLiteral("\r\n") + shown, UtilFunctionsUi::Critical, QStringLiteral("Error"));
        }
    } catch (const Error& e) {
        message(errorDescription(e), UtilFunctionsUi::NoIcon, QStringLiteral("Errore"));
    }
}

} // namespace fx::util

extern "C" bool SetMySqlAdminPassword(const QString& password, const QString& settingsFile)
{
    fx::os::SettingsStore store(fx::util::settingsPath(settingsFile));
    // Sealed before it is stored, so the settings file does not hold the plain password;
    // mySqlAdminPassword opens it with the same installation store. The result tells whether the
    // value was stored.
    return store.setValue(fx::util::kPasswordKey, fx::os::SecretStore::forInstallation().seal(password));
}

extern "C" bool SetMySqlSocket(const QString& socket, const QString& settingsFile)
{
    fx::os::SettingsStore store(fx::util::settingsPath(settingsFile));
    // Stored as plain text, unlike the password. An empty value makes the probe and the dumps
    // leave the socket out again.
    return store.setValue(fx::util::kSocketKey, socket);
}
