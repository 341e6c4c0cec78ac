// Two workstations upgrading one database while the turn of the one upgrading is lost: its
// session ended on the server, or a turn file this account may only read.
#include "platform/db/PgConnection.h"
#include "platform/db/SessionPool.h"
#include "testsupport/AggiornamentoDiProva.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace fx;
using namespace fx::schema;
using namespace fx::schema::prova;

namespace {

std::string testo(const QStringList& righe)
{
    return righe.join(u' ').toStdString();
}

// How the server ends the session that holds the turn.
enum class Fine { Terminata, InattivaInTransazione };

struct NomeFine {
    std::string operator()(const testing::TestParamInfo<Fine>& i) const
    {
        return i.param == Fine::Terminata ? "Terminata" : "InattivaInTransazione";
    }
};

// The server's own limit for a transaction left idle, short enough to be waited for.
constexpr int LimiteInattivaMs = 3000;

// On PostgreSQL alone, where the tests run on it.
std::vector<Fine> fini()
{
    if (test::TestDatabase::postgres().empty())
        return {};
    return {Fine::Terminata, Fine::InattivaInTransazione};
}

class TurnoPerso : public ::testing::TestWithParam<Fine> {
protected:
    void SetUp() override
    {
        d_.crea(QStringLiteral("1.9.7"));
        nome_ = d_.valore(QStringLiteral("Select current_database()")).toString();
        if (GetParam() == Fine::InattivaInTransazione)
            impostaLimite(true);
    }
    void TearDown() override
    {
        if (!nome_.isEmpty() && GetParam() == Fine::InattivaInTransazione)
            impostaLimite(false);
    }

    // Sessions opened from now on have the limit, or have it no longer (the idle ones kept by the
    // pool go, so that none opened before comes back).
    void impostaLimite(bool acceso)
    {
        const auto c = d_.apri();
        static_cast<db::PgConnection&>(*c).runScript(acceso
                ? QStringLiteral("Alter Database \"%1\" Set idle_in_transaction_session_timeout = %2")
                      .arg(nome_)
                      .arg(LimiteInattivaMs)
                : QStringLiteral("Alter Database \"%1\" Reset idle_in_transaction_session_timeout").arg(nome_));
        db::dropIdleSessions(d_.cs());
    }

    // The session that holds the turn between two steps: the one with an advisory lock and a
    // transaction with nothing running. 0 when none does.
    long long sessioneDelTurno() const
    {
        const auto rs = d_.apri()->openRecordset(
            QStringLiteral("Select a.pid From pg_stat_activity a Where a.state = 'idle in transaction' And a.datname = "
                           "current_database() And Exists (Select 1 From pg_locks l Where l.pid = a.pid And l.locktype = "
                           "'advisory')"),
            db::CursorType::Static);
        long long pid = 0;
        int n = 0;
        for (; !rs->eof(); rs->moveNext(), ++n) pid = rs->value(0).toInt();
        EXPECT_LE(n, 1);
        return pid;
    }

    // Ends the turn's session as the parameter says and returns once it has ended.
    void finisciTurno()
    {
        const long long pid = sessioneDelTurno();
        if (GetParam() == Fine::Terminata) {
            ASSERT_NE(pid, 0);
            ASSERT_TRUE(d_.valore(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(pid)).toBool());
            return;
        }
        // The server ends it by its limit: waited for as the server's own event, checked where
        // the sessions are listed, bounded far past the limit.
        const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(20 * LimiteInattivaMs);
        const QString viva = QStringLiteral("Select Count(*) From pg_stat_activity Where pid = %1").arg(pid);
        while (pid != 0 && d_.valore(viva).toInt() != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), fine) << "the server did not end the idle turn";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    Database d_{db::Engine::PostgreSQL};
    QString nome_;
};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TurnoPerso);
INSTANTIATE_TEST_SUITE_P(Fini, TurnoPerso, ::testing::ValuesIn(fini()), NomeFine());

// Every step's start and end, of every workstation, in the order they happened.
struct Registro {
    std::mutex m;
    QStringList voci;
    void segna(const QString& voce)
    {
        const std::lock_guard l(m);
        voci << voce;
    }
    // Two steps side by side: one started before the other had ended.
    bool accanto()
    {
        const std::lock_guard l(m);
        int aperti = 0;
        for (const QString& v : voci) {
            aperti += v.startsWith(u'+') ? 1 : -1;
            if (aperti > 1)
                return true;
        }
        return false;
    }
};

