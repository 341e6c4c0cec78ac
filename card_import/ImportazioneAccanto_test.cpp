#include "card_import/ImportazioneDiProva.h"
#include "platform/db/PgConnection.h"

#include "card_import/FileCsv.h"
#include "card_import/Mappatura.h"
#include "card_import/Turno.h"
#include "main/frame/Clienti.h"
#include "platform/db/LockWait.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/Error.h"
#include "shared/NumeroScheda.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ScrittoreSqlite.h"

#include <QFile>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fx::cardimport {
namespace {

using prova::Accanto;
using prova::Importazione;
using prova::ImportazioneSqlite;
using prova::Mappatura;
using prova::Oggi;

// What the threads of a race test tell one another: a flag set under one lock, the wait for
// it, and which thread is running.
struct Segnali {
    std::mutex m;
    std::condition_variable cv;
    void segna(bool& cosa)
    {
        {
            std::lock_guard l(m);
            cosa = true;
        }
        cv.notify_all();
    }
    void aspetta(const bool& cosa)
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return cosa; });
    }
    bool qui(const std::thread::id& chi)
    {
        std::lock_guard l(m);
        return std::this_thread::get_id() == chi;
    }
};

// A card saved on another workstation, on a thread of its own: its id, the error it met and
// its end are told through the signals.
std::thread salvataggioAccanto(
    test::TestDatabase& database, Segnali& segnali, std::thread::id& id, QString& errore, bool* finito = nullptr)
{
    return std::thread([&database, &segnali, &id, &errore, finito] {
        {
            std::lock_guard l(segnali.m);
            id = std::this_thread::get_id();
        }
        try {
            auto altra = database.openAnother();
            altra->writeTransaction([&] {
                altra->execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (?, 'salvata')",
                    {Value(shared::NuovoNumeroScheda(*altra))});
            });
        } catch (const std::exception& e) {
            std::lock_guard l(segnali.m);
            errore = errorDescription(e);
        }
        if (finito)
            segnali.segna(*finito);
    });
}

// An import of file on another workstation, on a thread of its own: its id and its end are told
// through the signals; each line of its status is added to stato (when given), then passed to
// suStato.
std::thread importaAccanto(test::TestDatabase& database, Segnali& segnali, std::thread::id& id, const QString& file,
    QString* stato, std::function<void(const QString&)> suStato, bool* finita = nullptr)
{
    return std::thread([&database, &segnali, &id, file, stato, suStato, finita] {
        {
            std::lock_guard l(segnali.m);
            id = std::this_thread::get_id();
        }
        try {
            auto cn = database.openAnother();
            importaPratiche(*cn, righeCsv(file), Mappatura, Oggi, [&](const QString& t) {
                if (!stato)
                    return;
                {
                    std::lock_guard l(segnali.m);
                    *stato += t;
                }
                suStato(t);
            });
        } catch (const std::exception& e) {
            ADD_FAILURE() << errorDescription(e).toStdString();
        }
        if (finita)
            segnali.segna(*finita);
    });
}

// The turn of the imports, held here as another run holds it while it reads and writes.
class TurnoTenuto {
public:
    explicit TurnoTenuto(test::TestDatabase& database) : blocco_(database.connectionString(), TurnoImportazioni)
    {
        EXPECT_TRUE(blocco_.available());
        EXPECT_TRUE(blocco_.take());
    }
    void lascia() { blocco_.leave(); }

private:
    db::TurnLock blocco_;
};

TEST_P(Importazione, AnImportWaitsForTheTurnOfAnotherAsLongAsThatRunsLettingTheWindowThrough)
{
    impostaAttesaTurno(1);
    int avvisiAttesa = 0;
    db::setLockWaitHook([&](bool inAttesa) { avvisiAttesa += inAttesa ? 1 : 0; });
    TurnoTenuto turno(database());
    // The wait reports itself between its steps with nothing done; the turn is given up at the
    // second report, so the run has waited past one whole step.
    int attese = 0;
    const EsitoImportazione e
        = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\nR2;Acme;Bruno\r\n", [&](qsizetype fatte, qsizetype totale) {
              EXPECT_EQ(totale, 2);
              if (fatte == 0 && ++attese == 2)
                  turno.lascia();
              return true;
          });
    db::setLockWaitHook({});
    EXPECT_FALSE(e.annullata);
    EXPECT_EQ(e.inserite, 2);
    EXPECT_EQ(attese, 2);
    // Told in the run's status alone: no notice of a database wait beside it.
    EXPECT_EQ(avvisiAttesa, 0);
    EXPECT_EQ(schede(), (QStringList{"1|R1|7|0|Anna||2000-01-01", "2|R2|7|0|Bruno||2000-01-01"}));
    EXPECT_EQ(stato, "In attesa che finisca un'altra importazione di schede…\r\nTotale righe importate: 2\r\n");
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, ACancelWhileWaitingForTheTurnWritesNothing)
{
    impostaAttesaTurno(1);
    TurnoTenuto turno(database());
    int attese = 0;
    const EsitoImportazione e = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n", [&](qsizetype fatte, qsizetype) {
        if (fatte > 0)
            return true;
        return ++attese < 2;
    });
    EXPECT_TRUE(e.annullata);
    EXPECT_EQ(e.inserite, 0);
    EXPECT_EQ(attese, 2);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_EQ(
        stato, "In attesa che finisca un'altra importazione di schede…\r\nImportazione annullata: nessuna scheda importata.\r\n");
    EXPECT_FALSE(db().inTransaction());
    // The turn given up by the cancelled run is free for the next.
    turno.lascia();
    EXPECT_EQ(importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n").inserite, 1);
}

