#pragma once
// For the job list's tests: the window open on a database of a few cards on each engine, its
// controls found by their objectName.
#include "main/joblist/frmSchede.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/Operatori.h"
#include "main/jobcard/frmScheda.h"
#include "main/joblist/GrigliaElenco.h"
#include "main/joblist/RicercaElenco.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ServerSilence.h"
#include "platform/db/SessionPool.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/LogComandi.h"
#include "testsupport/Modale.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/SchemaTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace fx::joblist::prova {

inline const QDate Oggi = QDate::currentDate();
inline QString data(int giorniFa)
{
    return Oggi.addDays(-giorniFa).toString(QStringLiteral("dd/MM/yyyy"));
}

class JobListWindow : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        // The list opens the card through the registry, as the program wires it: the card
        // takes the program's context, which works on the same database.
        jobcard::RegistraScheda();
        ASSERT_TRUE(log_.isValid());
        shared::impostaCartellaProgramma(log_.path());
        contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente = database().connectionString();
        frame::ContestoProgramma() = contesto_;
        frame::Finestre::registraInvioSms({});
        db().execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (10, 'Rossi Srl')"));
        centro_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        cliente_ = db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('D`Angelo Luca')"));
        db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Mario Rossi')"));
        id[201] = scheda(201, 0, 1, "S201", "Mario");
        id[202] = scheda(202, 10, 1, "S202", "Mario");
        id[203] = scheda(203, 40, 2, "S203", "Luca");
        id[204] = scheda(204, 50, 3, "S204", "Luca");
        id[205] = scheda(205, 60, 2, "S205", "Mario", true);
        id[206] = scheda(206, 400, 1, "OLD206", "Mario");
        db().execute(
            QStringLiteral(
                "Update TApparecchi Set Cod_Committente = 10, ID_CentroAss = ?, ID_Cliente = ? Where NumeroScheda = 203"),
            {centro_, cliente_});
        for (int n : {202, 204})
            db().execute(
                QStringLiteral("Insert Into TSmsOut (ID_Scheda, Destinatario, Messaggio, Inviato) Values (?, '3', 'x', False)"),
                {id[n]});
    }
    void TearDown() override
    {
        finestra_.reset();
        frame::Finestre::registraInvioSms({});
    }

    long long scheda(int numero, int giorniFa, int stato, const char* seriale, const char* operatore, bool riconsegnato = false)
    {
        return db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, ID_StatoRip, SerialNumber, "
                           "NomeOperatore, isRiconsegnato, Modello, Cod_TipoApparecchio) Values (?, ?, ?, ?, ?, ?, 'M', 1)"),
            {numero, Oggi.addDays(-giorniFa), stato, seriale, operatore, riconsegnato});
    }

    frmSchede& apri()
    {
        finestra_ = std::make_unique<frmSchede>(contesto_);
        finestra_->Form_Load();
        finestra_->show();
        return *finestra_;
    }
    template <class T> T* c(const char* nome)
    {
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    QLineEdit* box(const char* nome) { return c<QLineEdit>(nome); }
    ui::Grid* grid() { return c<ui::Grid>("FG"); }
    QString totale() { return c<QLabel>("lblTotaleSchede")->text(); }
    void click(const char* nome) { c<QPushButton>(nome)->click(); }
    // Card numbers in the grid, top to bottom.
    std::vector<int> numeri()
    {
        std::vector<int> n;
        for (int r = 1; r < grid()->rows(); ++r) n.push_back(grid()->textMatrix(r, finestra_->colonne().ColNumeroScheda).toInt());
        return n;
    }
    int rigaDi(int numero)
    {
        for (int r = 1; r < grid()->rows(); ++r)
            if (grid()->textMatrix(r, finestra_->colonne().ColNumeroScheda).toInt() == numero)
                return r;
        return 0;
    }
    QString filtroSalvato() { return db().scalar(QStringLiteral("Select FiltriRicercaDefault From TImpostazioni")).toString(); }
    // On PostgreSQL: the sessions of the database but the test's own.
    std::vector<int> sessioni()
    {
        std::vector<int> pid;
        for (auto rs = db().openRecordset(QStringLiteral("Select pid From pg_stat_activity Where datname = "
                                                         "current_database() And pid <> pg_backend_pid() Order By pid"));
             !rs->eof(); rs->moveNext())
            pid.push_back(rs->value(0).toInt());
        return pid;
    }
    // The sessions that are not among those of before (the list's).
    std::vector<int> sessioniNuove(const std::vector<int>& prima)
    {
        std::vector<int> nuove;
        for (int pid : sessioni())
            if (std::find(prima.begin(), prima.end(), pid) == prima.end())
                nuove.push_back(pid);
        return nuove;
    }
    // Ends, as the server does, the sessions that are not among those of before (the list's),
    // and waits until the server has let each go: its end has then reached its client, which
    // reads it from its socket at the next statement. False when one outlives the wait.
    bool terminaSessioniNuove(const std::vector<int>& prima)
    {
        const std::vector<int> finite = sessioniNuove(prima);
        for (int pid : finite) db().scalar(QStringLiteral("Select pg_terminate_backend(%1)").arg(pid));
        return QTest::qWaitFor(
            [&] {
                const std::vector<int> s = sessioni();
                return std::none_of(
                    finite.begin(), finite.end(), [&](int pid) { return std::find(s.begin(), s.end(), pid) != s.end(); });
            },
            30000);
    }
    // The open list loses its connection: on PostgreSQL the server ends the sessions opened
    // since prima; on SQLite an opening after a card fails with the file away (one box, in
    // dialoghi), which leaves the list's connection closed.
    void perdiLaConnessione(const ui::DialogScript& dialoghi, const std::vector<int>& prima)
    {
        if (GetParam() == db::Engine::PostgreSQL) {
            ASSERT_TRUE(terminaSessioniNuove(prima));
            return;
        }
        const QString file = db::ConnectionString::parse(database().connectionString()).dataSource;
        test::ConModale([&] { click("cmdInserisci"); },
            [&](QWidget* w) {
                EXPECT_TRUE(QFile::rename(file, file + QStringLiteral(".via")));
                w->close();
            });
        ASSERT_TRUE(QFile::rename(file + QStringLiteral(".via"), file));
        ASSERT_EQ(dialoghi.messages().size(), 1u);
    }

    QTemporaryDir log_;
    frame::Contesto contesto_;
    long long centro_ = 0, cliente_ = 0;
    std::map<int, long long> id;
    std::unique_ptr<frmSchede> finestra_;
};

} // namespace fx::joblist::prova