struct Postazione : ReporterAggiornamentoDiProva {
    Postazione(Registro& r, QString n) : registro(r), nome(std::move(n)) { }
    Registro& registro;
    QString nome;
    std::function<void()> finestra; // its window comes up: before its first write
    std::function<void(const QString&)> ognuna; // whatever it says it does
    std::function<void(const QString&)> dentro; // inside a step, its write open
    std::function<void(const QString&)> dopo; // between two steps
    void mostra(const QString& t) override
    {
        ReporterAggiornamentoDiProva::mostra(t);
        if (finestra)
            finestra();
    }
    void passoInCorso(const QString& o) override
    {
        ReporterAggiornamentoDiProva::passoInCorso(o);
        if (ognuna)
            ognuna(o);
        if (o.startsWith(QLatin1String("Aggiornamento alla versione"))) {
            registro.segna(u'+' + nome);
            if (dentro)
                dentro(o);
        }
    }
    void passoCompletato(const QString& l) override
    {
        ReporterAggiornamentoDiProva::passoCompletato(l);
        if (l.startsWith(QLatin1String("Aggiornamento alla versione"))) {
            registro.segna(u'-' + nome);
            if (dopo)
                dopo(l);
        }
    }
};

// The other workstation, B, its upgrade on a thread of its own: its error kept, and the moment it
// first waits for the one that holds the turn (or its end, whichever comes first) told once.
struct PostazioneAccanto : Postazione {
    explicit PostazioneAccanto(Registro& r) : Postazione(r, QStringLiteral("B"))
    {
        ognuna = [this](const QString& o) {
            if (o == AttesaAltraPostazione)
                attende();
        };
    }
    ~PostazioneAccanto() { unisci(); }
    // allaFine runs on the thread once the upgrade has ended.
    void avvia(const QString& cs, std::function<void()> allaFine = {})
    {
        filo = std::thread([this, cs, allaFine = std::move(allaFine)] {
            try {
                Aggiornamento(cs, *this, {}).AggiornaDatabase();
            } catch (const std::exception& e) {
                errore = e.what();
            }
            attende();
            if (allaFine)
                allaFine();
        });
    }
    bool avviata() const { return filo.joinable(); }
    void aspettaCheAttenda() const { inAttesa_.wait(); }
    void unisci()
    {
        if (filo.joinable())
            filo.join();
    }
    std::string errore;

private:
    void attende()
    {
        std::call_once(detto_, [this] { attesa_.set_value(); });
    }
    std::thread filo;
    std::promise<void> attesa_;
    std::shared_future<void> inAttesa_ = attesa_.get_future().share();
    std::once_flag detto_;
};

// The upgrade's turn ended on the server after its first step: the next step notices it and
// takes it again before it runs, so that at every later step another workstation finds it held.
TEST_P(TurnoPerso, ALostTurnIsTakenAgainBeforeTheNextStep)
{
    Registro registro;
    Postazione a(registro, QStringLiteral("A"));
    bool perso = false;
    QStringList liberoDurante;
    a.dopo = [&](const QString&) {
        if (std::exchange(perso, true))
            return;
        finisciTurno();
        if (GetParam() == Fine::InattivaInTransazione)
            impostaLimite(false);
    };
    a.dentro = [&](const QString& passo) {
        if (!perso)
            return;
        db::TurnLock altra(d_.cs(), TurnoAggiornamento);
        if (altra.take()) {
            liberoDurante << passo;
            altra.leave();
        }
    };
    Aggiornamento(d_.cs(), a, {}).AggiornaDatabase();
    EXPECT_TRUE(perso);
    EXPECT_EQ(testo(liberoDurante), "");
    EXPECT_EQ(testo(a.passi()), testo(passiDa(QStringLiteral("1.9.8"))));
    EXPECT_TRUE(a.errori.empty());
    EXPECT_EQ(d_.versione().toStdString(), VersioneCorrente.toStdString());
}

