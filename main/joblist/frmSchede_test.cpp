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

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sqlite3.h>

using namespace fx;
using namespace fx::joblist;

namespace {

const QDate Oggi = QDate::currentDate();
QString data(int giorniFa)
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

    QTemporaryDir log_;
    frame::Contesto contesto_;
    long long centro_ = 0, cliente_ = 0;
    std::map<int, long long> id;
    std::unique_ptr<frmSchede> finestra_;
};

TEST_P(JobListWindow, OpensWithTheResetFiltersAndListsNewestFirst)
{
    ui::DialogScript dialoghi;
    apri();
    EXPECT_TRUE(dialoghi.messages().empty());
    EXPECT_EQ(box("txtDataIngressoDal")->text(), data(180));
    EXPECT_EQ(box("txtDataIngressoAl")->text(), QStringLiteral("31/12/") + QString::number(Oggi.year()));
    EXPECT_EQ(box("txtDataRipAl")->text(), box("txtDataIngressoAl")->text());
    EXPECT_EQ(c<QComboBox>("cboFatturata")->count(), 3);
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->itemText(0), QStringLiteral("0 - TUTTI - TUTTI"));
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->itemText(3), QStringLiteral("3 - RIPARATO - Riparato, pronto per il ritiro"));
    EXPECT_EQ(c<QComboBox>("cboMarca")->itemText(0), QStringLiteral("Non specificato - 0"));
    EXPECT_EQ(c<QTabWidget>("SSTabFiltri")->tabText(1), QStringLiteral("*** FILTRI AGGIUNTIVI ***"));
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 203, 202, 201}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 5"));
    EXPECT_TRUE(finestra_->windowTitle().startsWith(QStringLiteral("Elenco Schede - Prog. ver: ")));
    EXPECT_TRUE(finestra_->windowTitle().endsWith(QStringLiteral(": ")));
    EXPECT_EQ(grid()->textMatrix(0, 3), QStringLiteral("Num"));
    EXPECT_EQ(grid()->textMatrix(0, 7), QStringLiteral("Stato_Rip"));
    // The SMS mark, the card's ID and the columns marked not visible are hidden.
    for (int col : {1, 2, 5, 6, 14, 17}) EXPECT_TRUE(grid()->colHidden(col)) << col;
    for (int col : {3, 4, 7, 13}) EXPECT_FALSE(grid()->colHidden(col)) << col;
    EXPECT_EQ(grid()->row(), 1);
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, TheStoredDefaultFilterIsRestoredWithTheNames)
{
    db().execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = ?"),
        {QStringLiteral("01/01/2000$31/12/2099$$$10$2$%1$0").arg(centro_)});
    apri();
    EXPECT_EQ(box("txtDataIngressoDal")->text(), QStringLiteral("01/01/2000"));
    EXPECT_EQ(box("txtCommittente")->text(), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(box("txtID_CentroAss")->text(), QStringLiteral("Centro Nord"));
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 2);
    EXPECT_EQ(numeri(), (std::vector<int>{203}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1"));
}

TEST_P(JobListWindow, ASavedPositionPastTheListFallsBackToTheFirstItem)
{
    db().execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = '01/01/2000$31/12/2099$$$0$77$0$9'"));
    apri();
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 0);
    EXPECT_EQ(c<QComboBox>("cboTipoApparecchio")->currentIndex(), 0);
    EXPECT_EQ(numeri().size(), 6u);
}

