#pragma once
// For the import's tests: a database with the whole schema on each engine, the fixture files'
// mapping, and another workstation that runs beside a run.
#include "card_import/FileCsv.h"
#include "card_import/Importazione.h"
#include "card_import/Mappatura.h"
#include "card_import/Turno.h"
#include "platform/db/LockWait.h"
#include "platform/types/Error.h"
#include "testsupport/SchemaTest.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace fx::cardimport::prova {

inline const QDate Oggi(2026, 3, 10);

// The mapping of the fixture files: every target once, and one heading left out.
inline const std::vector<RigaMappatura> Mappatura = {
    {"Rif", "RifDocRic"},
    {"Comm", "Cod_Committente"},
    {"Cliente", "ID_Cliente"},
    {"Modello", "Modello"},
    {"Marca", "Cod_Marca"},
    {"Seriale", "SerialNumber"},
    {"Seriale2", "SerialNumber2"},
    {"Difetto", "DifettoSegnalato"},
    {"Note", "NoteInterne"},
    {"Accessori", "AccessoriConsegnati"},
    {"DDT", "RifDDTEntrataComm"},
    {"Acquisto", "DataDocAcquisto"},
    {"Altro", "NOIMPORT"},
};

// Another workstation beside a run: `lavoro` runs on a thread and a connection of its own; the
// constructor returns once it has ended or waits for a lock that the run holds.
class Accanto {
public:
    explicit Accanto(std::function<void()> lavoro)
    {
        attivo_ = this;
        db::setLockWaitHook([this](bool inAttesa) {
            if (inAttesa)
                segnala();
        });
        thread_ = std::thread([this, lavoro = std::move(lavoro)] {
            try {
                lavoro();
            } catch (const std::exception& e) {
                errore_ = errorDescription(e);
            }
            segnala();
        });
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return segnalato_; });
    }
    ~Accanto() { finisci(); }

    // Waits for the other side to end; its failure fails the test.
    void finisci()
    {
        if (thread_.joinable())
            thread_.join();
        attivo_ = nullptr;
        db::setLockWaitHook({});
        if (!errore_.isEmpty())
            ADD_FAILURE() << "the other workstation failed: " << std::exchange(errore_, QString()).toStdString();
    }

    // A wait the other side tells in its own status alone (an import waiting for its turn).
    static void inAttesa()
    {
        if (attivo_)
            attivo_->segnala();
    }

private:
    void segnala()
    {
        {
            std::lock_guard l(m_);
            segnalato_ = true;
        }
        cv_.notify_all();
    }

    static inline Accanto* attivo_ = nullptr;
    std::mutex m_;
    std::condition_variable cv_;
    bool segnalato_ = false;
    QString errore_;
    std::thread thread_;
};

class Importazione : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        database().exec("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')");
        database().exec("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')");
        database().exec("Update TImpostazioni Set ID_StatoRipPredefinito = 2");
    }

    void TearDown() override
    {
        impostaSoste({});
        impostaAttesaTurno(AttesaTurnoMs);
        test::SchemaTest::TearDown();
    }

    EsitoImportazione importa(const QByteArray& file, const Avanzamento& avanzamento = {})
    {
        return importa(file, Mappatura, avanzamento);
    }

    EsitoImportazione importa(const QByteArray& file, const std::vector<RigaMappatura>& m, const Avanzamento& avanzamento = {})
    {
        TestoCsv t = decodificaCsvConAvvisi(file);
        return importaPratiche(
            db(), FileCsv{righeCsv(t.testo), t.righeNonUtf8}, m, Oggi, [this](const QString& s) { stato += s; }, avanzamento);
    }

    // The description of the fx::Error the import throws, after checking that it wrote nothing.
    QString rifiuto(const QByteArray& file)
    {
        QString descrizione;
        try {
            importa(file);
            ADD_FAILURE() << "the file was imported";
        } catch (const Error& e) {
            descrizione = e.description();
        }
        EXPECT_TRUE(schede().isEmpty());
        EXPECT_TRUE(clienti().isEmpty());
        EXPECT_TRUE(stato.isEmpty()) << stato.toStdString();
        EXPECT_FALSE(db().inTransaction());
        return descrizione;
    }

    // Each card as "number|reference|principal|brand|customer|model|purchase date".
    QStringList schede()
    {
        QStringList s;
        for (const auto& r :
            database().rows("Select t1.NumeroScheda, t1.RifDocRic, t1.Cod_Committente, t1.Cod_Marca, t2.NomeCognome, t1.Modello, "
                            "t1.DataDocAcquisto From TApparecchi t1 Left Join TClienti t2 On t1.ID_Cliente = t2.ID "
                            "Order By t1.NumeroScheda"))
            s << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString(),
                r[6].toDateTime().date().toString("yyyy-MM-dd")}
                     .join(u'|');
        return s;
    }

    // Each card as "reference|customer", the customer's name in lower case.
    QStringList clientiDelleSchede()
    {
        QStringList s;
        for (const auto& r : database().rows("Select t1.RifDocRic, t2.NomeCognome From TApparecchi t1 Left Join TClienti t2 "
                                             "On t1.ID_Cliente = t2.ID Order By t1.RifDocRic"))
            s << r[0].toString() + u'|' + r[1].toString().toLower();
        return s;
    }

    // Each card as "number|reference|customer", by number, the customer's name in lower case.
    QStringList numeriDelleSchede()
    {
        QStringList s;
        for (const auto& r : database().rows("Select t1.NumeroScheda, t1.RifDocRic, t2.NomeCognome From TApparecchi t1 "
                                             "Left Join TClienti t2 On t1.ID_Cliente = t2.ID Order By t1.NumeroScheda"))
            s << r[0].toString() + u'|' + r[1].toString() + u'|' + r[2].toString().toLower();
        return s;
    }

    QStringList clienti()
    {
        QStringList c;
        for (const auto& r : database().rows("Select NomeCognome From TClienti Order By ID")) c << r[0].toString();
        return c;
    }

    // Holds the run at one of its stops, once, while `lavoro` runs beside it there (`accanto`).
    void affianca(bool primaDelCommit, std::function<void()> lavoro)
    {
        accanto.reset();
        usata = false;
        const auto punto = [this, lavoro] {
            if (!usata.exchange(true))
                accanto = std::make_unique<Accanto>(lavoro);
        };
        impostaSoste(primaDelCommit ? SosteImportazione{{}, punto, {}, {}} : SosteImportazione{punto, {}, {}, {}});
    }

    // The line a run writes while another, held after its reading, holds the turn.
    static QString attesaDelTurno() { return QStringLiteral("In attesa che finisca un'altra importazione di schede…\r\n"); }

    // Another import of `file`, on a connection of its own; its status goes to statoAltro.
    std::function<void()> altraImportazione(const QString& file)
    {
        return [this, file] {
            auto altra = database().openAnother();
            importaPratiche(*altra, righeCsv(file), Mappatura, Oggi, [this](const QString& t) {
                statoAltro += t;
                if (t.startsWith(AttesaImportazione))
                    Accanto::inAttesa();
            });
        };
    }

    QString stato;
    std::unique_ptr<Accanto> accanto;
    std::atomic<bool> usata = false;
    QString statoAltro;
};

// SQLite alone: a server queues the waits for its locks.
class ImportazioneSqlite : public Importazione { };

} // namespace fx::cardimport::prova