// Another workstation waits for the turn; the first one's turn ends between its first step and
// the next: the other takes it and goes on from the step after, while the first waits for it and
// then runs none again. No step runs twice, none beside another, neither start fails.
TEST_P(TurnoPerso, AnotherWorkstationTakesALostTurnAndNoStepRunsTwice)
{
    Registro registro;
    Postazione a(registro, QStringLiteral("A"));
    PostazioneAccanto b(registro);
    std::promise<void> finitaB;
    a.dentro = [&](const QString&) {
        if (b.avviata())
            return;
        // The other starts while this one's first step is written, not yet committed.
        b.avvia(d_.cs(), [&] { finitaB.set_value(); });
        b.aspettaCheAttenda();
    };
    bool perso = false;
    a.dopo = [&](const QString&) {
        if (std::exchange(perso, true))
            return;
        finisciTurno();
        finitaB.get_future().wait();
    };
    std::string erroreA;
    try {
        Aggiornamento(d_.cs(), a, {}).AggiornaDatabase();
    } catch (const std::exception& e) {
        erroreA = e.what();
    }
    b.unisci();
    EXPECT_EQ(erroreA, "");
    EXPECT_EQ(b.errore, "");
    EXPECT_TRUE(perso);
    EXPECT_TRUE(b.operazioni.contains(AttesaAltraPostazione));
    EXPECT_EQ(testo(a.passi()), "1.9.8");
    EXPECT_EQ(testo(a.passi() + b.passi()), testo(passiDa(QStringLiteral("1.9.8"))));
    EXPECT_FALSE(registro.accanto()) << testo(registro.voci);
    EXPECT_TRUE(a.errori.empty());
    EXPECT_TRUE(b.errori.empty());
    EXPECT_EQ(d_.versione().toStdString(), VersioneCorrente.toStdString());
}

// Without the server's limit for an idle transaction, which would end the sessions the test
// holds: a turn ended from outside.
std::vector<Fine> soloTerminata()
{
    return test::TestDatabase::postgres().empty() ? std::vector<Fine>{} : std::vector<Fine>{Fine::Terminata};
}

class TurnoSulServer : public TurnoPerso { };
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TurnoSulServer);
INSTANTIATE_TEST_SUITE_P(Fini, TurnoSulServer, ::testing::ValuesIn(soloTerminata()), NomeFine());

// A workstation waiting for another's turn keeps no transaction open between its tries, so that
// the server's limit for an idle transaction never ends its session; it goes on once the turn is
// free and runs the whole chain.
TEST_P(TurnoSulServer, AWaitingWorkstationKeepsNoTransactionOpen)
{
    db::TurnLock altra(d_.cs(), TurnoAggiornamento);
    ASSERT_TRUE(altra.take());
    const long long pidAltra = altra.server()->scalar(QStringLiteral("Select pg_backend_pid()")).toInt();
    Registro registro;
    PostazioneAccanto b(registro);
    b.avvia(d_.cs());
    b.aspettaCheAttenda();
    // Told once its first try failed: from then on it waits.
    const long long aperte = d_.valore(QStringLiteral("Select Count(*) From pg_stat_activity Where datname = "
                                                      "current_database() And state = 'idle in transaction' And pid <> %1")
                                           .arg(pidAltra))
                                 .toInt();
    altra.leave();
    b.unisci();
    EXPECT_EQ(aperte, 0);
    EXPECT_EQ(b.errore, "");
    EXPECT_EQ(testo(b.passi()), testo(passiDa(QStringLiteral("1.9.8"))));
    EXPECT_EQ(d_.versione().toStdString(), VersioneCorrente.toStdString());
}

