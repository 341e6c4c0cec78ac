// Keys, windows, documents, the registry (on the settings store), volumes, files, names,
// folders and running commands.
#include "components/utilfunctions/UtilFunctionsImpl.h"

#include "components/console/ConsoleCmd.h"
#include "platform/os/Desktop.h"
#include "platform/os/Files.h"
#include "platform/os/KeyPress.h"
#include "platform/os/Settings.h"
#include "platform/os/System.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/PathText.h"
#include "platform/ui/Keys.h"
#include "shared/Registro.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace fx::util {

namespace {

// Results of the document opener (above 32 is success).
constexpr std::int32_t kOpened = 42;
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kNoAssociation = 31;

// Compares the whole title, case included, and takes the first match, hidden windows included. The
// result is null when none fits.
QWidget* windowTitled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == title)
            return w;
    }
    return nullptr;
}

// Runs a command line (split as a command line, no shell) and waits for it to end.
struct Finished {
    bool started = false;
    int exitCode = 0;
    QString error;
};

Finished runAndWait(const QString& commandLine)
{
    Finished f;
    const QStringList args = QProcess::splitCommand(commandLine);
    // An empty or blank line splits into no words, and args.first() below needs at least one.
    if (args.isEmpty()) {
        f.error = QStringLiteral("Impossibile trovare il file specificato.");
        return f;
    }
    QProcess p;
    p.setProgram(args.first());
    p.setArguments(args.mid(1));
    // A child that reads its input meets the end at once instead of waiting for someone to type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1)) {
        f.error = QStringLiteral("Impossibile trovare il file specificato: ") + args.first();
        return f;
    }
    f.started = true;
    p.waitForFinished(-1);
    f.exitCode = p.exitCode();
    return f;
}

// Replaces each %NAME% with the variable's value: with FIXORA_MAIL_DIR set to /opt/posta,
// "%FIXORA_MAIL_DIR%/posta -compose" becomes "/opt/posta/posta -compose". A variable that is set
// but empty removes the marker; an unset one leaves it as written.
QString expandEnvironment(QString text)
{
    static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = var.match(text, from)).hasMatch()) {
        const QByteArray name = m.captured(1).toLocal8Bit();
        if (!qEnvironmentVariableIsSet(name.constData())) {
            // Step past the unknown name; searching from the old position would find it again for
            // ever.
            from = m.capturedEnd();
            continue;
        }
        const QString value = qEnvironmentVariable(name.constData());
        text.replace(m.capturedStart(), m.capturedLength(), value);
        // Continue after the inserted value, so percent signs inside it are not expanded and a
        // value naming itself cannot loop.
        from = m.capturedStart() + value.size();
    }
    return text;
}

} // namespace

void UtilFunctionsImpl::SendInputKey(std::uint8_t bKey)
{
    const int key = ui::qtKeyFor(bKey);
    if (key != Qt::Key_unknown)
        os::postKeyToFocus(Qt::Key(key));
}

std::int32_t UtilFunctionsImpl::ShellExecuteWrapper(std::int32_t, const QString& lpOperation, const QString& lpFile,
    const QString& lpParameters, const QString& lpDirectory, std::int32_t)
{
    const QString op = lpOperation.toLower();
    if (!op.isEmpty() && op != u"open" && op != u"explore")
        return kNoAssociation;
    if (lpFile.isEmpty())
        return kFileNotFound;
    QString target = lpFile;
    // The folder is put in front only when the file exists there. A web address also counts as a
    // relative path, but it is not found in the folder and so goes on unchanged.
    if (!lpDirectory.isEmpty() && QFileInfo(lpFile).isRelative() && QFileInfo::exists(lpDirectory + u'/' + lpFile))
        target = lpDirectory + u'/' + lpFile;
    const QFileInfo info(target);
    // Folders usually carry the execute permission as well, so isFile keeps them out of this
    // branch and sends them to the desktop.
    if (info.isFile() && info.isExecutable()) {
        QProcess p;
        p.setProgram(info.absoluteFilePath());
        p.setArguments(QProcess::splitCommand(lpParameters));
        if (!lpDirectory.isEmpty())
            p.setWorkingDirectory(lpDirectory);
        return p.startDetached() ? kOpened : kFileNotFound;
    }
    if (os::openWithDesktop(target))
        return kOpened;
    // Explains the refusal: a local path that does not exist gives 2, while an existing file or a
    // non-local address gives 31.
    return os::desktopUrlFor(target).isLocalFile() && !info.exists() ? kFileNotFound : kNoAssociation;
}