// A first import, on a thread and a connection of its own, held before its commit (its rows
// in, its turn held) until lascia(); the constructor returns once it is held there.
class PrimaImportazione {
public:
    PrimaImportazione(test::TestDatabase& database, const QString& file)
    {
        impostaSoste({{}, [this] { tieni(); }, {}, {}});
        thread_ = std::thread([this, &database, file] {
            try {
                const auto cn = database.openAnother();
                esito_ = importaPratiche(*cn, righeCsv(file), Mappatura, Oggi, [this](const QString& t) { stato_ += t; });
            } catch (const std::exception& e) {
                errore_ = errorDescription(e);
            }
            std::lock_guard l(m_);
            tenuta_ = true; // a run that failed before it is never held
            cv_.notify_all();
        });
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return tenuta_; });
    }
    ~PrimaImportazione() { lascia(); }

    // Lets it commit and waits for its end.
    void lascia()
    {
        {
            std::lock_guard l(m_);
            lasciata_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    const EsitoImportazione& esito() const { return esito_; }
    const QString& stato() const { return stato_; }
    const QString& errore() const { return errore_; }

private:
    // Its stop before the commit; any later run passes it.
    void tieni()
    {
        std::unique_lock l(m_);
        if (std::exchange(usata_, true))
            return;
        tenuta_ = true;
        cv_.notify_all();
        cv_.wait(l, [this] { return lasciata_; });
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool usata_ = false;
    bool tenuta_ = false;
    bool lasciata_ = false;
    EsitoImportazione esito_;
    QString stato_;
    QString errore_;
    std::thread thread_;
};

TEST_P(Importazione, AnImportWaitsForAnotherPastTheEnginesOwnWaitThenImportsEachLineRightOrIsCancelled)
{
    // The engine's own wait for the lock, which gave up before: SQLite's busy time-out; on a
    // server each step is a lock wait with a time-out of its own.
    const int motore = GetParam() == db::Engine::SQLite ? int(db().scalar("PRAGMA busy_timeout").toInt()) : AttesaTurnoMs;
    ASSERT_GT(motore, 0);
    // The steps of the wait, each AttesaTurnoMs long after the first report: past that time.
    const int passiOltre = motore / AttesaTurnoMs + 2;
    const QString primo = "Rif;Comm;Cliente;Marca\r\nR1;Acme;Anna;Nokia\r\nR2;Acme;Bruno;Nokia\r\n";
    const QByteArray secondo = "Rif;Comm;Cliente;Marca\r\nR2;Acme;bruno;Ignota\r\nR3;Acme;Anna;Nokia\r\nR4;Acme;Carla;Ignota\r\n";
    const QString attesa = "In attesa che finisca un'altra importazione di schede…\r\n";
    const struct {
        const char* nome;
        int passi; // the wait's reports before the answer
        bool annulla; // the answer: "Annulla", or the first run let go
        QStringList schede;
        QStringList clienti;
        QString stato;
    } casi[] = {
        {"waits past it", passiOltre, false,
            {"1|R1|7|3|Anna||2000-01-01", "2|R2|7|3|Bruno||2000-01-01", "3|R3|7|3|Anna||2000-01-01",
                "4|R4|7|0|Carla||2000-01-01"},
            {"Anna", "Bruno", "Carla"},
            attesa
                + "Non importata: Rif R2 già esiste\r\n"
                  "Riga 4: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"
                  "Totale righe importate: 2\r\n"},
        {"cancelled", 2, true, {"1|R1|7|3|Anna||2000-01-01", "2|R2|7|3|Bruno||2000-01-01"}, {"Anna", "Bruno"},
            attesa + "Importazione annullata: nessuna scheda importata.\r\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        std::atomic<int> avvisiAttesa = 0;
        db::setLockWaitHook([&](bool inAttesa) { avvisiAttesa += inAttesa ? 1 : 0; });
        PrimaImportazione prima(database(), primo);
        int attese = 0;
        const EsitoImportazione e = importa(secondo, [&](qsizetype fatte, qsizetype totale) {
            EXPECT_EQ(totale, 3);
            if (fatte > 0 || ++attese < c.passi)
                return true;
            if (c.annulla)
                return false;
            prima.lascia();
            return true;
        });
        prima.lascia();
        db::setLockWaitHook({});
        EXPECT_EQ(prima.errore().toStdString(), "");
        EXPECT_EQ(prima.esito().inserite, 2);
        EXPECT_EQ(prima.stato(), "Totale righe importate: 2\r\n");
        EXPECT_EQ(e.annullata, c.annulla);
        EXPECT_EQ(e.inserite, c.annulla ? 0 : 2);
        EXPECT_EQ(attese, c.passi);
        // Told in the run's status alone: no notice of a database wait beside it.
        EXPECT_EQ(avvisiAttesa, 0);
        EXPECT_EQ(schede(), c.schede);
        EXPECT_EQ(clienti(), c.clienti);
        EXPECT_EQ(stato.toStdString(), c.stato.toStdString());
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_P(Importazione, TheWindowsEventsRunWhileAnImportWaitsForItsTurn)
{
    impostaAttesaTurno(1);
    TurnoTenuto turno(database());
    // A timer of the window, due at once: it runs only if the wait lets the events through,
    // and it lets the turn go. The progress callback lets no event through of its own.
    int attese = 0;
    int atteseAlTimer = -1;
    QTimer::singleShot(0, [&] {
        atteseAlTimer = attese;
        turno.lascia();
    });
    const EsitoImportazione e = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n", [&](qsizetype fatte, qsizetype) {
        if (fatte == 0)
            ++attese;
        return attese < 50;
    });
    EXPECT_EQ(atteseAlTimer, 1);
    EXPECT_FALSE(e.annullata);
    EXPECT_EQ(e.inserite, 1);
    EXPECT_EQ(stato, "In attesa che finisca un'altra importazione di schede…\r\nTotale righe importate: 1\r\n");
}

TEST_P(Importazione, TheWaitSaysWhatTheRunWaitsFor)
{
    impostaAttesaTurno(1);
    const bool sqlite = GetParam() == db::Engine::SQLite;
    const QString bloccoFile = db::ConnectionString::parse(database().connectionString()).dataSource + "-importazioni";
    // What holds the run: another import's turn; on SQLite another program's write, with the
    // run's turn taken, or without a lock of the imports to tell one from the other. The
    // holder lets go at the second report of the wait (past one whole step), or the operator
    // cancels there.
    enum class Chi { Import, Scrittura, Ignoto };
    const struct {
        const char* nome;
        Chi chi;
        bool annulla;
        QString attesa;
    } casi[] = {
        {"another import", Chi::Import, false, AttesaImportazione},
        {"another program's write", Chi::Scrittura, false, AttesaScrittura},
        {"another program's write, cancelled", Chi::Scrittura, true, AttesaScrittura},
        {"no lock of the imports", Chi::Ignoto, false, AttesaDatabase},
    };
    for (const auto& c : casi) {
        if (!sqlite && c.chi != Chi::Import)
            continue;
        SCOPED_TRACE(c.nome);
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        std::unique_ptr<TurnoTenuto> turno;
        std::unique_ptr<db::Connection> scrittore;
        if (c.chi == Chi::Import)
            turno = std::make_unique<TurnoTenuto>(database());
        else {
            if (c.chi == Chi::Ignoto) {
                // A lock file that cannot be opened: a link into a folder that is not there.
                ASSERT_TRUE(QFile::remove(bloccoFile) || !QFile::exists(bloccoFile));
                ASSERT_TRUE(QFile::link("/non-esiste/importazioni", bloccoFile));
            }
            scrittore = database().openAnother();
            scrittore->beginWriteTrans();
        }
        int avvisiAttesa = 0;
        db::setLockWaitHook([&](bool inAttesa) { avvisiAttesa += inAttesa ? 1 : 0; });
        int attese = 0;
        const EsitoImportazione e = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n", [&](qsizetype fatte, qsizetype) {
            if (fatte > 0 || ++attese < 2)
                return true;
            if (c.annulla)
                return false;
            if (turno)
                turno->lascia();
            if (scrittore)
                scrittore->rollbackTrans();
            return true;
        });
        db::setLockWaitHook({});
        if (c.chi == Chi::Ignoto)
            QFile::remove(bloccoFile);
        EXPECT_EQ(attese, 2);
        // Told in the run's status alone: no notice of a database wait beside it.
        EXPECT_EQ(avvisiAttesa, 0);
        EXPECT_EQ(e.annullata, c.annulla);
        EXPECT_EQ(e.inserite, c.annulla ? 0 : 1);
        EXPECT_EQ(schede().size(), c.annulla ? 0 : 1);
        EXPECT_EQ(clienti().size(), c.annulla ? 0 : 1);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(stato.toStdString(),
            (c.attesa + "\r\n"
                + (c.annulla ? "Importazione annullata: nessuna scheda importata.\r\n" : "Totale righe importate: 1\r\n"))
                .toStdString());
    }
}

TEST_P(Importazione, AFailedRunTellsNoNoteOfACardAsIfItHadGoneIn)
{
    // Line 2 without its principal, line 3 without its brand, line 4 discarded, line 5 a
    // duplicate of line 3: those two cards would have gone in with a note each.
    const QByteArray file
        = "Rif;Comm;Marca\r\nR1;Ignoto;Nokia\r\nR2;Acme;Ignota\r\nR3;Acme\r\nR2;Acme;Nokia\r\nR4;Acme;Nokia\r\n";
    const auto guasto = [] { throw Error(Error::Generic, "prova", "disco pieno"); };
    const struct {
        const char* nome;
        SosteImportazione soste;
        bool riga; // failing while line 6 is written, else once every line is written
    } casi[] = {
        {"before the commit", {{}, guasto, {}, {}}, false},
        {"under the writers' lock", {{}, {}, guasto, {}}, false},
        {"at the last line", {}, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        stato.clear();
        impostaSoste(c.soste);
        QString descrizione;
        try {
            importa(file, [&](qsizetype fatte, qsizetype) {
                if (c.riga && db().inTransaction() && fatte == 5)
                    guasto();
                return true;
            });
            ADD_FAILURE() << "the run did not fail";
        } catch (const Error& e) {
            descrizione = e.description();
        }
        EXPECT_EQ(descrizione.toStdString(),
            ((c.riga ? "Riga 6 del file: " : "") + QString("disco pieno. Nessuna scheda importata.")).toStdString());
        EXPECT_EQ(stato.toStdString(), "Riga Scartata: R3;Acme\r\n\r\nNon importata: Rif R2 già esiste\r\n");
        EXPECT_TRUE(schede().isEmpty());
        EXPECT_FALSE(db().inTransaction());
    }
    // Committed, the same file tells each card's note.
    stato.clear();
    impostaSoste({});
    EXPECT_EQ(importa(file).inserite, 3);
    EXPECT_EQ(stato.toStdString(),
        "Riga 2: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
        "Riga 3: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"
        "Riga Scartata: R3;Acme\r\n\r\nNon importata: Rif R2 già esiste\r\nTotale righe importate: 3\r\n");
}

// A card saved on another workstation while one import writes and a second waits for its turn
// waits for the first import's write alone: the second, once it has its turn, is held until
// the save is over, and the save must not need it to end. On SQLite the second holds no write
// lock while it waits or reads; on a server the first's rows hold the counter only at their
// commit.
TEST_P(Importazione, ACardSavedWhileOneImportWritesAndAnotherWaitsWaitsForTheFirstAlone)
{
    impostaAttesaTurno(1);
    Segnali segnali;
    std::thread::id idB;
    std::thread::id idSalvataggio;
    bool aTenuta = false;
    bool aLasciata = false;
    bool bInAttesa = false;
    bool salvataggioInAttesa = false;
    bool salvataggioFinito = false;
    bool bAlTurno = false;
    QString erroreSalvataggio;
    QString statoB;
    const auto segna = [&](bool& cosa) { segnali.segna(cosa); };
    const auto aspetta = [&](const bool& cosa) { segnali.aspetta(cosa); };
    const auto qui = [&](const std::thread::id& chi) { return segnali.qui(chi); };
    std::thread::id idA;
    db::setLockWaitHook([&](bool inAttesa) {
        if (inAttesa && qui(idSalvataggio))
            segna(salvataggioInAttesa);
    });
    impostaSoste({{}, {},
        [&] {
            if (!qui(idA))
                return;
            segna(aTenuta);
            aspetta(aLasciata);
        },
        [&] {
            if (!qui(idB))
                return;
            segna(bAlTurno);
            aspetta(salvataggioFinito);
        }});
    const auto suStatoB = [&](const QString& t) {
        if (t.startsWith(AttesaImportazione))
            segna(bInAttesa);
    };
    std::thread a = importaAccanto(database(), segnali, idA, "Rif;Comm\r\nA1;Acme\r\nA2;Acme\r\n", nullptr, {});
    aspetta(aTenuta);
    std::thread b = importaAccanto(database(), segnali, idB, "Rif;Comm\r\nB1;Acme\r\nB2;Acme\r\n", &statoB, suStatoB);
    aspetta(bInAttesa);
    std::thread salvataggio = salvataggioAccanto(database(), segnali, idSalvataggio, erroreSalvataggio, &salvataggioFinito);
    aspetta(salvataggioInAttesa);
    segna(aLasciata);
    salvataggio.join();
    a.join();
    b.join();
    db::setLockWaitHook({});
    EXPECT_EQ(erroreSalvataggio.toStdString(), "");
    EXPECT_TRUE(bAlTurno);
    // Committed in this order: the first import, the save, the second import.
    EXPECT_EQ(numeriDelleSchede(), (QStringList{"1|A1|", "2|A2|", "3||", "4|B1|", "5|B2|"}));
    EXPECT_EQ(statoB, attesaDelTurno() + "Totale righe importate: 2\r\n");
}

// The same with nothing held but the first import's write: the save, whose first try met that
// write, is held at the start of its wait for the write lock until the second import, its turn
// had once the first committed, waits for the write lock too. SQLite keeps no queue of the
// writers that wait (each retries on a timer): the second import takes the lock only once no
// save waits for it, so the save goes between the two.

TEST_P(ImportazioneSqlite, ASaveThatWaitedForOneImportsWriteGoesBeforeTheNextImportsWrite)
{
    impostaAttesaTurno(1);
    Segnali segnali;
    std::mutex& m = segnali.m;
    std::condition_variable& cv = segnali.cv;
    std::thread::id idA;
    std::thread::id idB;
    std::thread::id idSalvataggio;
    bool aTenuta = false;
    bool aLasciata = false;
    bool aFinita = false;
    bool bAlTurno = false;
    bool bAllaScrittura = false;
    bool bFinita = false;
    bool salvataggioInAttesa = false;
    QString erroreSalvataggio;
    QString statoB;
    const auto segna = [&](bool& cosa) { segnali.segna(cosa); };
    const auto aspetta = [&](const bool& cosa) { segnali.aspetta(cosa); };
    const auto qui = [&](const std::thread::id& chi) { return segnali.qui(chi); };
    // The save, once its wait begins, until the second import waits for the write lock (or,
    // where it does not, has ended).
    db::setLockWaitHook([&](bool inAttesa) {
        if (!inAttesa || !qui(idSalvataggio))
            return;
        segna(salvataggioInAttesa);
        std::unique_lock l(m);
        cv.wait(l, [&] { return bAllaScrittura || bFinita; });
    });
    impostaSoste({{}, {},
        [&] {
            if (!qui(idA))
                return;
            segna(aTenuta);
            aspetta(aLasciata);
        },
        // The first import's connection is closed (its log written into the file) before the
        // second tries the write lock: the save alone may stand in its way.
        [&] {
            if (qui(idB))
                aspetta(aFinita);
        }});
    const auto suStatoB = [&](const QString& t) {
        if (t.startsWith(AttesaImportazione))
            segna(bAlTurno);
        if (t.startsWith(AttesaScrittura))
            segna(bAllaScrittura);
    };
    std::thread a = importaAccanto(database(), segnali, idA, "Rif;Comm\r\nA1;Acme\r\nA2;Acme\r\n", nullptr, {}, &aFinita);
    aspetta(aTenuta);
    std::thread b = importaAccanto(database(), segnali, idB, "Rif;Comm\r\nB1;Acme\r\nB2;Acme\r\n", &statoB, suStatoB, &bFinita);
    aspetta(bAlTurno);
    std::thread salvataggio = salvataggioAccanto(database(), segnali, idSalvataggio, erroreSalvataggio);
    aspetta(salvataggioInAttesa);
    segna(aLasciata);
    salvataggio.join();
    a.join();
    b.join();
    db::setLockWaitHook({});
    EXPECT_EQ(erroreSalvataggio.toStdString(), "");
    // Committed in this order: the first import, the save, the second import.
    EXPECT_EQ(numeriDelleSchede(), (QStringList{"1|A1|", "2|A2|", "3||", "4|B1|", "5|B2|"}));
    EXPECT_EQ(statoB.toStdString(), (attesaDelTurno() + AttesaScrittura + "\r\nTotale righe importate: 2\r\n").toStdString());
}

// The lines of one file of each kind, imported twice: a line that is not imported the second
// time is told as a duplicate alone, and one imported again tells again how.
TEST_P(Importazione, AFileImportedTwiceTellsEachLineOnlyWhatBecameOfIt)
{
    const struct {
        const char* tipo;
        const char* riga;
        const char* scheda; // "reference|principal|brand|customer|model|purchase date", empty for none
        const char* prima; // its status lines, first run
        bool ancora; // imported again the second time (else a duplicate then)
        const char* seconda; // its status lines, second run
    } righe[] = {
        {"known principal and brand", "Acme;S1;R1;Anna;Nokia", "R1|7|3|Anna|S1|2000-01-01", "", false,
            "Non importata: Rif R1 già esiste\r\n"},
        {"unknown brand", "Acme;S2;R2;Bruno;Ignota", "R2|7|0|Bruno|S2|2000-01-01",
            "Riga 3: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n", false,
            "Non importata: Rif R2 già esiste\r\n"},
        {"unknown principal and brand, never a duplicate", "Ignoto;S3;R3;;Ignota", "R3|0|0||S3|2000-01-01",
            "Riga 4: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
            "Riga 4: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n",
            true,
            "Riga 4: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
            "Riga 4: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"},
        {"no reference, unknown brand", "Acme;S4;;;Ignota", "|7|0||S4|2000-01-01",
            "Riga 5: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n", true,
            "Riga 5: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"},
        {"discarded", "Acme;S5", "", "Riga Scartata: Acme;S5\r\n\r\n", false, "Riga Scartata: Acme;S5\r\n\r\n"},
        {"unknown brand, new customer", "Acme;S6;R6;Dario;Ignota", "R6|7|0|Dario|S6|2000-01-01",
            "Riga 7: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n", false,
            "Non importata: Rif R6 già esiste\r\n"},
        {"unknown brand, reference met earlier in the file", "Acme;S7;R2;Elena;Ignota", "",
            "Non importata: Rif R2 già esiste\r\n", false, "Non importata: Rif R2 già esiste\r\n"},
    };
    QByteArray file = "Comm;Modello;Rif;Cliente;Marca\r\n";
    QString attesoPrima;
    QString attesoSeconda;
    QStringList schedeAttese;
    QStringList ancora;
    for (const auto& r : righe) {
        file += QByteArray(r.riga) + "\r\n";
        attesoPrima += QString::fromUtf8(r.prima);
        attesoSeconda += QString::fromUtf8(r.seconda);
        if (*r.scheda)
            schedeAttese << QString::fromUtf8(r.scheda);
        if (r.ancora)
            ancora << QString::fromUtf8(r.scheda);
    }
    const qsizetype primaVolta = schedeAttese.size();
    schedeAttese += ancora;
    for (qsizetype i = 0; i < schedeAttese.size(); ++i) schedeAttese[i] = QString::number(i + 1) + u'|' + schedeAttese[i];
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        stato.clear();
        const EsitoImportazione e = importa(file);
        const qsizetype inserite = volta == 1 ? primaVolta : ancora.size();
        EXPECT_EQ(e.inserite, inserite);
        EXPECT_EQ(stato.toStdString(),
            ((volta == 1 ? attesoPrima : attesoSeconda) + "Totale righe importate: " + QString::number(inserite) + "\r\n")
                .toStdString());
    }
    EXPECT_EQ(schede(), schedeAttese);
    EXPECT_EQ(clienti(), (QStringList{"Anna", "Bruno", "Dario", "Elena"}));
}

TEST_P(Importazione, ACustomerAndACardCreatedElsewhereDuringTheImportAreNotCreatedAgain)
{
    // SQLite has one writer: another workstation writes before the run's write or after it.
    std::vector<bool> soste{false};
    if (GetParam() == db::Engine::PostgreSQL)
        soste.push_back(true);
    for (const bool primaDelCommit : soste) {
        SCOPED_TRACE(primaDelCommit ? "before the commit" : "after the reading");
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        affianca(primaDelCommit, [this] {
            auto altra = database().openAnother();
            altra->writeTransaction([&] {
                const long long bruno = altra->insertGetId("Insert Into TClienti (NomeCognome) Values ('Bruno')");
                altra->execute("Insert Into TApparecchi (NumeroScheda, RifDocRic, Cod_Committente, ID_Cliente, Modello) "
                               "Values (?, 'R2', 7, ?, 'altrove')",
                    {Value(shared::NuovoNumeroScheda(*altra)), Value(bruno)});
            });
        });
        // The line that turns out a duplicate names a brand that is not there: it is told as a
        // duplicate alone.
        EsitoImportazione e;
        EXPECT_NO_THROW(
            e = importa(
                "Rif;Comm;Cliente;Modello;Marca\r\nR1;Acme;Anna;a;Nokia\r\nR2;Acme;Bruno;b;Ignota\r\nR3;Acme;bruno;c;\r\n"));
        ASSERT_TRUE(accanto);
        accanto->finisci();
        EXPECT_EQ(e.inserite, 2);
        EXPECT_EQ(clienti(), (QStringList{primaDelCommit ? "Anna" : "Bruno", primaDelCommit ? "Bruno" : "Anna"}));
        EXPECT_EQ(clientiDelleSchede(), (QStringList{"R1|anna", "R2|bruno", "R3|bruno"}));
        EXPECT_EQ(database().rows("Select Modello From TApparecchi Where RifDocRic = 'R2'")[0][0].toString(), "altrove");
        // After the reading the other card takes the first number and the run numbers past it;
        // before the commit it takes the one past the run's block, and the run's row of R2 goes
        // at the commit, leaving its number a gap.
        EXPECT_EQ(numeriDelleSchede(),
            primaDelCommit ? (QStringList{"1|R1|anna", "3|R3|bruno", "4|R2|bruno"})
                           : (QStringList{"1|R2|bruno", "2|R1|anna", "3|R3|bruno"}));
        EXPECT_EQ(stato, "Non importata: Rif R2 già esiste\r\nTotale righe importate: 2\r\n");
    }
}

TEST_P(Importazione, ACustomerDeletedElsewhereDuringTheImportIsCreatedAgainForItsCards)
{
    // As if the deletion came first: the name is no longer there, so the run creates it (or
    // takes the one another workstation made again meanwhile). SQLite has one writer: the
    // deletion comes before the run's write.
    std::vector<bool> soste{false};
    if (GetParam() == db::Engine::PostgreSQL)
        soste.push_back(true);
    for (const bool primaDelCommit : soste)
        for (const bool rifatto : {false, true}) {
            SCOPED_TRACE(std::string(primaDelCommit ? "before the commit" : "after the reading")
                + (rifatto ? ", made again elsewhere" : ""));
            database().exec("Delete From TApparecchi");
            database().exec("Delete From TClienti");
            stato.clear();
            database().exec("Insert Into TClienti (NomeCognome) Values ('Anna')");
            database().exec("Insert Into TClienti (NomeCognome) Values ('Bruno')");
            const long long anna = database().rows("Select ID From TClienti Where NomeCognome = 'Anna'")[0][0].toInt();
            affianca(primaDelCommit, [this, anna, rifatto] {
                auto altra = database().openAnother();
                altra->writeTransaction([&] {
                    altra->execute("Delete From TClienti Where ID = ?", {Value(anna)});
                    if (rifatto)
                        altra->execute("Insert Into TClienti (NomeCognome) Values ('ANNA')");
                });
            });
            importa("Rif;Comm;Cliente\r\nR1;Acme;anna\r\nR2;Acme;Bruno\r\nR3;Acme;Carla\r\nR3;Acme;Anna\r\nR4;Acme;ANNA\r\n");
            ASSERT_TRUE(accanto);
            accanto->finisci();
            // By ID; the name comes again as the file first writes it where the run creates it.
            const QString nuova = rifatto ? "ANNA" : "anna";
            EXPECT_EQ(
                clienti(), primaDelCommit ? (QStringList{"Bruno", "Carla", nuova}) : (QStringList{"Bruno", nuova, "Carla"}));
            EXPECT_EQ(clientiDelleSchede(), (QStringList{"R1|anna", "R2|bruno", "R3|carla", "R4|anna"}));
            EXPECT_EQ(numeriDelleSchede(), (QStringList{"1|R1|anna", "2|R2|bruno", "3|R3|carla", "4|R4|anna"}));
            EXPECT_EQ(stato, "Non importata: Rif R3 già esiste\r\nTotale righe importate: 4\r\n");
        }
}

TEST_P(Importazione, ACustomerSavedInTheCustomerWindowDuringTheImportGoesBeforeOrAfterItWhole)
{
    // The window's save of a new customer, on another workstation.
    const auto salva = [this] {
        auto altra = database().openAnother();
        frame::DatiCliente d;
        d.NomeCognome = "Carla";
        frame::SalvaCliente(*altra, 0, d);
    };
    // Held where the import holds no writers' lock (before its commit; on SQLite, whose one
    // writer is the import from its write on, before the write): the window's customer is
    // committed when the import looks again, and the import takes it.
    affianca(GetParam() == db::Engine::PostgreSQL, salva);
    importa("Rif;Comm;Cliente\r\nR1;Acme;Carla\r\n");
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(clienti(), QStringList{"CARLA"});
    EXPECT_EQ(clientiDelleSchede(), QStringList{"R1|carla"});
    // Held under the writers' lock once the import has looked again: the window's save waits
    // for the import's commit and comes after it whole, never between the look and the commit.
    database().exec("Delete From TApparecchi");
    database().exec("Delete From TClienti");
    accanto.reset();
    QString vistiDallaFinestra;
    impostaSoste({{}, {},
        [&] {
            accanto = std::make_unique<Accanto>(salva);
            const auto terza = database().openAnother();
            vistiDallaFinestra = terza->scalar("Select Count(*) From TClienti").toString();
        },
        {}});
    importa("Rif;Comm;Cliente\r\nR2;Acme;Carla\r\n");
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(vistiDallaFinestra, "0");
    // As the window saves a name already there (after asking its operator, who was asked
    // before the import's customer came), the window's customer follows the import's.
    EXPECT_EQ(clienti(), (QStringList{"Carla", "CARLA"}));
    EXPECT_EQ(database()
                  .rows("Select t2.NomeCognome From TApparecchi t1 Inner Join TClienti t2 On t1.ID_Cliente = t2.ID")[0][0]
                  .toString(),
        "Carla");
}

// A program that does not let go of the writers' gate (stopped or hung while it held it): the
// run waits for its write as a save does, within the string's time, told once in its status and
// by no database-wait notice, then fails once with the Busy message; nothing goes in.
TEST_P(ImportazioneSqlite, ARunBehindAHeldGateWaitsWithinTheStringsTimeAndFailsOnce)
{
    impostaAttesaTurno(1);
    constexpr int AttesaMs = 200;
    auto cn = db::Connection::open(database().connectionString() + QStringLiteral(";Timeout=%1").arg(AttesaMs));
    const QByteArray cancello
        = QFile::encodeName(db::ConnectionString::parse(cn->connectionString()).dataSource + QStringLiteral("-scritture"));
    const int tenuto = ::open(cancello.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(tenuto, 0);
    ASSERT_EQ(::flock(tenuto, LOCK_EX), 0);
    int avvisi = 0;
    db::setLockWaitHook([&](bool inAttesa) { avvisi += inAttesa ? 1 : 0; });
    int passi = 0;
    int rifiuti = 0;
    int numero = 0;
    QString descrizione;
    bool annullata = false;
    try {
        // Cancelled far past the bound, should the wait not end by itself.
        annullata = importaPratiche(
            *cn, righeCsv("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n"), Mappatura, Oggi, [this](const QString& s) { stato += s; },
            [&](qsizetype fatte, qsizetype) {
                if (fatte == 0)
                    ++passi;
                return passi < 20 * AttesaMs;
            }).annullata;
    } catch (const Error& e) {
        ++rifiuti;
        numero = e.number();
        descrizione = e.description();
    }
    db::setLockWaitHook({});
    ::close(tenuto);
    EXPECT_FALSE(annullata);
    EXPECT_EQ(rifiuti, 1);
    EXPECT_EQ(numero, db::DbError::Busy);
    EXPECT_TRUE(descrizione.contains(QStringLiteral("bloccato da un altro utente"))) << descrizione.toStdString();
    EXPECT_TRUE(descrizione.endsWith(QStringLiteral("Nessuna scheda importata."))) << descrizione.toStdString();
    // Each step pauses at least its millisecond: no more steps than the string's milliseconds.
    EXPECT_LE(passi, AttesaMs + 1);
    EXPECT_TRUE(stato.startsWith(AttesaScrittura + "\r\n")) << stato.toStdString();
    EXPECT_EQ(stato.count(AttesaScrittura), 1);
    EXPECT_EQ(avvisi, 0);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_FALSE(cn->inTransaction());
    // The gate free, the same run goes in.
    EXPECT_EQ(
        importaPratiche(*cn, righeCsv("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n"), Mappatura, Oggi, [](const QString&) {}).inserite,
        1);
}

// Another program that holds the write lock and keeps writing (a long transaction of another
// release, or commits one after the other): the run waits for its write past the string's
// time, for as long as the other makes progress, told once, and then goes in whole.
TEST_P(ImportazioneSqlite, ARunWaitsPastTheStringsTimeWhileTheWriterBeforeItMakesProgress)
{
    impostaAttesaTurno(1);
    constexpr int AttesaMs = 200;
    for (const auto modo : {test::ScrittoreSqlite::Modo::UnaTransazione, test::ScrittoreSqlite::Modo::ConfermeDiSeguito}) {
        SCOPED_TRACE(int(modo));
        stato.clear();
        auto cn = db::Connection::open(database().connectionString() + QStringLiteral(";Timeout=%1").arg(AttesaMs));
        test::ScrittoreSqlite altro(QFile::encodeName(db::ConnectionString::parse(cn->connectionString()).dataSource), modo,
            std::chrono::milliseconds(3 * AttesaMs));
        const int prima = int(schede().size());
        EsitoImportazione esito;
        EXPECT_NO_THROW(esito = importaPratiche(*cn,
                            righeCsv(modo == test::ScrittoreSqlite::Modo::UnaTransazione ? "Rif;Comm\r\nR1;Acme\r\n"
                                                                                         : "Rif;Comm\r\nR2;Acme\r\n"),
                            Mappatura, Oggi, [&](const QString& s) {
                                stato += s;
                                if (s.startsWith(AttesaScrittura))
                                    altro.parti();
                            }));
        altro.finisci();
        EXPECT_EQ(esito.inserite, 1);
        EXPECT_EQ(stato.count(AttesaScrittura), 1) << stato.toStdString();
        EXPECT_EQ(int(schede().size()), prima + 1);
    }
}

} // namespace
} // namespace fx::cardimport