TEST_P(JobListWindow, SearchAndResetStoreTheDefaultFilter)
{
    apri();
    box("txtNumeroSeriale")->setText(QStringLiteral("S2$03"));
    c<QComboBox>("cboStatoRip")->setCurrentIndex(2);
    click("cmdCerca");
    EXPECT_EQ(numeri(), (std::vector<int>{}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 0"));
    EXPECT_EQ(grid()->rows(), 1);
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$S2%2403$$0$2$0$0").arg(Oggi.year()));
    // The "$" typed in the serial comes back in its own box at the next opening.
    finestra_.reset();
    apri();
    EXPECT_EQ(box("txtNumeroSeriale")->text(), QStringLiteral("S2$03"));
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 2);
    c<QCheckBox>("chkClienteFullText")->setChecked(true);
    c<QCheckBox>("chkEscludiRiconsegnati")->setChecked(true);
    click("cmdResetFiltri");
    EXPECT_TRUE(box("txtNumeroSeriale")->text().isEmpty());
    EXPECT_TRUE(c<QCheckBox>("chkClienteFullText")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("chkEscludiRiconsegnati")->isChecked());
    EXPECT_EQ(numeri(), (std::vector<int>{204, 203, 202, 201}));
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$$0$0$0$0").arg(Oggi.year()));
}

// A mark that another connection's commit on the database changes: the engine's own
// counter of committed writes (SQLite), the row version of the settings row (PostgreSQL).
class MarcaScritture {
public:
    explicit MarcaScritture(test::TestDatabase& database) : database_(database)
    {
        if (database.engine() != db::Engine::SQLite)
            return;
        const QByteArray file = db::ConnectionString::parse(database.connectionString()).dataSource.toUtf8();
        EXPECT_EQ(sqlite3_open_v2(file.constData(), &sqlite_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~MarcaScritture() { sqlite3_close(sqlite_); }
    QString adesso() const
    {
        if (!sqlite_)
            return database_.db().scalar(QStringLiteral("Select xmin From TImpostazioni")).toString();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(sqlite_, "PRAGMA data_version", -1, &st, nullptr);
        const QString v = sqlite3_step(st) == SQLITE_ROW ? QString::number(sqlite3_column_int64(st, 0)) : QString();
        sqlite3_finalize(st);
        return v;
    }

private:
    test::TestDatabase& database_;
    sqlite3* sqlite_ = nullptr;
};

TEST_P(JobListWindow, SearchingAgainWithTheStoredFilterWritesNothing)
{
    const MarcaScritture marca(database());
    apri();
    click("cmdCerca");
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$$0$0$0$0").arg(Oggi.year()));
    // Opened again on the stored filter, the list searches and resets without a write (the
    // mark is taken after the close, which empties SQLite's log into the file).
    finestra_.reset();
    const QString prima = marca.adesso();
    ASSERT_FALSE(prima.isEmpty());
    apri();
    click("cmdCerca");
    click("cmdCerca2");
    click("cmdResetFiltri");
    EXPECT_EQ(marca.adesso(), prima);
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 203, 202, 201}));
    // A changed filter is stored.
    box("txtNumScheda")->setText(QStringLiteral("203"));
    click("cmdCerca");
    EXPECT_NE(marca.adesso(), prima);
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$203$0$0$0$0").arg(Oggi.year()));
}

TEST_P(JobListWindow, YesNoColumnsShowChecksAndKeepTheirTexts)
{
    db().execute(QStringLiteral("Update TApparecchi Set isInGaranzia = True Where NumeroScheda = 203"));
    apri();
    ui::Grid* g = grid();
    const int riconsegnato = finestra_->colonne().ColRiconsegnato;
    const int garanzia = g->colIndex(QStringLiteral("Garanzia"));
    ASSERT_GT(garanzia, 0);
    const auto mostrato
        = [&](int numero, int col, int ruolo) { return g->model()->data(g->model()->index(rigaDi(numero) - 1, col - 1), ruolo); };
    const struct {
        int numero, col;
        bool si;
    } casi[] = {{205, riconsegnato, true}, {201, riconsegnato, false}, {203, garanzia, true}, {202, garanzia, false}};
    for (const auto& c : casi) {
        EXPECT_EQ(g->colDataType(c.col), ui::Grid::ColumnType::Boolean) << c.numero;
        EXPECT_EQ(mostrato(c.numero, c.col, Qt::CheckStateRole).toInt(), c.si ? Qt::Checked : Qt::Unchecked) << c.numero;
        const QString testo = mostrato(c.numero, c.col, Qt::DisplayRole).toString();
        EXPECT_NE(testo, QStringLiteral("-1")) << c.numero;
        EXPECT_NE(testo, QStringLiteral("0")) << c.numero;
        EXPECT_EQ(g->textMatrix(rigaDi(c.numero), c.col), c.si ? QStringLiteral("-1") : QStringLiteral("0")) << c.numero;
    }
    EXPECT_EQ(g->colDataType(finestra_->colonne().ColNumeroScheda), ui::Grid::ColumnType::Text);
    EXPECT_EQ(g->colDataType(finestra_->colonne().ColDataIngresso), ui::Grid::ColumnType::Text);

    // A row read again after its card was opened keeps the check.
    const int riga = rigaDi(205);
    g->select(riga, 3);
    test::ConModale([&] { click("cmdModifica"); }, [&](QWidget* w) { w->close(); });
    EXPECT_EQ(mostrato(205, riconsegnato, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(g->textMatrix(riga, riconsegnato), QStringLiteral("-1"));
}

TEST_P(JobListWindow, SettingsTickTheExcludeBoxAndAMissingRepairedStateIsReported)
{
    db().execute(QStringLiteral("Update TImpostazioni Set EscludiRiconsegnati = True"));
    db().execute(QStringLiteral("Update TStatoRip Set DescrBreve = 'FATTO' Where ID = 3"));
    ui::DialogScript dialoghi;
    apri();
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Impossibile determinare lo stato corrispondente a RIPARATO"));
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Attenzione"));
    EXPECT_EQ(finestra_->IDStatoRiparato(), -1);
    EXPECT_TRUE(c<QCheckBox>("chkEscludiRiconsegnati")->isChecked());
    EXPECT_EQ(numeri(), (std::vector<int>{204, 203, 202, 201}));
}

TEST_P(JobListWindow, RowsAreColouredByAgeAndCardsWithSmsMarked)
{
    db().execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 7, EvidEntrataGG2 = 30, "
                                "EvidEntrataColor1 = 1193046, EvidEntrataColor2 = 6636321, DimFontElencoSchede = Null"));
    apri();
    ui::Grid* g = grid();
    const int colId = finestra_->colonne().ColID;
    EXPECT_EQ(g->cellBackColor(rigaDi(201), colId), -1);
    EXPECT_EQ(g->cellBackColor(rigaDi(202), colId), 1193046);
    EXPECT_EQ(g->cellBackColor(rigaDi(202), g->cols() - 1), 1193046);
    EXPECT_EQ(g->cellBackColor(rigaDi(203), colId), 6636321);
    EXPECT_EQ(g->cellBackColor(rigaDi(204), colId), -1); // repaired
    EXPECT_EQ(g->cellBackColor(rigaDi(205), colId), -1); // returned
    EXPECT_EQ(g->cellBackColor(rigaDi(202), 0), std::int64_t(ColoreSms));
    EXPECT_EQ(g->cellBackColor(rigaDi(204), 0), std::int64_t(ColoreSms));
    EXPECT_EQ(g->cellBackColor(rigaDi(203), 0), -1);

    db().execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG2 = 999"));
    finestra_.reset();
    apri();
    for (int r = 1; r < grid()->rows(); ++r) {
        EXPECT_EQ(grid()->cellBackColor(r, colId), -1);
        EXPECT_EQ(grid()->cellBackColor(r, 0), -1);
    }
}

TEST_P(JobListWindow, EnterInTheSerialBoxResetsTheOtherFiltersAndSearchesFrom2000)
{
    apri();
    box("txtGruppo")->setText(QStringLiteral("ZZ"));
    c<QComboBox>("cboStatoRip")->setCurrentIndex(3);
    box("txtNumeroSeriale")->setText(QStringLiteral("OLD"));
    box("txtNumeroSeriale")->setFocus();
    QTest::keyClick(box("txtNumeroSeriale"), Qt::Key_Return);
    EXPECT_TRUE(box("txtGruppo")->text().isEmpty());
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 0);
    EXPECT_EQ(box("txtDataIngressoDal")->text(), QStringLiteral("01/01/2000"));
    EXPECT_EQ(box("txtNumeroSeriale")->text(), QStringLiteral("OLD"));
    EXPECT_EQ(numeri(), (std::vector<int>{206}));
    EXPECT_EQ(box("txtNumeroSeriale")->selectedText(), QStringLiteral("OLD"));

    box("txtNumScheda")->setText(QStringLiteral("203"));
    QTest::keyClick(box("txtNumScheda"), Qt::Key_Return);
    EXPECT_TRUE(box("txtNumeroSeriale")->text().isEmpty());
    EXPECT_EQ(numeri(), (std::vector<int>{203}));
}

