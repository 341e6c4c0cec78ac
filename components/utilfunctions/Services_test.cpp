/*
 * Checks the utility services through the interface that makeUtilFunctions returns, on real files,
 * processes and sockets. A shared fixture gives the tests temporary folders, points the settings
 * and temporary-file variables at them, and catches messages through TestUi. Where a service would
 * reach outside, a test puts in a replacement: a recording desktop opener, a small web server on
 * this machine, or a child program steered by its arguments. Window and download tests depend on
 * the Qt event loop, so the order of showing, calling and processing events matters.
 */
#include "components/utilfunctions/TestUi.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "testsupport/AttesaFile.h"

#include "platform/os/Desktop.h"
#include "platform/os/Settings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using fx::Value;

namespace {

constexpr std::int32_t HKCU = std::int32_t(0x80000001u);
constexpr std::int32_t HKLM = std::int32_t(0x80000002u);
const QString kChild = fx::test::buildPath(CONSOLE_TEST_CHILD);

// Settings and temporary files of the test in folders of its own.
class Services : public ::testing::Test {
protected:
    // Members are built before this body, so u already exists when the variables are set: the
    // tests count on the services reading them at call time, not at creation.
    Services()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("TMPDIR", temp.path().toLocal8Bit());
    }
    ~Services() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("TMPDIR");
        // Drops the opener a test may have set; its lambda refers to that test's local list, which
        // is gone by now.
        fx::os::setDesktopOpener({});
    }
    QString file(const char* name) const { return work.filePath(QString::fromLatin1(name)); }

    // Declared before u, so the folders are removed only after u is destroyed.
    QTemporaryDir config, temp, work;
    std::unique_ptr<fx::UtilFunctions> u = fx::makeUtilFunctions();
    TestUi ui;
};

// Gives the number of the ComError that f throws. No error fails the test and returns 0; other
// exceptions pass through.
template <typename F> int errorNumber(F f)
{
    try {
        f();
    } catch (const fx::ComError& e) {
        return e.number();
    }
    ADD_FAILURE() << "the call did not fail";
    return 0;
}

// A file that cannot be opened gives empty bytes too, so a missing and an empty file look alike
// here.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A web server on the loopback that answers every request with one status and body.
class TinyHttp {
public:
    TinyHttp(QByteArray status, QByteArray body, QByteArray headers = {})
        : status_(std::move(status)), body_(std::move(body)), headers_(std::move(headers))
    {
        // No port is given, so the system picks a free one, which url() reads back. Requests are
        // answered only while this thread handles events, so the download call has to do that
        // while it waits.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request_ += s->readAll();
                    // A request may arrive in pieces; the answer waits for the blank line that
                    // ends its headers. request_ is never cleared, so a server object is meant for
                    // one request.
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 " + status_ + "\r\n" + headers_ + "Content-Length: " + QByteArray::number(body_.size())
                        + "\r\nConnection: close\r\n\r\n" + body_);
                    // Closes after the pending bytes are written, so the answer is not cut short.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromLatin1(path));
    }
    const QByteArray& request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray status_, body_, headers_, request_;
};

} // namespace

TEST_F(Services, TemporaryNamesAreDistinctAndPrivate)
{
    const QString a = u->GetFileTemporaneo(QStringLiteral("Web"), QStringLiteral("db"));
    const QString b = u->GetFileTemporaneo(QStringLiteral("Web"), QStringLiteral("db"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(temp.path() + QStringLiteral("/fixora-")));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("Web")));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".db")));
    EXPECT_FALSE(QFileInfo::exists(a));
    // Each name leaves its empty marker file.
    EXPECT_EQ(QDir(QFileInfo(a).absolutePath()).entryList({QStringLiteral("Web*.TMP")}, QDir::Files).size(), 2);
}