void UtilFunctionsImpl::MostraFinestra(const QString& NameOfWindow)
{
    if (QWidget* w = windowTitled(NameOfWindow)) {
        w->raise();
        w->activateWindow();
    }
}

std::int32_t UtilFunctionsImpl::ChiudiProgramma(const QString& strNomeFinestra)
{
    MostraFinestra(strNomeFinestra);
    if (QWidget* w = windowTitled(strNomeFinestra))
        w->close();
    return 0;
}

// The quit is queued, not called directly, because exit does nothing when no loop is running yet:
// a queued one waits for the loop to start. It does not close the window itself, and an unknown
// title changes nothing.
Value UtilFunctionsImpl::ChiudiApp(const QString& TitoloFinestra)
{
    // Only this program's windows can be found: the program that owns it is this one,
    // and the quit message ends its message loop.
    if (windowTitled(TitoloFinestra) && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return Value();
}

// The registry members are the shared module's routines; only the errors carry the library's name.
std::int32_t UtilFunctionsImpl::SetValueEx(std::int32_t hKey, const QString& sValueName, std::int32_t lType, const Value& vValue)
{
    try {
        return shared::SetValueEx(hKey, sValueName, lType, vValue);
    } catch (const ComError& e) {
        raise(e.number(), e.description());
    }
}

std::int32_t UtilFunctionsImpl::QueryValueEx(std::int32_t lhKey, const QString& szValueName, Value& vValue)
{
    // 0 means vValue was filled. A missing value gives 2 and an unsupported type -1, and both
    // leave vValue as it was.
    return shared::QueryValueEx(lhKey, szValueName, vValue);
}

// Name first, root second: the reverse of SetKeyValue and QueryValue. The key must be made here
// before SetKeyValue can store anything in it.
void UtilFunctionsImpl::CreateNewKey(const QString& sNewKeyName, std::int32_t lPredefinedKey)
{
    shared::CreateNewKey(sNewKeyName, lPredefinedKey);
}

void UtilFunctionsImpl::SetKeyValue(
    std::int32_t PK, const QString& sKeyName, const QString& sValueName, const Value& vValueSetting, std::int32_t lValueType)
{
    try {
        shared::SetKeyValue(PK, sKeyName, sValueName, vValueSetting, lValueType);
    } catch (const ComError& e) {
        raise(e.number(), e.description());
    }
}

Value UtilFunctionsImpl::QueryValue(std::int32_t PK, const QString& sKeyName, const QString& sValueName)
{
    return shared::QueryValue(PK, sKeyName, sValueName);
}

std::int32_t UtilFunctionsImpl::GetSerialNumber(const QString& sRoot)
{
    return shared::GetSerialNumber(sRoot);
}

QString UtilFunctionsImpl::GetVolumeSerialNumber(const QString& nomeFile)
{
    QFile f(nomeFile);
    const auto id = QFileInfo(nomeFile).isFile() && f.open(QIODevice::ReadOnly) ? shared::idVolume(nomeFile) : std::nullopt;
    if (!id) {
        message(QStringLiteral("Non è possibile aprire il file "));
        return QStringLiteral("Non trovato");
    }
    // The unsigned cast avoids a minus sign: an id of -1 is written FFFFFFFF. Leading zeros are
    // not added.
    return QString::number(std::uint32_t(*id), 16).toUpper();
}

QString UtilFunctionsImpl::GetFileTemporaneo(const QString& prefisso, const QString& suffisso)
{
    QString error;
    const QString name = os::temporaryName(prefisso, suffisso, &error);
    if (name.isEmpty())
        raise(ComError::PathFileAccess, error);
    return name;
}

QString UtilFunctionsImpl::GetNomeFile(const QString& percorsoCompleto)
{
    return pathtext::fileName(percorsoCompleto);
}

// Gives the parent folder, with either kind of slash. "/home/negozio/Archivi/" first loses its
// final slash, then is cut at position 13, giving "/home/negozio".
QString UtilFunctionsImpl::GetPath(const QString& tstrFQFilename)
{
    static const QRegularExpression trailing(QStringLiteral("[\\\\/]+$"));
    QString path = tstrFQFilename;
    const QString bare = QString(path).remove(trailing);
    if (bare.isEmpty())
        return QString();
    const qsizetype cut = std::max(bare.lastIndexOf(u'/'), bare.lastIndexOf(u'\\'));
    if (cut < 0)
        return QString();
    const QString parent = bare.left(cut).remove(trailing);
    // For "/logo.png" the cut is at 0 and leaves nothing, so the leading separator itself is the
    // parent.
    return parent.isEmpty() ? bare.left(1) : parent;
}

QString UtilFunctionsImpl::ComputerNameIs()
{
    const QString name = os::computerName();
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

QString UtilFunctionsImpl::GetAllUsersAppData()
{
    // Puts the last folder of AppData under AllUsersProfile: "C:\Users\x\AppData\Roaming" and
    // "C:\ProgramData" give "C:\ProgramData\Roaming". With no backslash, lastIndexOf is -1 and the
    // whole text is used.
    if (qEnvironmentVariableIsSet("AllUsersProfile") && qEnvironmentVariableIsSet("AppData")) {
        const QString appData = qEnvironmentVariable("AppData");
        return qEnvironmentVariable("AllUsersProfile") + u'\\' + appData.mid(appData.lastIndexOf(u'\\') + 1);
    }
    const QString appData = os::userAppDataDir();
    return os::allUsersDataDir() + u'/' + appData.mid(appData.lastIndexOf(u'/') + 1);
}

QByteArray UtilFunctionsImpl::ReadBinaryFile(const QString& sFile)
{
    QString error;
    const auto bytes = os::readWholeFile(sFile, &error);
    if (!bytes) {
        if (!QFileInfo::exists(sFile))
            raise(ComError::FileNotFound, QStringLiteral("Impossibile trovare il file"));
        raise(ComError::PathFileAccess, QStringLiteral("Errore di accesso al percorso/file"));
    }
    // An empty file is an error too, so a caller that gets bytes back has at least one.
    if (bytes->isEmpty())
        raise(ComError::InputPastEnd, QStringLiteral("Input oltre la fine del file"));
    return *bytes;
}

Value UtilFunctionsImpl::WriteBinaryFile(const QString& sFile, const QByteArray& bytes)
{
    if (!QFileInfo(QFileInfo(sFile).absolutePath()).isDir())
        raise(ComError::PathNotFound, QStringLiteral("Impossibile trovare il percorso"));
    if (!os::writeFileAtomically(sFile, bytes))
        raise(ComError::PathFileAccess, QStringLiteral("Errore di accesso al percorso/file"));
    return Value(true);
}

// The current user's key names the mail program, and that name completes the path of the
// machine-wide key holding its command. The result is the whole command line, arguments included,
// with its variables expanded.
QString UtilFunctionsImpl::EmailClientFullPath()
{
    // The same keys as on Windows, in the settings store that stands in for the registry.
    const auto read = [](std::int32_t root, const QString& key) {
        Value v;
        // The empty value name asks for the key's default value. Any code but 0 becomes an error,
        // thrown directly so that its source reads WshShell.RegRead.
        if (shared::leggiValore(root, key, QString(), v) != 0)
            throw ComError(-2147024894, QStringLiteral("WshShell.RegRead"),
                QStringLiteral("Impossibile aprire la chiave del Registro di sistema \"") + shared::nomeRadice(root) + u'\\' + key
                    + QStringLiteral("\" per la lettura."));
        return v.toString();
    };
    const QString program = read(std::int32_t(0x80000001u), QStringLiteral("Software\\Clients\\Mail\\"));
    return expandEnvironment(read(std::int32_t(0x80000002u),
        QStringLiteral("SOFTWARE\\Clients\\Mail\\") + program + QStringLiteral("\\shell\\open\\command\\")));
}

QString UtilFunctionsImpl::EseguiComandoConsole(const QString& sCmdLine)
{
    return console().GetCommandOutput(sCmdLine, true, true, true);
}

QString UtilFunctionsImpl::EseguiComandoConsoleWSH(const QString& sCmdLine)
{
    const Finished f = runAndWait(sCmdLine);
    if (!f.started)
        throw ComError(-2147024894, QStringLiteral("WshShell.Run"), f.error);
    // The text is the exit code, such as "3"; the command's own output is not returned.
    return QString::number(f.exitCode);
}

bool UtilFunctionsImpl::ShellAndWait(const QString& fileName)
{
    const Finished f = runAndWait(fileName);
    if (!f.started) {
        message(f.error);
        return false;
    }
    return true;
}

// An empty result means success. Refused addresses and ComErrors come back as a number, a space,
// the description and a line end, so the caller must look at the text.
QString UtilFunctionsImpl::DownloadFile(const QString& RemoteUrl, const QString& LocalFileName)
{
    const QUrl url(RemoteUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Checked before the tool starts: RemoteUrl is passed as a bare argument, and one such as
    // "-o/tmp/x" would be read as an option. Having no scheme, it stops here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return QString::number(ComError::InvalidCall)
            + QStringLiteral(" Indirizzo non ammesso: si scarica solo da indirizzi http o https\r\n");
    try {
        // A list of arguments needs no quoting of spaces in the file name. --fail turns a status
        // such as 404 into an error instead of saving the server's page, and --proto limits the
        // tool to the two schemes.
        return console().GetCommandOutputArgs(
            {QStringLiteral("curl"), QStringLiteral("--fail"), QStringLiteral("--silent"), QStringLiteral("--show-error"),
                QStringLiteral("--proto"), QStringLiteral("=http,https"), QStringLiteral("-o"), LocalFileName, RemoteUrl},
            true, true, true);
    } catch (const ComError& e) {
        return QString::number(e.number()) + u' ' + e.description() + QStringLiteral("\r\n");
    }
}

void UtilFunctionsImpl::Pausa(const Value& secondi)
{
    // Text is read the Italian way, so "0,3" is 0.3 seconds; text that is no number leaves the
    // optional empty.
    const auto seconds = secondi.type() == Value::Type::Text ? italian::parseNumber(secondi.toString())
                                                             : std::optional<double>(secondi.toDouble());
    if (!seconds)
        raise(ComError::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
    // A monotonic clock: midnight and changes of the system time do not move it.
    QElapsedTimer clock;
    clock.start();
    const double limitMs = *seconds * 1000.0;
    while (double(clock.elapsed()) < limitMs) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // Sleeps 5 ms at most, so windows stay responsive, and less near the end: with 300 ms
        // asked and 298 gone, 2. The lower bound matters because the clock may pass the limit
        // after the loop's test, and a negative number must not become unsigned.
        QThread::msleep(static_cast<unsigned long>(std::clamp(limitMs - double(clock.elapsed()), 0.0, 5.0)));
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace fx::util