TEST_P(JobListWindow, EnterInTheBarcodeBoxOpensThatCard)
{
    ui::DialogScript dialoghi;
    db().execute(QStringLiteral("Update TApparecchi Set CodiceBarreEtich = '12345678901234567890' Where NumeroScheda = 202"));
    apri();
    EXPECT_EQ(ui::maxLength(box("txtFilterCodBarre")), 20);
    box("txtFilterCodBarre")->setFocus();
    QTest::keyClicks(box("txtFilterCodBarre"), QStringLiteral("12345678901234567890"));
    long long aperta = -1;
    const QString nome = test::ConModale([&] { QTest::keyClick(box("txtFilterCodBarre"), Qt::Key_Return); },
        [&](QWidget* w) {
            auto* s = qobject_cast<jobcard::frmScheda*>(w);
            if (!s) {
                ADD_FAILURE() << "no job card";
                w->close();
                return;
            }
            aperta = s->IDScheda;
            EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("txtNumScheda"))->text(), QStringLiteral("202"));
            s->cmdChiudi_Click();
        });
    EXPECT_EQ(aperta, id[202]);
    EXPECT_EQ(numeri(), (std::vector<int>{202}));
    EXPECT_TRUE(c<QFrame>("FrameBottoni")->isVisible());
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, ModifyRefreshesItsOwnRowCellByCell)
{
    ui::DialogScript dialoghi;
    apri();
    const int riga = rigaDi(203);
    grid()->select(riga, 3);
    test::ConModale([&] { click("cmdModifica"); },
        [&](QWidget* w) {
            // The list has let go of its connection and hidden its buttons meanwhile.
            EXPECT_FALSE(c<QFrame>("FrameBottoni")->isVisible());
            EXPECT_FALSE(grid()->isEnabled());
            database().openAnother()->execute(
                QStringLiteral("Update TApparecchi Set SerialNumber = ? Where ID = ?"), {QStringLiteral("A\tB\nC"), id[203]});
            w->close();
        });
    EXPECT_EQ(rigaDi(203), riga);
    EXPECT_EQ(grid()->textMatrix(riga, finestra_->colonne().ColSeriale), QStringLiteral("A\tB\nC"));
    EXPECT_EQ(grid()->textMatrix(riga, finestra_->colonne().ColID), QString::number(id[203]));
    EXPECT_EQ(grid()->textMatrix(riga, finestra_->colonne().ColSeriale + 1), QStringLiteral("Rossi Srl"));
    EXPECT_TRUE(grid()->colHidden(2));
    EXPECT_EQ(grid()->row(), riga);
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 5"));
    EXPECT_TRUE(c<QFrame>("FrameBottoni")->isVisible());
}

TEST_P(JobListWindow, InsertResetsTheFiltersOpensANewCardAndListsAgain)
{
    ui::DialogScript dialoghi;
    apri();
    box("txtGruppo")->setText(QStringLiteral("ZZ"));
    click("cmdCerca");
    EXPECT_TRUE(numeri().empty());
    long long nuova = -1;
    test::ConModale([&] { click("cmdInserisci"); },
        [&](QWidget* w) {
            auto* s = qobject_cast<jobcard::frmScheda*>(w);
            if (!s) {
                ADD_FAILURE() << "no job card";
                w->close();
                return;
            }
            nuova = s->IDScheda;
            database().openAnother()->execute(
                QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (207, ?)"), {Oggi});
            s->cmdChiudi_Click();
        });
    EXPECT_EQ(nuova, 0);
    EXPECT_TRUE(box("txtGruppo")->text().isEmpty());
    EXPECT_EQ(numeri(), (std::vector<int>{207, 205, 204, 203, 202, 201}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 6"));
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$$0$0$0$0").arg(Oggi.year()));
}

TEST_P(JobListWindow, IdentificationRefusedOpensNoCard)
{
    contesto_.blnGestioneOperatori = contesto_.blnAuthUserPerAction = true;
    apri();
    box("txtGruppo")->setText(QStringLiteral("ZZ"));
    const QString nome = test::ConModale([&] { click("cmdInserisci"); }, [](QWidget* w) { w->close(); });
    EXPECT_EQ(nome, QStringLiteral("frmInputBox"));
    // The reset, the search and the stored filter come before the identification.
    EXPECT_TRUE(box("txtGruppo")->text().isEmpty());
    EXPECT_EQ(numeri().size(), 5u);
    grid()->select(1, 3);
    EXPECT_EQ(test::ConModale([&] { click("cmdModifica"); }, [](QWidget* w) { w->close(); }), QStringLiteral("frmInputBox"));
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, DeleteIsTheAdministratorsConfirmedAndLogged)
{
    db().execute(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (203, 1, True)"));
    apri();
    grid()->select(rigaDi(203), 3);
    {
        ui::DialogScript dialoghi;
        dialoghi.answer(ui::MsgBoxResult::No);
        click("cmdElimina");
        ASSERT_EQ(dialoghi.requests().size(), 1u);
        EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Confermi la cancellazione della riga selezionata?"));
        EXPECT_EQ(dialoghi.last().title, QStringLiteral("Conferma"));
        EXPECT_EQ(numeri().size(), 5u);
    }
    {
        ui::DialogScript dialoghi;
        dialoghi.answer(ui::MsgBoxResult::Yes);
        click("cmdElimina");
        EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 202, 201}));
        EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 5"));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TTestCQSchede Where NumScheda = 203")).toInt(), 0);
    QFile log(log_.path() + QStringLiteral("/logcmd.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral(" |  - Delete From TApparecchi Where ID = ") + QString::number(id[203])));

    contesto_.NomeOperatoreCorrente = QStringLiteral("Mario");
    grid()->select(1, 3);
    ui::DialogScript dialoghi;
    click("cmdElimina");
    EXPECT_TRUE(dialoghi.requests().empty());
    EXPECT_EQ(numeri().size(), 4u);
}

// Operators managed: each search lists the device types of the operator current at it. Who
// identifies for "Modifica" is the operator of the next "Cerca", with no reset between: an
// operator after the administrator sees only his types, the administrator after an operator
// every type again.
TEST_P(JobListWindow, EachSearchListsTheDeviceTypesOfTheOperatorCurrentAtIt)
{
    frame::ModificheOperatori operatori;
    operatori.nomi[0] = QStringLiteral("admin");
    operatori.passwordDigitate[0] = QStringLiteral("Capo");
    operatori.nomi[1] = QStringLiteral("Luca");
    operatori.passwordDigitate[1] = QStringLiteral("l1");
    frame::SalvaOperatori(db(), frame::CaricaOperatori(db()), operatori);
    db().execute(QStringLiteral("Update TTipiApparecchi Set UtentiAut = 'Anna' Where Codice = 2"));
    db().execute(QStringLiteral("Update TApparecchi Set Cod_TipoApparecchio = 2 Where NumeroScheda In (202, 204)"));
    contesto_.blnGestioneOperatori = contesto_.blnAuthUserPerAction = true;
    // The card opened by the command closes at once.
    frame::Finestre::registraScheda([](const frame::ParametriScheda&, QWidget*) {});
    const struct {
        const char* primo;
        const char* password;
        const char* secondo;
        std::vector<int> prima, dopo;
    } casi[] = {
        {"admin", "l1", "Luca", {205, 204, 203, 202, 201}, {205, 203, 201}},
        {"Luca", "Capo", "admin", {205, 203, 201}, {205, 204, 203, 202, 201}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.primo);
        contesto_.NomeOperatoreCorrente = QString::fromLatin1(caso.primo);
        ui::DialogScript dialoghi;
        apri();
        EXPECT_EQ(numeri(), caso.prima);
        grid()->select(1, 3);
        const QString identificazione = test::ConModale([&] { click("cmdModifica"); },
            [&](QWidget* w) {
                w->findChild<QLineEdit*>(QStringLiteral("txtInputString"))->setText(QString::fromLatin1(caso.password));
                w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
        EXPECT_EQ(identificazione, QStringLiteral("frmInputBox"));
        EXPECT_EQ(contesto_.NomeOperatoreCorrente, QString::fromLatin1(caso.secondo));
        click("cmdCerca");
        EXPECT_EQ(numeri(), caso.dopo);
        EXPECT_EQ(totale(), QStringLiteral("Schede elencate: %1").arg(caso.dopo.size()));
        EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    }
}

// The search keeps the connection string it was made with, whatever becomes of its caller's.
TEST_P(JobListWindow, TheSearchKeepsTheConnectionStringItWasMadeWith)
{
    StatoElenco stato;
    QWidget finestra;
    GrigliaElenco griglia(&finestra, stato);
    auto stringa = std::make_unique<QString>(database().connectionString());
    RicercaElenco ricerca(*stringa, griglia, stato);
    stringa.reset();
    EXPECT_EQ(ricerca.stringaConnessione(), database().connectionString());
    EXPECT_EQ(ricerca.connessione().scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 6);
    EXPECT_EQ(ricerca.stringaConnessione(), database().connectionString());
}

// The modify command's own trap: a plain box with the error's number, its description and
// the line, 0 for this command; the list is usable again afterwards.
TEST_P(JobListWindow, ModifyShowsItsErrorInAPlainBoxWithTheLine)
{
    apri();
    frame::Finestre::registraScheda([](const frame::ParametriScheda&, QWidget*) {
        throw fx::Error(3021, QStringLiteral("frmScheda"), QStringLiteral("Nessun record corrente"));
    });
    grid()->select(rigaDi(203), 3);
    ui::DialogScript dialoghi;
    click("cmdModifica");
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("3021 Nessun record corrente Line: 0"));
    EXPECT_EQ(dialoghi.last().style, ui::OkOnly);
    EXPECT_EQ(dialoghi.last().title, ui::programTitle());
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_TRUE(c<QFrame>("FrameBottoni")->isVisible());
    click("cmdCerca");
    EXPECT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(numeri().size(), 5u);
}

// One letter per command on each tab; Alt+E searches, pressed twice it still searches and
// never reaches the delete button.
TEST_P(JobListWindow, EveryMnemonicIsUniqueAndAltESearches)
{
    ui::DialogScript dialoghi;
    apri();
    auto* tab = c<QTabWidget>("SSTabFiltri");
    for (int t = 0; t < tab->count(); ++t) {
        tab->setCurrentIndex(t);
        std::map<QChar, QStringList> lettere;
        for (const QAbstractButton* b : finestra_->findChildren<QAbstractButton*>()) {
            const QKeySequence m = QKeySequence::mnemonic(b->text());
            if (!m.isEmpty() && b->isVisibleTo(finestra_.get()))
                lettere[QChar(char16_t(m[0].key()))] << b->objectName();
        }
        for (const auto& [lettera, bottoni] : lettere)
            EXPECT_EQ(bottoni.size(), 1) << QString(lettera).toStdString() << ": " << bottoni.join(", ").toStdString();
        EXPECT_EQ(lettere[QChar('E')], QStringList{t == 0 ? "cmdCerca" : "cmdCerca2"});
        // The Part's letters where nothing collides.
        for (const auto& [lettera, bottone] :
            std::initializer_list<std::pair<char, const char*>>{{'C', "cmdChiudi"}, {'I', "cmdInserisci"}, {'M', "cmdModifica"}})
            EXPECT_EQ(lettere[QChar(lettera)], QStringList{bottone});
    }
    tab->setCurrentIndex(0);
    EXPECT_EQ(QKeySequence::mnemonic(c<QPushButton>("cmdResetFiltri")->text()), QKeySequence(Qt::ALT | Qt::Key_R));

    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra_.get()));
    const struct {
        const char* numero;
        std::vector<int> attesi;
    } volte[] = {{"203", {203}}, {"", {205, 204, 203, 202, 201}}};
    for (const auto& v : volte) {
        box("txtNumScheda")->setText(QString::fromLatin1(v.numero));
        box("txtGruppo")->setFocus();
        QTest::keyClick(box("txtGruppo"), Qt::Key_E, Qt::AltModifier);
        // A mnemonic clicks its button as a short animation: wait for the search.
        ASSERT_TRUE(QTest::qWaitFor([&] { return numeri() == v.attesi; })) << "Alt+E did not search for " << v.numero;
        EXPECT_NE(QApplication::focusWidget(), c<QPushButton>("cmdElimina"));
    }
    EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 6);
}