// The turn lost while its step writes: the other workstation takes the turn and waits for that
// step under its window, not in its own write's lock wait (which refuses it once the step lasts
// longer), then goes on after it; the first one waits for the other's turn and runs none again.
TEST_P(TurnoSulServer, TheOtherWaitsForAStepWhoseTurnWasLostNotForItsLock)
{
    Registro registro;
    Postazione a(registro, QStringLiteral("A"));
    PostazioneAccanto b(registro);
    long long turnoA = 0;
    a.finestra = [&] { turnoA = sessioneDelTurno(); };
    std::string visto;
    a.dentro = [&](const QString&) {
        if (b.avviata())
            return;
        b.avvia(d_.cs());
        b.aspettaCheAttenda();
        ASSERT_NE(turnoA, 0);
        ASSERT_TRUE(d_.valore(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(turnoA)).toBool());
        // What the other does once it has the turn, seen where the sessions are listed: waits in a
        // lock (its write begun beside this step), or tries the steps' lock and waits.
        const QString inBlocco = QStringLiteral(
            "Select Count(*) From pg_stat_activity Where datname = current_database() And wait_event_type = 'Lock'");
        const QString provato = QStringLiteral("Select Count(*) From pg_stat_activity Where datname = current_database() "
                                               "And state = 'idle in transaction' And strpos(query, 'fx_turno_prova') > 0");
        const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (visto.empty()) {
            if (d_.valore(inBlocco).toInt() > 0)
                visto = "its write waits in a lock";
            else if (d_.valore(provato).toInt() > 0)
                visto = "waits for the step";
            else if (std::chrono::steady_clock::now() > fine)
                visto = "nothing";
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    std::string erroreA;
    try {
        Aggiornamento(d_.cs(), a, {}).AggiornaDatabase();
    } catch (const std::exception& e) {
        erroreA = e.what();
    }
    b.unisci();
    EXPECT_EQ(visto, "waits for the step");
    EXPECT_EQ(erroreA, "");
    EXPECT_EQ(b.errore, "");
    EXPECT_TRUE(b.operazioni.contains(AttesaAltraPostazione));
    EXPECT_EQ(testo(a.passi()), "1.9.8");
    EXPECT_EQ(testo(a.passi() + b.passi()), testo(passiDa(QStringLiteral("1.9.8"))));
    EXPECT_FALSE(registro.accanto()) << testo(registro.voci);
    EXPECT_EQ(d_.versione().toStdString(), VersioneCorrente.toStdString());
}

// As another account: one that may write the database but only read the turn's file beside it.
// The superuser reads and writes any file: the test takes a plain account's rights meanwhile.
class ComeAltroUtente {
public:
    ComeAltroUtente()
    {
        if (::geteuid() == 0)
            attivo_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~ComeAltroUtente()
    {
        if (attivo_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    bool pronto() const { return ::geteuid() != 0; }

private:
    bool attivo_ = false;
};

// SQLite: the turn's file open only to read cannot be locked to keep others out: the upgrade is
// refused, saying which file and what to do, and runs no step without its turn. An account that
// may not write the database either writes nothing a turn keeps apart: its start goes on.
TEST(TurnoSuSqlite, ATurnFileThisAccountMayOnlyReadRefusesTheUpgrade)
{
    const struct {
        const char* nome;
        const QString& versione;
        bool databaseScrivibile;
        bool rifiutato;
    } casi[] = {
        {"the database written, the turn's file only read", VersioneBase, true, true},
        {"both only read", VersioneCorrente, false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Database d(db::Engine::SQLite);
        d.crea(c.versione);
        const QString file = db::ConnectionString::parse(d.cs()).dataSource;
        db::dropIdleSessions(d.cs());
        const QString cartella = QFileInfo(file).absolutePath();
        // The folder the other account writes its journal in, and the way to it.
        ASSERT_TRUE(QFile::setPermissions(cartella,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        // The temporary folder included: test.sh makes it for its own user alone.
        for (QDir su(cartella); su.cdUp() && su.absolutePath().startsWith(QDir(QDir::tempPath()).absolutePath());)
            ASSERT_TRUE(QFile::setPermissions(su.absolutePath(), QFile::permissions(su.absolutePath()) | QFile::ExeOther));
        const QString porta = file + TurnoAggiornamento.fileSuffix;
        {
            db::TurnLock prima(d.cs(), TurnoAggiornamento); // the file made as the first account makes it
        }
        const auto tutti
            = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        const auto lettura = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        for (const QString& f : QDir(cartella).entryList(QDir::Files))
            ASSERT_TRUE(QFile::setPermissions(cartella + u'/' + f, tutti)) << f.toStdString();
        ASSERT_TRUE(QFile::setPermissions(porta, lettura));
        if (!c.databaseScrivibile) {
            ASSERT_TRUE(QFile::setPermissions(file, lettura));
        }
        std::string errore;
        ReporterAggiornamentoDiProva r;
        {
            const ComeAltroUtente altro;
            ASSERT_TRUE(altro.pronto());
            try {
                Aggiornamento(d.cs(), r, {}).AggiornaDatabase();
            } catch (const db::DbError& e) {
                errore = e.description().toStdString();
            }
        }
        if (c.rifiutato) {
            EXPECT_NE(errore.find(QFile::encodeName(porta).toStdString()), std::string::npos) << errore;
            EXPECT_NE(errore.find("permesso di scrittura"), std::string::npos) << errore;
        } else {
            EXPECT_EQ(errore, "");
        }
        EXPECT_EQ(testo(r.passi()), "");
        EXPECT_EQ(r.mostrato, r.chiuso);
        EXPECT_EQ(d.versione().toStdString(), c.versione.toStdString());
    }
}

} // namespace
