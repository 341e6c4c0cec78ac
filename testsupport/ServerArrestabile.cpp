/*
 * Runs a private PostgreSQL or MariaDB server as a child process, one for each engine. di() makes
 * the object, has prepara create the data folder and starts the server through avvia, which
 * returns once attendiPronto finds it ready. ferma stops the process but keeps the data, so a
 * later avvia continues from it. pid_ carries the state between them: above 0 there is a child to
 * signal and wait for, 0 means none, so outside the destructor whoever reaps the child must also
 * reset it.
 */
#include "testsupport/ServerArrestabile.h"

#include "platform/types/Error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fx::test {

namespace {

[[noreturn]] void fallito(const QString& perche)
{
    throw Error(Error::Generic, QStringLiteral("ServerArrestabile"), perche);
}

// The service's user the server runs as when the tests run as root (initdb refuses root);
// the tests' own user otherwise.
struct Utente {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
};

Utente utenteDi(const char* servizio)
{
    // Starts as the process's own ids; they are replaced only under root, which may switch to
    // another user.
    Utente u;
    if (::getuid() != 0)
        return u;
    const passwd* p = ::getpwnam(servizio);
    if (!p)
        fallito(QStringLiteral("l'utente %1 non esiste: il server non può girare come root").arg(QString::fromLatin1(servizio)));
    u.uid = p->pw_uid;
    u.gid = p->pw_gid;
    return u;
}

// A program started as that user, its output appended to the log; fineConIlPadre is the signal
// it gets when the test program ends, however it ends (0: none).
int lancia(const QStringList& argomenti, const Utente& utente, const QString& log, int fineConIlPadre)
{
    // The arguments are converted before the fork because the child must not allocate memory:
    // another thread may have held the allocator's lock at that moment. The pointers are taken in
    // a second loop, when testi no longer grows.
    std::vector<QByteArray> testi;
    for (const QString& a : argomenti) testi.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& t : testi) argv.push_back(t.data());
    argv.push_back(nullptr);
    const QByteArray file = QFile::encodeName(log);
    // Lets the child notice that the test program died before prctl took effect. getppid() then
    // differs from this value, no signal would ever come, and the child leaves with 125.
    const pid_t padre = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        fallito(QStringLiteral("fork non riuscita per %1").arg(argomenti.front()));
    if (pid == 0) {
        // Only calls safe after a fork in a program with threads.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        const int nulla = ::open("/dev/null", O_RDONLY);
        if (nulla >= 0)
            ::dup2(nulla, STDIN_FILENO);
        // The group goes first: after setuid the process is no longer root and could not change
        // it.
        if (::getuid() == 0 && (::setgid(utente.gid) != 0 || ::setuid(utente.uid) != 0))
            ::_exit(126);
        // After the change of user, which forgets it.
        if (fineConIlPadre != 0 && (::prctl(PR_SET_PDEATHSIG, fineConIlPadre) != 0 || ::getppid() != padre))
            ::_exit(125);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent gets a pid even when the program cannot run. That failure shows only in the exit
    // code: 125 or 126 from the steps before execv, 127 when execv itself fails.
    return int(pid);
}

// Waits for the child and reaps it, starting again when a signal interrupts the wait. A death by
// signal is reported as the shell does: SIGKILL (9) gives 137, so it never looks like success.
int attendiFine(int pid)
{
    int stato = 0;
    while (::waitpid(pid_t(pid), &stato, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
}

// waitpid gives 0 only while the child runs. When the child has ended this call reaps it, so after
// a false answer the pid must be neither signalled nor waited for again.
bool ancoraVivo(int pid)
{
    int stato = 0;
    return ::waitpid(pid_t(pid), &stato, WNOHANG) == 0;
}

QString programmaPostgres()
{
    // The highest version installed.
    QStringList versioni = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9" would come before "16". A name that is not a whole
    // number, such as "9.6", counts as 0 and goes last.
    std::sort(versioni.begin(), versioni.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versioni) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        // A version folder without the server programs is passed over and the next lower one is
        // tried.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/postgres")))
            return bin;
    }
    fallito(QStringLiteral("PostgreSQL non trovato (nessun initdb in /usr/lib/postgresql/*/bin)"));
}

QString programmaMaria(const QString& nome)
{
    // With explicit folders findExecutable does not look in PATH, which often lacks /usr/sbin for
    // ordinary users.
    const QString p = QStandardPaths::findExecutable(nome, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (p.isEmpty())
        fallito(QStringLiteral("MariaDB non trovato (%1 mancante): installare mariadb-server").arg(nome));
    return p;
}

const char* servizio(db::Engine engine)
{
    return engine == db::Engine::PostgreSQL ? "postgres" : "mysql";
}

} // namespace

ServerArrestabile& ServerArrestabile::di(db::Engine engine)
{
    static std::map<db::Engine, std::unique_ptr<ServerArrestabile>> server;
    auto& s = server[engine];
    if (!s) {
        if (engine == db::Engine::SQLite)
            fallito(QStringLiteral("SQLite non ha un server"));
        // Stored in the map only after prepara succeeds. If it throws, the local pointer removes
        // the half-made folder and the next call begins afresh. The constructor is private, so
        // std::make_unique cannot be used.
        std::unique_ptr<ServerArrestabile> nuovo(new ServerArrestabile(engine));
        nuovo->prepara();
        s = std::move(nuovo);
    }
    // Also true when a test left the server stopped, or when an earlier start failed: the same
    // data is started again.
    if (!s->attivo())
        s->avvia();
    return *s;
}

ServerArrestabile::ServerArrestabile(db::Engine engine) : engine_(engine) { }

ServerArrestabile::~ServerArrestabile()
{
    // The data is about to be deleted, so no orderly shutdown is needed. PostgreSQL gets SIGQUIT
    // instead of SIGKILL so that its main process can still end its children.
    if (pid_ > 0) {
        ::kill(pid_t(pid_), engine_ == db::Engine::PostgreSQL ? SIGQUIT : SIGKILL);
        // The folder may go only after the process has ended, or the server could still be writing
        // in it.
        attendiFine(pid_);
    }
    if (!cartella_.isEmpty())
        QDir(cartella_).removeRecursively();
}

// The folder in memory where the system has one (the server's files are written often), and
// the server's data made in it once.
void ServerArrestabile::prepara()
{
    const QByteArray base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? "/dev/shm" : "/tmp";
    QByteArray modello = base + "/fixora-arrestabile-XXXXXX";
    if (!::mkdtemp(modello.data()))
        fallito(QStringLiteral("impossibile creare la cartella del server in %1").arg(QString::fromLatin1(base)));
    // Set as soon as the folder exists: if a later step throws, the destructor finds it here and
    // removes it.
    cartella_ = QFile::decodeName(modello);
    const Utente u = utenteDi(servizio(engine_));
    // The server's user must own the folder to create data, the socket and temporary files in it.
    if (::chown(modello.constData(), u.uid, u.gid) != 0 || ::chmod(modello.constData(), 0700) != 0)
        fallito(QStringLiteral("la cartella %1 non può passare all'utente del server").arg(cartella_));
    const QString log = cartella_ + QStringLiteral("/prepara.log");
    QStringList comando;
    if (engine_ == db::Engine::PostgreSQL) {
        programmi_ = programmaPostgres();
        // The local accounts are made without a password, here and for MariaDB below; this is why
        // stringa names only a user.
        comando = {programmi_ + QStringLiteral("/initdb"), QStringLiteral("-D"), cartella_ + QStringLiteral("/data"),
            QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
            QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")};
    } else {
        comando = {programmaMaria(QStringLiteral("mariadb-install-db")), QStringLiteral("--no-defaults"),
            QStringLiteral("--datadir=") + cartella_ + QStringLiteral("/data"),
            QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
            QStringLiteral("--tmpdir=") + cartella_};
    }
    // The log's end goes into the message, because the folder holding the log is deleted when this
    // error leaves di().
    if (attendiFine(lancia(comando, u, log, SIGKILL)) != 0)
        fallito(QStringLiteral("%1 non è riuscito a creare il server: %2").arg(comando.front(), finaleLog()));
}

QString ServerArrestabile::stringa(const QString& database) const
{
    // Host is the folder of the socket, not a machine. The port is only part of the socket's file
    // name (.s.PGSQL.5432), so it must match the -p given in avvia.
    if (engine_ == db::Engine::PostgreSQL)
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=5432;Database=%2;User ID=postgres").arg(cartella_, database);
    return QStringLiteral("Provider=MariaDB;Socket=%1/mysqld.sock;Database=%2;User ID=root").arg(cartella_, database);
}

void ServerArrestabile::avvia()
{
    // A second process on the same data folder must not be started.
    if (pid_ > 0)
        return;
    const Utente u = utenteDi(servizio(engine_));
    const QString log = cartella_ + QStringLiteral("/server.log");
    const QString data = cartella_ + QStringLiteral("/data");
    // Both servers give up writing safely to disk in exchange for speed; the data needs to survive
    // ferma and avvia, not a crash of the machine.
    if (engine_ == db::Engine::PostgreSQL) {
        // The socket alone, in the server's folder: no port of the machine is taken.
        pid_ = lancia({programmi_ + QStringLiteral("/postgres"), QStringLiteral("-D"), data, QStringLiteral("-k"), cartella_,
                          QStringLiteral("-p"), QStringLiteral("5432"), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                          QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                          QStringLiteral("full_page_writes=off"), QStringLiteral("-c"), QStringLiteral("max_connections=60")},
            u, log, SIGQUIT);
    } else {
        pid_ = lancia(
            {programmaMaria(QStringLiteral("mariadbd")), QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                QStringLiteral("--socket=") + cartella_ + QStringLiteral("/mysqld.sock"),
                QStringLiteral("--pid-file=") + cartella_ + QStringLiteral("/mysqld.pid"),
                QStringLiteral("--tmpdir=") + cartella_, QStringLiteral("--skip-networking"),
                QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--innodb-log-file-size=16M"),
                QStringLiteral("--innodb-flush-log-at-trx-commit=0"), QStringLiteral("--character-set-server=utf8mb4"),
                QStringLiteral("--collation-server=utf8mb4_unicode_ci")},
            u, log, SIGTERM);
    }
    attendiPronto();
}

// Ready when PostgreSQL marks its pid file so (as pg_ctl -w reads it), or when MariaDB takes a
// connection; a server that ends meanwhile stops the wait at once.
void ServerArrestabile::attendiPronto()
{
    const QDeadlineTimer limite(std::chrono::seconds{60});
    for (;;) {
        // Checked before readiness in each round, so a server that fails at once is reported
        // without waiting for the limit.
        if (!ancoraVivo(pid_)) {
            // ancoraVivo has already reaped the child. With the old pid kept, the destructor could
            // signal an unrelated process that received the same number.
            pid_ = 0;
            fallito(QStringLiteral("il server non si è avviato: %1").arg(finaleLog()));
        }
        if (engine_ == db::Engine::PostgreSQL) {
            QFile pid(cartella_ + QStringLiteral("/data/postmaster.pid"));
            if (pid.open(QIODevice::ReadOnly)) {
                // The state is the eighth line, index 7, padded with spaces, hence trimmed().
                // While the server is still writing the file there may be fewer lines, and the
                // next round reads it again. An orderly stop removes the file, so a restart does
                // not find the old "ready".
                const QList<QByteArray> righe = pid.readAll().split('\n');
                if (righe.size() > 7 && righe[7].trimmed() == "ready")
                    return;
            }
        } else {
            try {
                db::Connection::open(stringa(QStringLiteral("mysql")))->close();
                return;
            } catch (const std::exception&) {
                // not yet
            }
        }
        if (limite.hasExpired()) {
            // Stopped before the log is read, so that no child remains and the message includes
            // what the server wrote while closing.
            ferma();
            fallito(QStringLiteral("il server non è pronto dopo 60 secondi: %1").arg(finaleLog()));
        }
        QThread::msleep(20);
    }
}

void ServerArrestabile::ferma()
{
    if (pid_ <= 0)
        return;
    // SIGINT: PostgreSQL's fast shutdown; SIGTERM: MariaDB's shutdown.
    ::kill(pid_t(pid_), engine_ == db::Engine::PostgreSQL ? SIGINT : SIGTERM);
    // Waiting here lets avvia follow at once: the old process has released the data folder and the
    // socket.
    attendiFine(pid_);
    pid_ = 0;
}

QString ServerArrestabile::finaleLog() const
{
    QString testo;
    // Takes the last 2000 bytes of each log; a file that does not exist yet, such as server.log
    // during prepara, is skipped.
    for (const char* nome : {"/prepara.log", "/server.log"}) {
        QFile f(cartella_ + QLatin1String(nome));
        if (f.open(QIODevice::ReadOnly))
            testo += QString::fromUtf8(f.readAll().right(2000));
    }
    return testo.trimmed();
}

} // namespace fx::test