// The list opens at the place its screen gives it: centred across the screen, 200 twips from
// the top of a screen lower than 15000 twips and a tenth of the height of a taller one, when
// it fits there; always inside the available area with its title bar, its commands and the
// IMEI box in sight.
TEST_P(JobListWindow, OpensInsideItsScreen)
{
    apri();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(finestra_.get()));
    const QScreen* s = finestra_->screen();
    ASSERT_NE(s, nullptr);
    const QRect schermo = s->geometry(), disponibile = s->availableGeometry();
    std::cout << "schermo " << schermo.width() << "x" << schermo.height() << std::endl;
    const QRect cornice = finestra_->frameGeometry();
    // A screen smaller than the window's least size (the platform's default) keeps its top left corner.
    if (!disponibile.size()
             .expandedTo(finestra_->minimumSize() + (cornice.size() - finestra_->size()))
             .boundedTo(disponibile.size())
             .isValid()
        || finestra_->minimumSizeHint().width() > disponibile.width()
        || finestra_->minimumSizeHint().height() > disponibile.height()) {
        EXPECT_GE(cornice.top(), disponibile.top());
        EXPECT_GE(cornice.left(), disponibile.left());
        return;
    }
    EXPECT_TRUE(disponibile.contains(cornice))
        << cornice.x() << "," << cornice.y() << " " << cornice.width() << "x" << cornice.height();
    const double twips = ui::twipsPerPixelY();
    const int alto = schermo.height() * twips < 15000 ? qRound(200 / twips) : qRound(schermo.height() / 10.0);
    const QPoint parte(schermo.left() + (schermo.width() - cornice.width()) / 2, schermo.top() + alto);
    // The frame is known only once shown: a few pixels of it may differ from the estimate.
    if (disponibile.contains(QRect(parte, cornice.size()).adjusted(0, 0, 0, 40))) {
        EXPECT_LE((cornice.topLeft() - parte).manhattanLength(), 4)
            << cornice.x() << "," << cornice.y() << " instead of " << parte.x() << "," << parte.y();
    }
    for (const char* nome : {"cmdCerca", "cmdChiudi", "txtNumeroSeriale"}) {
        const QWidget* w = c<QWidget>(nome);
        EXPECT_TRUE(disponibile.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << nome;
    }
}