TEST_F(Services, PathParts)
{
    struct Case {
        const char* path;
        const char* name;
        const char* parent;
    };
    // The edge rows: a final separator gives an empty file name but still the parent above that
    // folder, a bare name has no parent, and "/logo.png" must give the root, not nothing.
    const Case cases[] = {
        {"/home/negozio/Archivi/FixoraDB.db", "FixoraDB.db", "/home/negozio/Archivi"},
        {"C:\\Fixora\\Archivi\\FixoraDB.mdb", "FixoraDB.mdb", "C:\\Fixora\\Archivi"},
        {"FixoraDB.db", "FixoraDB.db", ""},
        {"/home/negozio/Archivi/", "", "/home/negozio"},
        {"/logo.png", "logo.png", "/"},
        {"C:\\Fixora\\SP\\", "", "C:\\Fixora"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u->GetNomeFile(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(u->GetPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.parent)) << c.path;
    }
}

TEST_F(Services, WriteBinaryFileReplacesWholeAndReadsBack)
{
    const QString path = file("dati.bin");
    EXPECT_TRUE(u->WriteBinaryFile(path, QByteArray(5000, 'a')).toBool());
    // The length is passed because the data begins with a zero byte, which would end a plain C
    // string at once. Being shorter than the first 5000 bytes, it also shows that no old tail
    // stays behind.
    EXPECT_TRUE(u->WriteBinaryFile(path, QByteArray("\0\1\2xyz", 6)).toBool());
    EXPECT_EQ(QFileInfo(path).size(), 6);
    EXPECT_EQ(u->ReadBinaryFile(path), QByteArray("\0\1\2xyz", 6));
    // Nothing but the target may remain, so a helper file used for the replacement must be gone.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("dati.bin")});
    EXPECT_EQ(errorNumber([&] { u->WriteBinaryFile(file("manca/dati.bin"), "x"); }), 76);
}

TEST_F(Services, ReadBinaryFileOfAMissingOrEmptyFileFails)
{
    EXPECT_EQ(errorNumber([&] { u->ReadBinaryFile(file("manca.bin")); }), 53);
    EXPECT_FALSE(QFileInfo::exists(file("manca.bin")));
    QFile empty(file("vuoto.bin"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(errorNumber([&] { u->ReadBinaryFile(file("vuoto.bin")); }), 62);
}

TEST_F(Services, RegistryValuesOnTheSettingsStore)
{
    EXPECT_EQ(u->SetValueEx(HKCU, QStringLiteral("Porta"), 1, Value("COM3")), 0);
    EXPECT_EQ(u->SetValueEx(HKCU, QStringLiteral("Velocita"), 4, Value(9600)), 0);
    Value v = Value("prima");
    EXPECT_EQ(u->QueryValueEx(HKCU, QStringLiteral("Porta"), v), 0);
    EXPECT_EQ(v, Value("COM3"));
    EXPECT_EQ(u->QueryValueEx(HKCU, QStringLiteral("Velocita"), v), 0);
    EXPECT_EQ(v, Value(9600));

    // A missing value reports the system's code, another type -1; the variable is kept.
    v = Value("prima");
    EXPECT_EQ(u->QueryValueEx(HKCU, QStringLiteral("Manca"), v), 2);
    EXPECT_EQ(v, Value("prima"));
    // Written straight to the store, under the root's name and the value's name, since SetValueEx
    // stores only text and numbers.
    fx::os::SettingsStore().setValue(QStringLiteral("HKEY_CURRENT_USER/Binario"), QStringLiteral("binary:0102"));
    EXPECT_EQ(u->QueryValueEx(HKCU, QStringLiteral("Binario"), v), -1);
    EXPECT_EQ(v, Value("prima"));
    // Types other than text and number write nothing.
    EXPECT_EQ(u->SetValueEx(HKCU, QStringLiteral("Altro"), 3, Value("x")), 0);
    EXPECT_EQ(u->QueryValueEx(HKCU, QStringLiteral("Altro"), v), 2);
    EXPECT_EQ(u->SetValueEx(12345, QStringLiteral("X"), 1, Value("x")), 6);
}

TEST_F(Services, RegistryKeysMustExistToBeWritten)
{
    const QString key = QStringLiteral("Software\\Fixora\\Telefono");
    // The key does not exist yet: the write raises nothing and stores nothing, as the empty
    // reading shows. The same call works once CreateNewKey has run.
    u->SetKeyValue(HKCU, key, QStringLiteral("Porta"), Value("COM1"), 1);
    EXPECT_TRUE(u->QueryValue(HKCU, key, QStringLiteral("Porta")).isEmpty());
    u->CreateNewKey(key, HKCU);
    u->SetKeyValue(HKCU, key, QStringLiteral("Porta"), Value("COM1"), 1);
    EXPECT_EQ(u->QueryValue(HKCU, key, QStringLiteral("Porta")), Value("COM1"));
    EXPECT_TRUE(u->QueryValue(HKLM, key, QStringLiteral("Porta")).isEmpty());
    // A new object reads what the first one wrote.
    EXPECT_EQ(fx::makeUtilFunctions()->QueryValue(HKCU, key, QStringLiteral("Porta")), Value("COM1"));
}

TEST_F(Services, DefaultMailProgramFromTheStore)
{
    EXPECT_EQ(errorNumber([&] { u->EmailClientFullPath(); }), -2147024894);
    u->CreateNewKey(QStringLiteral("Software\\Clients\\Mail"), HKCU);
    u->SetKeyValue(HKCU, QStringLiteral("Software\\Clients\\Mail"), QString(), Value("Posta"), 1);
    const QString command = QStringLiteral("SOFTWARE\\Clients\\Mail\\Posta\\shell\\open\\command");
    u->CreateNewKey(command, HKLM);
    qputenv("FIXORA_MAIL_DIR", "/opt/posta");
    // "Posta" from the first key leads to this command, and the variable set above turns it into
    // /opt/posta/posta -compose. The service asks for both keys with a final backslash, the test
    // creates them without: both forms must name the same key.
    u->SetKeyValue(HKLM, command, QString(), Value("%FIXORA_MAIL_DIR%/posta -compose"), 1);
    EXPECT_EQ(u->EmailClientFullPath(), QStringLiteral("/opt/posta/posta -compose"));
    qunsetenv("FIXORA_MAIL_DIR");
}

TEST_F(Services, ShellExecuteWrapperOpensWithTheDesktop)
{
    std::vector<QUrl> opened;
    fx::os::setDesktopOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QFile doc(file("manuale.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    EXPECT_GT(
        u->ShellExecuteWrapper(0, QStringLiteral("open"), QStringLiteral("https://example.com/guida"), QString(), QString(), 1),
        32);
    // The relative name is found in the work folder, so the opener must receive the full path,
    // checked below as opened[1].
    EXPECT_GT(u->ShellExecuteWrapper(0, QStringLiteral("open"), QStringLiteral("manuale.pdf"), QString(), work.path(), 1), 32);
    EXPECT_GT(u->ShellExecuteWrapper(0, QString(), QStringLiteral("mailto:a@example.com"), QString(), QString(), 1), 32);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(file("manuale.pdf")));
    EXPECT_EQ(opened[2].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(u->ShellExecuteWrapper(0, QStringLiteral("open"), file("manca.pdf"), QString(), QString(), 1), 2);
    EXPECT_LE(u->ShellExecuteWrapper(0, QStringLiteral("print"), file("manuale.pdf"), QString(), QString(), 1), 32);
    // Still three: neither the missing file nor the "print" verb reached the opener.
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(Services, ShellExecuteWrapperStartsAProgramWithItsParameters)
{
    // The spaces in the name test that the quoted parameter reaches the program as one argument.
    const QString made = file("avviato tramite shell.txt");
    EXPECT_GT(
        u->ShellExecuteWrapper(0, QStringLiteral("open"), kChild, QStringLiteral("\"file:") + made + u'"', work.path(), 1), 32);
    // The program runs detached and may still be working when the call returns, so the test waits
    // for its file.
    EXPECT_TRUE(fx::test::AttendiFile(made, 20000));
}

TEST_F(Services, SendInputKeyTabMovesTheFocus)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new QLineEdit(&w);
    auto* second = new QLineEdit(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    w.show();
    w.activateWindow();
    first->setFocus();
    // Showing, activating and focusing take effect through events; without this round the focus
    // check below could fail.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    u->SendInputKey(9);
    // The key is only posted by the call; the focus moves when it is delivered.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(Services, WindowsFoundByTitle)
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Archivio SMS"));
    w.show();
    QApplication::processEvents();
    u->MostraFinestra(QStringLiteral("Archivio SMS"));
    EXPECT_EQ(u->ChiudiProgramma(QStringLiteral("Nessuna")), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(u->ChiudiProgramma(QStringLiteral("Archivio SMS")), 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Services, ChiudiAppWithAnUnknownTitleReturnsAtOnce)
{
    EXPECT_TRUE(u->ChiudiApp(QStringLiteral("Nessuna finestra")).isEmpty());
    // The program keeps running: its message loop is not asked to end.
    QEventLoop loop;
    // The timer ends the loop with 7. A quit wrongly queued by ChiudiApp would end it with 0
    // first, so the code tells which one came.
    QTimer::singleShot(50, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST_F(Services, ChiudiAppEndsTheMessageLoopOfItsOwnWindow)
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Sincronizzazione"));
    w.show();
    EXPECT_TRUE(u->ChiudiApp(QStringLiteral("Sincronizzazione")).isEmpty());
    // The quit was queued before this loop starts and is delivered inside it, ending it with 0.
    // The 5-second timer keeps a failure from hanging and shows it as 7.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 0);
}

TEST_F(Services, VolumeSerialNumbers)
{
    const QString path = file("x.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString serial = u->GetVolumeSerialNumber(path);
    EXPECT_FALSE(serial.startsWith(u'0') && serial.size() > 1);
    EXPECT_EQ(serial, serial.toUpper());
    bool ok = false;
    const uint n = serial.toUInt(&ok, 16);
    EXPECT_TRUE(ok);
    // The hexadecimal text is unsigned and GetSerialNumber is signed, so the cast puts both in the
    // same form: FFFFFFFF and -1 are one number.
    EXPECT_EQ(std::int32_t(n), u->GetSerialNumber(work.path()));
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_EQ(u->GetVolumeSerialNumber(file("manca.txt")), QStringLiteral("Non trovato"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Non è possibile aprire il file "));
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("QZ_Servizi"));
    EXPECT_EQ(u->GetSerialNumber(QStringLiteral("/no/such/volume")), 0);
}

TEST_F(Services, NamesAndFolders)
{
    EXPECT_FALSE(u->ComputerNameIs().trimmed().isEmpty());
    qputenv("AllUsersProfile", "C:\\ProgramData");
    qputenv("AppData", "C:\\Users\\x\\AppData\\Roaming");
    EXPECT_EQ(u->GetAllUsersAppData(), QStringLiteral("C:\\ProgramData\\Roaming"));
    qunsetenv("AllUsersProfile");
    qunsetenv("AppData");
    // Without them, the Linux folders: the shared data folder and the user's config folder's name.
    EXPECT_EQ(u->GetAllUsersAppData(), QStringLiteral("/usr/local/share/") + QFileInfo(config.path()).fileName());
}

TEST_F(Services, ConsoleCommandsWithoutAShell)
{
    // The dollar sign, bar and backquotes come back as typed, where a shell would have acted on
    // them. The two streams are joined in the order written: "uno", " due", then the last text.
    EXPECT_EQ(u->EseguiComandoConsole(kChild + QStringLiteral(" out:uno \"err: due\" \"out:$HOME|`id`\"")),
        QStringLiteral("uno due$HOME|`id`"));
    EXPECT_TRUE(u->EseguiComandoConsole(QStringLiteral("/no/such/SondaPorte"))
                    .startsWith(QStringLiteral("Failed to create process, check the path of the command line.")));
    EXPECT_EQ(u->EseguiComandoConsoleWSH(kChild + QStringLiteral(" exit:3")), QStringLiteral("3"));
    EXPECT_EQ(u->EseguiComandoConsoleWSH(kChild), QStringLiteral("0"));
    EXPECT_EQ(errorNumber([&] { u->EseguiComandoConsoleWSH(QStringLiteral("/no/such/program")); }), -2147024894);
}

TEST_F(Services, ShellAndWait)
{
    EXPECT_TRUE(u->ShellAndWait(kChild + QStringLiteral(" sleep:50")));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(u->ShellAndWait(QStringLiteral("/no/such/program")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("/no/such/program")));
}

TEST_F(Services, DownloadFileOverHttp)
{
    TinyHttp server("200 OK", "contenuto scaricato");
    const QString local = file("scaricato.txt");
    EXPECT_EQ(u->DownloadFile(server.url("/file.txt"), local), QString());
    EXPECT_EQ(contentOf(local), QByteArray("contenuto scaricato"));
    EXPECT_TRUE(server.request().startsWith("GET /file.txt "));
}

TEST_F(Services, DownloadFileReportsTheToolsError)
{
    TinyHttp server("404 Not Found", "no");
    const QString out = u->DownloadFile(server.url("/manca.txt"), file("manca.txt"));
    EXPECT_TRUE(out.contains(QStringLiteral("404"))) << out.toStdString();
}

TEST_F(Services, DownloadFileFollowsNoRedirectOutsideHttp)
{
    const QString secret = file("segreto.txt");
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("riservato");
    f.close();
    // The server sends the client on to a local file. If the tool followed, that file's text would
    // land in the download.
    TinyHttp server("302 Found", "", "Location: file://" + secret.toUtf8() + "\r\n");
    const QString local = file("scaricato.txt");
    u->DownloadFile(server.url("/giro"), local);
    EXPECT_FALSE(contentOf(local).contains("riservato"));
}

TEST_F(Services, DownloadFileTakesOnlyHttpAddresses)
{
    // Covers wrong schemes, a missing scheme, a missing host and empty text. All are refused with
    // code 5 before the tool is started.
    for (const char* url : {"file:///etc/passwd", "ftp://example.com/x", "-o/tmp/x", "scp://h/x", "http:///nohost", ""}) {
        const QString out = u->DownloadFile(QString::fromLatin1(url), file("x.txt"));
        EXPECT_TRUE(out.startsWith(QStringLiteral("5 "))) << url;
        EXPECT_TRUE(out.endsWith(QStringLiteral("\r\n"))) << url;
    }
    EXPECT_FALSE(QFileInfo::exists(file("x.txt")));
}

TEST_F(Services, PausaRunsTheWindowEvents)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // A pause of 300 ms leaves time for about 30 ticks of the 10 ms timer; asking for only 3
    // leaves room for a slow machine. The comma also checks that text is read the Italian way.
    u->Pausa(Value("0,3"));
    EXPECT_GE(ticks, 3);
}