// The same on a 1366 x 768 screen and on a large one: the test program runs that test again
// on the offscreen platform given each screen.
TEST(JobListScreens, TheListOpensInsideASmallAndALargeScreen)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    for (const QSize& dimensioni : {QSize(1366, 768), QSize(2560, 1440)}) {
        const QString nome = QStringLiteral("%1x%2").arg(dimensioni.width()).arg(dimensioni.height());
        const QJsonObject schermo{{"name", nome}, {"x", 0}, {"y", 0}, {"width", dimensioni.width()},
            {"height", dimensioni.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
        QFile file(cartella.filePath(nome + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{schermo}}}).toJson());
        file.close();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + file.fileName());
        QProcess programma;
        programma.setProcessEnvironment(ambiente);
        programma.setProcessChannelMode(QProcess::MergedChannels);
        programma.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=Engines/JobListWindow.OpensInsideItsScreen/SQLite")});
        ASSERT_TRUE(programma.waitForFinished(180000)) << nome.toStdString();
        const QString uscita = QString::fromLocal8Bit(programma.readAll());
        EXPECT_TRUE(uscita.contains(QStringLiteral("schermo ") + nome)) << uscita.toStdString();
        EXPECT_TRUE(uscita.contains(QStringLiteral("[  PASSED  ] 1 test"))) << uscita.toStdString();
        EXPECT_EQ(programma.exitCode(), 0) << uscita.toStdString();
    }
}

TEST_P(JobListWindow, TheSmsCommandHandsTheSelectedCards)
{
    apri();
    QString ricevuto;
    int volte = 0;
    frame::Finestre::registraInvioSms([&](const QString& s) {
        ricevuto = s;
        ++volte;
    });
    grid()->setIsSelected(1, false);
    grid()->setIsSelected(rigaDi(204), true);
    grid()->setIsSelected(rigaDi(202), true);
    click("cmdInvioSms");
    EXPECT_EQ(ricevuto, QString::number(id[204]) + u';' + QString::number(id[202]) + u';');
    grid()->setIsSelected(rigaDi(204), false);
    grid()->setIsSelected(rigaDi(202), false);
    grid()->clearSelection();
    click("cmdInvioSms");
    EXPECT_EQ(volte, 1);
}

TEST_P(JobListWindow, ClearingKeysOfTheLookupBoxes)
{
    apri();
    const auto riempi = [&](const char* nome) {
        box(nome)->setText(QStringLiteral("x"));
        ui::setTag(box(nome), QStringLiteral("5"));
    };
    riempi("txtCommittente");
    riempi("txtID_CentroAss");
    riempi("txtNomeOperatore");
    QTest::keyClick(box("txtCommittente"), Qt::Key_Backspace);
    QTest::keyClick(box("txtID_CentroAss"), Qt::Key_Backspace);
    QTest::keyClick(box("txtNomeOperatore"), Qt::Key_Backspace);
    EXPECT_TRUE(box("txtCommittente")->text().isEmpty());
    EXPECT_EQ(ui::tag(box("txtCommittente")), QStringLiteral("0"));
    EXPECT_EQ(ui::tag(box("txtID_CentroAss")), QStringLiteral("5"));
    riempi("txtID_CentroAss");
    QTest::keyClick(box("txtID_CentroAss"), Qt::Key_Delete);
    QTest::keyClick(box("txtNomeOperatore"), Qt::Key_Delete);
    EXPECT_TRUE(box("txtID_CentroAss")->text().isEmpty());
    EXPECT_EQ(ui::tag(box("txtID_CentroAss")), QStringLiteral("0"));
    EXPECT_TRUE(box("txtNomeOperatore")->text().isEmpty());
}

TEST_P(JobListWindow, DateCycleButtonsCountApart)
{
    apri();
    const QString oggi = Oggi.toString(QStringLiteral("dd/MM/yyyy"));
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoDal")->text(), oggi);
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoDal")->text(), QDate(Oggi.year(), Oggi.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    click("cmdOggi2");
    EXPECT_EQ(box("txtDataRiconsegnaAl")->text(), oggi);
    click("cmdOggi");
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoAl")->text(), QStringLiteral("31/12/") + QString::number(Oggi.year()));
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoDal")->text(), oggi);
    EXPECT_EQ(box("txtDataIngressoAl")->text(), oggi);
    EXPECT_EQ(numeri().size(), 5u); // the buttons do not search
}

TEST_P(JobListWindow, PrintListComposesTheParametersLine)
{
    apri();
    box("txtDataIngressoDal")->setText(QStringLiteral("01/01/2024"));
    box("txtDataIngressoAl")->setText(QStringLiteral("31/12/2024"));
    box("txtCommittente")->setText(QStringLiteral("Rossi Srl"));
    c<QComboBox>("cboStatoRip")->setCurrentIndex(3);
    click("cmdStampaSelezione");
    EXPECT_EQ(finestra_->strTitoloStampa(),
        QStringLiteral("Dal 01/01/2024 al 31/12/2024 - Committente: Rossi Srl - "
                       "Stato riparazione: RIPARATO - Centri assistenza: Tutti"));
    auto* menu = c<QMenu>("MenuStampa");
    EXPECT_TRUE(menu->isVisible());
    QStringList voci;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            voci << a->text();
    EXPECT_EQ(voci,
        (QStringList{
            "Stampa Lista x Committente", "Stampa Lista x Centro di Assistenza", "Stampa con Annotazioni sulla Riparazione"}));
    menu->close();
}

TEST_P(JobListWindow, CustomerLookupNarrowsByTheTypedNameAndKeepsTheKey)
{
    apri();
    box("txtNomeCliente")->setText(QStringLiteral("D'Ang"));
    test::ConModale([&] { click("cmdSelezCliente"); },
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Elenco Clienti"));
            EXPECT_EQ(box("txtNomeCliente")->text(), QStringLiteral("D`Ang"));
            auto* g = w->findChild<QTableView*>(QStringLiteral("FG"));
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(g->model()->rowCount(), 1);
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, 1));
            QTest::keyClick(g, Qt::Key_Return);
        });
    EXPECT_EQ(box("txtNomeCliente")->text(), QStringLiteral("D`Angelo Luca"));
    EXPECT_EQ(ui::tag(box("txtNomeCliente")), QString::number(cliente_));
    click("cmdCerca");
    EXPECT_EQ(numeri(), (std::vector<int>{203}));
    // Closed without a choice: the customer filter goes.
    test::ConModale([&] { click("cmdSelezCliente"); }, [](QWidget* w) { w->close(); });
    EXPECT_TRUE(box("txtNomeCliente")->text().isEmpty());
    EXPECT_EQ(ui::tag(box("txtNomeCliente")), QStringLiteral("0"));
}

TEST_P(JobListWindow, ServiceCentreLookupClosedWithoutAChoiceKeepsTheCentre)
{
    apri();
    box("txtID_CentroAss")->setText(QStringLiteral("Centro Nord"));
    ui::setTag(box("txtID_CentroAss"), QString::number(centro_));
    test::ConModale([&] { click("cmdCercaCentroAssistenza"); }, [](QWidget* w) { w->close(); });
    EXPECT_EQ(box("txtID_CentroAss")->text(), QStringLiteral("Centro Nord"));
    EXPECT_EQ(ui::tag(box("txtID_CentroAss")), QString::number(centro_));
}

TEST_P(JobListWindow, AFailedSearchGivesBackTheGridAndTheCursor)
{
    apri();
    c<QCheckBox>("chkAttivaFiltroDataRip")->setChecked(true);
    box("txtDataRipDal")->setText(QStringLiteral("non è una data"));
    ui::DialogScript dialoghi;
    click("cmdCerca");
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.last().prompt.contains(QStringLiteral("Tipo non corrispondente")));
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(numeri().size(), 5u);
}

TEST_P(JobListWindow, ATypeMismatchOfTheSearchReachesTheMessageBoxWithItsOwnNumber)
{
    apri();
    c<QCheckBox>("chkSchedeNonLavorateGiorni")->setChecked(true);
    box("txtNumGiorniNonLavorate")->setText(QStringLiteral("quindici"));
    {
        ui::DialogScript dialoghi;
        click("cmdCerca");
        ASSERT_EQ(dialoghi.requests().size(), 1u);
        EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("13 Tipo non corrispondente"));
        EXPECT_TRUE(dialoghi.last().style & ui::Critical);
    }
    EXPECT_EQ(numeri().size(), 5u);
    // The months of the returns, from the second tab's own command.
    c<QCheckBox>("chkSchedeNonLavorateGiorni")->setChecked(false);
    c<QCheckBox>("chkRientri")->setChecked(true);
    box("txtNumeroMesiRientri")->setText(QStringLiteral("sei"));
    ui::DialogScript dialoghi;
    click("cmdCerca2");
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("13 Tipo non corrispondente"));
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, LongListsFillWhileTheWindowRuns)
{
    for (int n = 0; n < 1200; ++n) scheda(1000 + n, 5, 1, "L", "Mario");
    apri();
    // The rest of the rows follow between window events, until the list says it is complete.
    QSignalSpy completo(finestra_.get(), &frmSchede::elencoCompleto);
    EXPECT_LT(grid()->rows(), 1206);
    EXPECT_GT(grid()->rows(), 1);
    EXPECT_EQ(grid()->textMatrix(1, finestra_->colonne().ColNumeroScheda), QStringLiteral("2199"));
    ASSERT_TRUE(completo.wait(60000));
    EXPECT_EQ(completo.count(), 1);
    EXPECT_EQ(grid()->rows(), 1206);
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1205"));
    box("txtNumScheda")->clear();
    click("cmdCerca");
    finestra_->completaCaricamento();
    EXPECT_EQ(grid()->rows(), 1206);
    EXPECT_EQ(grid()->textMatrix(1205, finestra_->colonne().ColNumeroScheda), QStringLiteral("201"));
}

TEST_P(JobListWindow, TheMainWindowsCommandOpensOneListAndClosesIt)
{
    // The command opens the list with the program's context.
    frame::ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("Anna");
    frame::Finestre::azzera();
    RegistraElencoSchede();
    ASSERT_TRUE(frame::Finestre::mostra(frame::Finestra::ElencoSchede));
    auto elenchi = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmSchede") && w->isVisible())
                ++n;
        return n;
    };
    EXPECT_EQ(elenchi(), 1);
    ASSERT_TRUE(frame::Finestre::mostra(frame::Finestra::ElencoSchede));
    EXPECT_EQ(elenchi(), 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmSchede") && w->isVisible()) {
            EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(": Anna"))) << w->windowTitle().toStdString();
        }
    }
    frame::Finestre::chiudi(frame::Finestra::ElencoSchede);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(elenchi(), 0);
    frame::Finestre::azzera();
}

TEST_P(JobListWindow, ThePrintMenuPrintsEveryListedCard)
{
    apri();
    box("txtDataIngressoDal")->setText(QStringLiteral("01/01/2000"));
    click("cmdCerca");
    click("cmdStampaSelezione");
    c<QMenu>("MenuStampa")->close();
    QStringList pagine;
    QString titolo;
    report::setPreviewHook([&](report::Preview& p) {
        titolo = p.windowTitle();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        report::writePdf(p.document(), pdf);
        pagine = report::test::pdfPages(pdf);
        p.close();
    });
    finestra_->findChild<QAction*>(QStringLiteral("mnuListaPerCommittente"))->trigger();
    const QString tutto = pagine.join(u'\n');
    EXPECT_TRUE(tutto.contains(QStringLiteral("Elenco Apparecchiature per Committente"))) << tutto.toStdString();
    EXPECT_TRUE(tutto.contains(finestra_->strTitoloStampa())) << tutto.toStdString();
    for (const char* n : {"201", "202", "203", "204", "205", "206"}) EXPECT_TRUE(tutto.contains(QString::fromLatin1(n))) << n;
    // The notes print keeps the line it composed.
    finestra_->findChild<QAction*>(QStringLiteral("mnuStampaAnnotazioniSullaRiparazione"))->trigger();
    report::setPreviewHook({});
    EXPECT_EQ(
        finestra_->strTitoloStampa(), QStringLiteral("Dal 01/01/2000 al 31/12/%1 - Stato Riparazione: Tutti").arg(Oggi.year()));
    EXPECT_TRUE(pagine.join(u'\n').contains(QStringLiteral("Lista Apparecchiature Con Annotazioni Sulla Riparazione")));
}

// The list's connection lost, then a search. On PostgreSQL the server ends the list's session
// (terminated from another one); on SQLite, where no server ends a session, a failure closes
// the list's connection: the database file is out of reach when the list opens it again after
// a card, and the failure is shown. The search opens a connection of its own and lists the
// cards, the one written meanwhile by another connection too.
TEST_P(JobListWindow, ASearchAfterTheListLostItsConnectionListsTheCards)
{
    ui::DialogScript dialoghi;
    const bool server = GetParam() == db::Engine::PostgreSQL;
    const std::vector<int> prima = server ? sessioni() : std::vector<int>();
    apri();
    if (server) {
        ASSERT_TRUE(terminaSessioniNuove(prima));
    } else {
        const QString file = db::ConnectionString::parse(database().connectionString()).dataSource;
        test::ConModale([&] { click("cmdInserisci"); },
            [&](QWidget* w) {
                EXPECT_TRUE(QFile::rename(file, file + QStringLiteral(".via")));
                w->close();
            });
        ASSERT_EQ(dialoghi.messages().size(), 1u);
        EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
        EXPECT_TRUE(grid()->isEnabled());
        ASSERT_TRUE(QFile::rename(file + QStringLiteral(".via"), file));
        dialoghi.clear();
    }
    db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (207, ?)"), {Oggi});
    click("cmdCerca");
    EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(numeri(), (std::vector<int>{207, 205, 204, 203, 202, 201}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 6"));
    EXPECT_TRUE(grid()->isEnabled());
}

// The first command after the list lost its connection, for an operator who is not the
// administrator and sees only his own cards: each command that resets the filters reads
// nothing before its search opens a connection of its own, so the first press lists the cards
// with no box. On PostgreSQL the server ends the list's session, which still says it is open
// until a statement meets it; on SQLite the list's connection is left closed by a failed
// opening after a card, as above.
TEST_P(JobListWindow, TheFirstCommandAfterTheListLostItsConnectionWorksForAnOperator)
{
    db().execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = True"));
    contesto_.NomeOperatoreCorrente = QStringLiteral("Mario");
    const auto numero = [&](const char* nome, const char* testo) {
        box(nome)->setText(QString::fromLatin1(testo));
        box(nome)->setFocus();
        QTest::keyClick(box(nome), Qt::Key_Return);
    };
    const struct {
        const char* comando;
        std::function<void()> premi;
        std::vector<int> attesi;
    } casi[] = {
        {"Reset Filtri", [&] { click("cmdResetFiltri"); }, {205, 202, 201}},
        {"Inserisci", [&] { test::ConModale([&] { click("cmdInserisci"); }, [](QWidget* w) { w->close(); }); }, {205, 202, 201}},
        {"Enter nel numero", [&] { numero("txtNumScheda", "202"); }, {202}},
        {"Enter nel seriale", [&] { numero("txtNumeroSeriale", "OLD"); }, {206}},
        // The number box left (its Validate), then the search.
        {"uscita dal numero e Cerca",
            [&] {
                box("txtNumScheda")->setText(QStringLiteral("201"));
                QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(box("txtNumScheda"), &uscita);
                click("cmdCerca");
            },
            {201}},
    };
    const bool server = GetParam() == db::Engine::PostgreSQL;
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.comando);
        finestra_.reset();
        ui::DialogScript dialoghi;
        const std::vector<int> prima = server ? sessioni() : std::vector<int>();
        apri();
        ASSERT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
        if (server) {
            ASSERT_TRUE(terminaSessioniNuove(prima));
        } else {
            const QString file = db::ConnectionString::parse(database().connectionString()).dataSource;
            test::ConModale([&] { click("cmdInserisci"); },
                [&](QWidget* w) {
                    EXPECT_TRUE(QFile::rename(file, file + QStringLiteral(".via")));
                    w->close();
                });
            ASSERT_EQ(dialoghi.messages().size(), 1u);
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".via"), file));
            dialoghi.clear();
        }
        caso.premi();
        EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
        EXPECT_EQ(numeri(), caso.attesi);
        EXPECT_TRUE(grid()->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, JobListWindow, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// The pool's limits as they were, at the end of a test that changes them.
struct LimitiPool {
    db::PoolLimits prima = db::poolLimits();
    ~LimitiPool() { db::setPoolLimits(prima); }
};

// The list reached through a relay that can fall silent, as a server stopped or a network gone.
class JobListOnAServer : public JobListWindow {
protected:
    void SetUp() override
    {
        JobListWindow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cartella_.isValid());
        const db::ConnectionString cs = db::ConnectionString::parse(database().connectionString());
        const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
        ascolto_ = cartella_.path() + presa;
        server_ = cs.host + presa;
        relay_ = std::make_unique<test::RelaySospendibile>(ascolto_, server_);
        contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente
            = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                  .arg(cartella_.path())
                  .arg(cs.port)
                  .arg(cs.database, cs.user);
        db::setServerSilenceLimit(std::chrono::milliseconds{200});
    }
    void TearDown() override
    {
        if (relay_)
            relay_->riprendi();
        JobListWindow::TearDown();
        db::setServerSilenceHook({});
        db::setServerSilenceLimit(std::chrono::seconds{60});
    }

    QTemporaryDir cartella_;
    QString ascolto_, server_; // the relay's socket and the server's
    std::unique_ptr<test::RelaySospendibile> relay_;
};

std::vector<db::Engine> servers()
{
    std::vector<db::Engine> e;
    for (const db::Engine engine : test::TestDatabase::engines())
        if (engine == db::Engine::PostgreSQL)
            e.push_back(engine);
    return e;
}

// The server falls silent while the rest of a long list comes; the operator gives up at the
// question. The list shows the failure and empties itself; once the server answers again, a
// search lists every card.
TEST_P(JobListOnAServer, ASearchAfterGivingUpASilentServerListsTheCards)
{
    db().writeTransaction([&] {
        for (int n = 0; n < 1200; ++n) scheda(1000 + n, 5, 1, "L", "Mario");
    });
    int domande = 0;
    db::setServerSilenceHook([&](int) {
        ++domande;
        return false;
    });
    ui::DialogScript dialoghi;
    apri();
    relay_->sospendi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoghi.messages().empty(); }, 60000));
    EXPECT_EQ(domande, 1);
    EXPECT_TRUE(dialoghi.last().prompt.contains(QStringLiteral("non risponde"))) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(grid()->rows(), 1);
    relay_->riprendi();
    dialoghi.clear();
    click("cmdCerca");
    finestra_->completaCaricamento();
    EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(grid()->rows(), 1206);
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1205"));
    EXPECT_EQ(domande, 1);
}

// The server ends the list's session while the list waits (on the server's own socket, where
// the end reaches the list once the server has let the session go). The first command after
// it works: the list's connection replaces the ended session before its statement runs, the
// card is deleted with no box but the confirmation, and the list has one session, a new one.
TEST_P(JobListOnAServer, TheFirstCommandAfterTheSessionEndedWorks)
{
    contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente = database().connectionString();
    const std::vector<int> prima = sessioni();
    apri();
    const std::vector<int> finita = sessioniNuove(prima);
    ASSERT_EQ(finita.size(), 1u);
    ASSERT_TRUE(terminaSessioniNuove(prima));
    grid()->select(rigaDi(203), 3);
    ui::DialogScript dialoghi;
    dialoghi.answer(ui::MsgBoxResult::Yes);
    click("cmdElimina");
    ASSERT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Confermi la cancellazione della riga selezionata?"));
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 202, 201}));
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 0);
    const std::vector<int> ora = sessioniNuove(prima);
    ASSERT_EQ(ora.size(), 1u);
    EXPECT_NE(ora.front(), finita.front());
}

// The server ends the list's session while the rest of a long list comes (on the server's own
// socket; each end waited for on the server, with no window event meanwhile). The box says the
// connection broke and asks to repeat the command, not to restart the program; the next "Cerca"
// lists every card with no box.
TEST_P(JobListOnAServer, ASessionEndedDuringTheReadAsksToRepeatAndTheNextSearchWorks)
{
    contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente = database().connectionString();
    db().writeTransaction([&] {
        for (int n = 0; n < 1200; ++n) scheda(1000 + n, 5, 1, "L", "Mario");
    });
    const std::vector<int> prima = sessioni();
    ui::DialogScript dialoghi;
    apri();
    ASSERT_LT(grid()->rows(), 1206);
    const std::vector<int> dellElenco = sessioniNuove(prima);
    ASSERT_EQ(dellElenco.size(), 1u);
    for (int pid : dellElenco) db().scalar(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoghi.messages().empty(); }, 60000));
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    const QString testo = dialoghi.last().prompt;
    EXPECT_TRUE(testo.startsWith(QStringLiteral("3704 La connessione al server del database si è interrotta")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Ripetere il comando"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
    EXPECT_TRUE(dialoghi.last().style & ui::Critical);
    EXPECT_EQ(grid()->rows(), 1);
    dialoghi.clear();
    click("cmdCerca");
    finestra_->completaCaricamento();
    EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(grid()->rows(), 1206);
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1205"));
}

// No server at the socket: "Cerca" says first, in Italian, that the server cannot be reached and
// what to do, the layer's and libpq's text after it; with the server there again, the command
// repeated lists the cards.
TEST_P(JobListOnAServer, ASearchWithNoServerSaysWhatHappenedAndWhatToDo)
{
    // No session kept between the searches: each one connects.
    const LimitiPool limiti;
    db::PoolLimits nessuna = limiti.prima;
    nessuna.perConnectionString = 0;
    db::setPoolLimits(nessuna);
    apri();
    ASSERT_EQ(numeri().size(), 5u);
    relay_.reset();
    ASSERT_TRUE(QFile::remove(ascolto_));
    ui::DialogScript dialoghi;
    click("cmdCerca");
    relay_ = std::make_unique<test::RelaySospendibile>(ascolto_, server_);
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    const QString testo = dialoghi.last().prompt;
    EXPECT_TRUE(testo.startsWith(QStringLiteral("-2147467259 Il server del database non è raggiungibile")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("poi ripetere il comando"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
    EXPECT_TRUE(
        testo.contains(QStringLiteral(" (Connessione al server PostgreSQL non riuscita: connection to server on socket ")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("No such file or directory"))) << testo.toStdString();
    EXPECT_TRUE(dialoghi.last().style & ui::Critical);
    EXPECT_TRUE(grid()->isEnabled());
    dialoghi.clear();
    click("cmdCerca");
    EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 203, 202, 201}));
}

// The server falls silent inside the deletion's transaction; the operator gives up at the
// question. The failure shows in the list's box, nothing is deleted and the list stays usable;
// once the server answers again, the same command deletes the card.
TEST_P(JobListOnAServer, ADeleteOnASilentServerShowsTheFailureAndTheNextWorks)
{
    int domande = 0;
    db::setServerSilenceHook([&](int) {
        ++domande;
        return false;
    });
    apri();
    grid()->select(rigaDi(203), 3);
    ui::DialogScript dialoghi;
    dialoghi.answer(ui::MsgBoxResult::Yes);
    relay_->sospendi();
    click("cmdElimina");
    relay_->riprendi();
    ASSERT_EQ(dialoghi.requests().size(), 2u);
    EXPECT_EQ(domande, 1);
    EXPECT_TRUE(dialoghi.last().prompt.contains(QStringLiteral("non risponde"))) << dialoghi.last().prompt.toStdString();
    EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(numeri().size(), 5u);
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 1);
    dialoghi.clear();
    dialoghi.answer(ui::MsgBoxResult::Yes);
    grid()->select(rigaDi(203), 3);
    click("cmdElimina");
    EXPECT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 202, 201}));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 0);
    EXPECT_EQ(domande, 1);
}

// Every search on a connection of its own, the previous one closed. With no session kept idle,
// the session the list searched on ends with the next search, which has one new session. With
// the pool, the search's new connection takes the session the previous one gave back: the
// server sees one session of the list, the same one, and none more; none is idle while the list
// holds it, and the list's closing gives it back.
TEST_P(JobListOnAServer, EverySearchOpensItsOwnConnectionAndClosesThePrevious)
{
    const LimitiPool limiti;
    const QString strConn = contesto_.StrConnessioneDB;
    const std::vector<int> altre = sessioni();
    const auto dellElenco = [&] { return sessioniNuove(altre); };
    apri();
    ASSERT_EQ(dellElenco().size(), 1u);
    const int sessione = dellElenco().front();
    EXPECT_EQ(db::idleSessions(strConn), 0);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        click("cmdCerca");
        EXPECT_EQ(numeri().size(), 5u);
        EXPECT_EQ(dellElenco(), std::vector<int>{sessione});
        EXPECT_EQ(db::idleSessions(strConn), 0);
    }
    finestra_->close();
    EXPECT_EQ(db::idleSessions(strConn), 1);
    EXPECT_EQ(dellElenco(), std::vector<int>{sessione});

    // No session kept: each search's connection is a session of its own.
    db::PoolLimits nessuna = limiti.prima;
    nessuna.perConnectionString = 0;
    db::setPoolLimits(nessuna);
    db::dropIdleSessions(strConn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dellElenco().empty(); }, 30000));
    apri();
    // The server lets a session go once it reads its end: the load's, replaced by the first search's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dellElenco().size() == 1u; }, 30000));
    const int prima = dellElenco().front();
    click("cmdCerca");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<int> s = dellElenco();
            return s.size() == 1u && s.front() != prima;
        },
        30000));
    EXPECT_EQ(numeri().size(), 5u);
    EXPECT_EQ(db::idleSessions(strConn), 0);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JobListOnAServer);
INSTANTIATE_TEST_SUITE_P(Servers, JobListOnAServer, testing::ValuesIn(servers()), test::EngineParamName());

} // namespace
