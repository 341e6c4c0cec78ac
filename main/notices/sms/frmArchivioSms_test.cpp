/*
 * Drives the SMS queue window against a real test database, a local HTTP server that plays both
 * gateways and a phone that only records what it is asked to send. A test puts rows in the queue,
 * opens the window, then clicks its controls or calls the timer handler directly instead of
 * waiting three seconds, and checks the grid, the table, the recorded sends and the scripted
 * dialogs. The dialog answers must be queued before the step that asks for them. Several tests act
 * from inside a send, through the phone's callback, to check what the window puts off until the
 * run ends.
 */
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/testing/DatabaseSms.h"
#include "testsupport/ServerHttpDiProva.h"

#include "main/frame/Contesto.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

#include "testsupport/FileVia.h"

using namespace fx;
using namespace fx::sms;
using namespace fx::sms::test;
using fx::test::ServerHttpDiProva;

namespace {

// Everything a window needs is a member here, so that a test can change the phone, the server or
// the dialogs while the window is open. The base class brings the database, the helpers that fill
// the queue and the secret store, whose key file servizi() passes on.
class frmArchivioSmsTest : public DatabaseSms {
protected:
    void SetUp() override
    {
        // The base must run first, because it prepares the database whose connection string is
        // copied on the next line. The three canned replies give credit 12.5 on one gateway,
        // balance 47 on the other and an accepted message.
        DatabaseSms::SetUp();
        contesto.StrConnessioneDB = database().connectionString();
        gw.rispondi("/http/getbalance", {200, "Credit: 12.5"});
        gw.rispondi("/account/1/balance", {200, R"({"balance": 47})"});
        gw.rispondi("/sms/1/text/single", {200, R"({"messages":[{"status":{"groupName":"ACCEPTED"}}]})"});
    }
    void TearDown() override
    {
        // The window has to go before the base tears the database down. If it has already deleted
        // itself, the QPointer is null and the delete does nothing.
        delete finestra.data();
        DatabaseSms::TearDown();
    }
    ServiziSms servizi(const QString& indirizzo = QString())
    {
        ServiziSms s;
        // Both gateways get the same address, since the local server tells them apart by path.
        // Only a test that needs a different server passes its own address.
        s.gateway.indirizzoClickatell = s.gateway.indirizzoInfoBip = indirizzo.isEmpty() ? gw.indirizzo() : indirizzo;
        s.fileChiave = segreti->keyFile();
        // The phone is shared, not copied, so the test can still script it and read its record
        // after the window has received it.
        s.cellulare = telefono;
        return s;
    }
    frmArchivioSms* apri(const QString& indirizzo = QString())
    {
        // finestra follows one window at a time. A test that opens a second one deletes the first
        // beforehand, otherwise TearDown would no longer reach it.
        finestra = new frmArchivioSms(contesto, servizi(indirizzo));
        finestra->show();
        return finestra;
    }
    // The Inviato and ID cells of the grid, top to bottom.
    std::vector<std::pair<QString, QString>> griglia() const
    {
        std::vector<std::pair<QString, QString>> r;
        // Row 0 holds the headings, so reading starts at 1. Each pair is the ID from column 1
        // followed by the sent flag from column 4, as text: "-1" for sent and "0" for waiting.
        for (int i = 1; i < finestra->FG->rows(); ++i)
            r.emplace_back(finestra->FG->textMatrix(i, 1), finestra->FG->textMatrix(i, 4));
        return r;
    }
    static QString n(long long id) { return QString::number(id); }

    frame::Contesto contesto;
    ServerHttpDiProva gw;
    std::shared_ptr<TelefonoDiProva> telefono = std::make_shared<TelefonoDiProva>();
    ui::DialogScript dialoghi;
    // Turns null by itself when the window is destroyed, which is how the closing tests see that
    // it is really gone and not merely hidden.
    QPointer<frmArchivioSms> finestra;
};

TEST_P(frmArchivioSmsTest, OpeningGridAndControls)
{
    const long long a = accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    // The last argument stores this row as already sent, so the grid has one row of each kind to
    // show.
    const long long b = accoda(QStringLiteral("3330000002"), QStringLiteral("due"), 4, true);
    auto* f = apri();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Archivio Coda Invio SMS"));
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("lblCodaSms"))->text(), QStringLiteral("Coda SMS"));
    EXPECT_EQ(
        f->findChild<QLabel*>(QStringLiteral("lblInvioContinuo"))->text(), QStringLiteral("Invio continuo degli sms in attesa"));
    auto* chk = f->findChild<QCheckBox*>(QStringLiteral("chkAttivaInvio"));
    ASSERT_NE(chk, nullptr);
    EXPECT_EQ(chk->text(), QStringLiteral("Attiva Invio SMS"));
    EXPECT_FALSE(chk->isChecked());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->Timer1->interval(), 3000);
    auto* riquadro = f->findChild<QFrame*>(QStringLiteral("FrameBottoni"));
    ASSERT_NE(riquadro, nullptr);
    const std::pair<const char*, const char*> bottoni[] = {{"cmdSelezionaTutto", "Seleziona Tutto"},
        {"cmdEliminaSelezionato", "Elimina SMS"}, {"Command1", "Invio SMS singolo personalizzato"}, {"cmdChiudi", "Chiudi"}};
    // The buttons are looked up inside the frame, not the whole window, so a button moved out of
    // it fails here as well.
    for (const auto& [nome, testo] : bottoni) {
        auto* pulsante = riquadro->findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_NE(pulsante, nullptr) << nome;
        EXPECT_EQ(pulsante->text(), QString::fromUtf8(testo));
    }
    EXPECT_EQ(f->LabelCreditiRimasti->text(), QString()); // the phone has no credit

    auto* g = f->findChild<ui::Grid*>(QStringLiteral("FG"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cols(), 7);
    const QStringList titoli = {QStringLiteral("ID"), QStringLiteral("Destinatario"), QStringLiteral("Messaggio"),
        QStringLiteral("Inviato"), QStringLiteral("Data Invio"), QStringLiteral("ID_Scheda")};
    // Column 0 has no heading to check, so column c is compared with title c - 1: column 1 with
    // "ID", column 6 with "ID_Scheda".
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(g->textMatrix(0, c), titoli.at(c - 1));
    // The newest row comes first: b, queued second, is in row 1 and a is in row 2. The next check
    // relies on this when it looks for card 3 in row 2.
    EXPECT_EQ(griglia(), (std::vector<std::pair<QString, QString>>{{n(b), QStringLiteral("-1")}, {n(a), QStringLiteral("0")}}));
    EXPECT_EQ(g->textMatrix(2, 6), QStringLiteral("3"));
    EXPECT_TRUE(g->colHidden(6));
    EXPECT_EQ(g->colDataType(4), ui::Grid::ColumnType::Boolean);
    EXPECT_EQ(g->colDataType(5), ui::Grid::ColumnType::Date);
    EXPECT_EQ(g->selectionMode(), ui::Grid::SelectionMode::ListBox);
}

TEST_P(frmArchivioSmsTest, WidthsFromTheSizes)
{
    auto* f = apri();
    ui::resizeTwips(f, 15000, 9000);
    // Lets the pending resize and layout events run, so that the sizes read below are the final
    // ones.
    QApplication::processEvents();
    // The real size is read back instead of trusting the 15000 by 9000 asked for, which rounding
    // to pixels or the screen may change.
    const int larghezza = ui::widthTwips(f);
    const int altezza = ui::heightTwips(f);
    const int griglia = ui::widthTwips(f->FG);
    EXPECT_NEAR(griglia, larghezza - 300, 30);
    EXPECT_NEAR(ui::heightTwips(f->FG), altezza - 2200, 30);
    // Each column's share of the grid width. With a window of 15000 twips the grid is about 14700,
    // so column 3 should come to 14700 * 0.45 = 6615, give or take the 30 allowed for rounding.
    const std::pair<int, double> quote[] = {{2, 0.14}, {3, 0.45}, {4, 0.09}, {5, 0.21}};
    for (const auto& [c, q] : quote) EXPECT_NEAR(f->FG->colWidth(c), std::nearbyint(griglia * q), 30) << c;
}

TEST_P(frmArchivioSmsTest, AnEmptyQueueAndSelectAll)
{
    auto* f = apri();
    // An empty queue still leaves the heading row, and selecting all must not count it.
    EXPECT_EQ(f->FG->rows(), 1);
    f->cmdSelezionaTutto->click();
    EXPECT_EQ(f->FG->selectedRows(), 0);
    f->chkAttivaInvio->setChecked(true);
    f->Timer1_Timer();
    EXPECT_EQ(telefono->aperture, 0); // nothing to send: the phone stays closed

    accoda(QStringLiteral("1"), QStringLiteral("a"));
    accoda(QStringLiteral("2"), QStringLiteral("b"));
    // Rows written straight to the table do not show in the open grid until the queue is read
    // again.
    f->CaricaCodaSms();
    f->cmdSelezionaTutto->click();
    EXPECT_EQ(f->FG->selectedRows(), 2);
}

TEST_P(frmArchivioSmsTest, SwitchColourAndTimer)
{
    auto* f = apri();
    // The colour of the off state is kept, to check at the end that switching off restores it
    // exactly.
    const QColor spento = f->chkAttivaInvio->palette().color(QPalette::Window);
    EXPECT_EQ(spento, f->cmdChiudi->palette().color(QPalette::Button));
    f->chkAttivaInvio->click();
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->chkAttivaInvio->palette().color(QPalette::Window), QColor(192, 255, 192));
    f->chkAttivaInvio->click();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->chkAttivaInvio->palette().color(QPalette::Window), spento);
}

// Through the phone, never set up: switching the sending on says so once and leaves it off,
// the phone untouched; once its settings are saved the sending starts. The gateways need
// no phone.
TEST_P(frmArchivioSmsTest, WithoutPhoneSettingsOneMessageAndSendingOff)
{
    accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    telefono->impostato = false;
    auto* f = apri();
    f->chkAttivaInvio->click();
    EXPECT_FALSE(f->chkAttivaInvio->isChecked());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->chkAttivaInvio->palette().color(QPalette::Window), f->cmdChiudi->palette().color(QPalette::Button));
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("\"Configurazione Cellulare per Invio SMS\"")))
        << dialoghi.messages()[0].toStdString();
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Attenzione"));
    EXPECT_EQ(telefono->aperture, 0);

    telefono->impostato = true;
    // Empties the record of the first refusal, so the check for no messages further down covers
    // only what happens from here on.
    dialoghi.clear();
    f->chkAttivaInvio->click();
    EXPECT_TRUE(f->chkAttivaInvio->isChecked());
    EXPECT_TRUE(f->Timer1->isActive());
    f->Timer1_Timer();
    EXPECT_EQ(telefono->inviati.size(), 1u);
    EXPECT_TRUE(dialoghi.messages().empty());
    f->chkAttivaInvio->click();

    // Moves the sending from the phone to a gateway. A new window is opened after the change, this
    // time with the phone again without settings, and the switch must stay on without a message.
    database().exec("Update TImpostazioni Set InviaSMSClickatell = True");
    delete finestra.data();
    telefono->impostato = false;
    f = apri();
    f->chkAttivaInvio->click();
    EXPECT_TRUE(f->chkAttivaInvio->isChecked());
    EXPECT_TRUE(dialoghi.messages().empty());
}

TEST_P(frmArchivioSmsTest, TheTimerSendsAndRereadsTheQueue)
{
    const long long a = accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    const long long b = accoda(QStringLiteral("3330000002"), QStringLiteral("due"), 4);
    auto* f = apri();
    f->chkAttivaInvio->setChecked(true);
    int inCorso = 0;
    // Runs inside the phone's send call, so the window is seen in the middle of a run. A nested
    // tick that did send would raise the count of two messages checked below.
    telefono->durante = [&](const QString&) {
        inCorso = f->InvioInCorso();
        f->Timer1_Timer(); // a tick that comes during the run does nothing
        EXPECT_FALSE(f->Timer1->isActive());
    };
    f->Timer1_Timer();
    EXPECT_EQ(inCorso, 1);
    EXPECT_EQ(f->InvioInCorso(), 0);
    ASSERT_EQ(telefono->inviati.size(), 2u);
    // The run follows the order of the grid, newest first, so b's number goes out before a's.
    EXPECT_EQ(telefono->inviati[0].numero, QStringLiteral("3330000002"));
    EXPECT_EQ(griglia(), (std::vector<std::pair<QString, QString>>{{n(b), QStringLiteral("-1")}, {n(a), QStringLiteral("-1")}}));
    // The timer, stopped for the length of the run, is going again with its usual interval.
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->Timer1->interval(), 3000);
}

TEST_P(frmArchivioSmsTest, YesToTheQuestionSwitchesSendingOff)
{
    accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    // The only send answers with code 4 instead of 0, which leads to a message and then a
    // question. The answers are used in that order: Ok closes the message, Yes accepts the
    // question.
    telefono->esitiInvio = {4};
    dialoghi.answer(ui::MsgBoxResult::Ok).answer(ui::MsgBoxResult::Yes);
    auto* f = apri();
    f->chkAttivaInvio->setChecked(true);
    f->Timer1_Timer();
    EXPECT_FALSE(f->chkAttivaInvio->isChecked());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->chkAttivaInvio->palette().color(QPalette::Window), f->cmdChiudi->palette().color(QPalette::Button));
}

TEST_P(frmArchivioSmsTest, DeletesTheSelectedRows)
{
    accoda(QStringLiteral("1"), QStringLiteral("a"));
    const long long b = accoda(QStringLiteral("2"), QStringLiteral("b"));
    accoda(QStringLiteral("3"), QStringLiteral("c"));
    auto* f = apri();
    // With the newest row on top, row 1 is "c", row 2 is "b" and row 3 is "a". Selecting the two
    // outer rows shows that the deletion handles rows that are not adjacent and leaves the one
    // between them.
    f->FG->setRow(1);
    f->FG->setIsSelected(1, true);
    f->FG->setIsSelected(3, true);
    dialoghi.answer(ui::MsgBoxResult::No);
    f->cmdEliminaSelezionato->click();
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Eliminare tutti gli sms selezionati?"));
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Conferma"));
    EXPECT_EQ(dialoghi.last().style, ui::YesNo);
    // After No nothing has changed: the heading and three rows in the grid, three records in the
    // table.
    EXPECT_EQ(f->FG->rows(), 4);
    EXPECT_EQ(LeggiCoda(db()).size(), 3u);

    dialoghi.answer(ui::MsgBoxResult::Yes);
    f->cmdEliminaSelezionato->click();
    EXPECT_EQ(griglia(), (std::vector<std::pair<QString, QString>>{{n(b), QStringLiteral("0")}}));
    const auto r = LeggiCoda(db());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, b);
}

TEST_P(frmArchivioSmsTest, DuringARoundDeleteAndSingleWait)
{
    accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    const long long b = accoda(QStringLiteral("3330000002"), QStringLiteral("due"), 4);
    auto* f = apri();
    f->chkAttivaInvio->setChecked(true);
    // The callback runs for each message sent, but the clicks must happen only once, during the
    // first.
    bool prima = true;
    telefono->durante = [&](const QString&) {
        if (!prima)
            return;
        prima = false;
        f->FG->setRow(2);
        f->FG->setIsSelected(2, true); // row of a, not yet sent
        f->cmdEliminaSelezionato->click();
        f->Command1->click();
        // Neither click has opened a box yet, as both actions wait for the run to finish.
        EXPECT_TRUE(dialoghi.requests().empty());
    };
    // Yes goes to the deletion, which comes first. The two cancels go to the boxes of the single
    // message, so it sends nothing and the count stays at two.
    dialoghi.answer(ui::MsgBoxResult::Yes).cancel().cancel();
    f->Timer1_Timer();
    // The run sent both rows it read, then the deletion and the single message followed.
    EXPECT_EQ(telefono->inviati.size(), 2u);
    ASSERT_EQ(dialoghi.requests().size(), 3u);
    EXPECT_EQ(dialoghi.requests()[0].prompt, QStringLiteral("Eliminare tutti gli sms selezionati?"));
    EXPECT_EQ(dialoghi.requests()[1].prompt, QStringLiteral("Inserisci il Numero di Cellulare"));
    // Row a was sent from the list already read and deleted afterwards, so only b is left, marked
    // as sent.
    const auto r = LeggiCoda(db());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, b);
    EXPECT_EQ(griglia(), (std::vector<std::pair<QString, QString>>{{n(b), QStringLiteral("-1")}}));
}

TEST_P(frmArchivioSmsTest, ClosingDuringARoundWaitsForTheEnd)
{
    const long long a = accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    const long long b = accoda(QStringLiteral("3330000002"), QStringLiteral("due"), 4);
    auto* f = apri();
    f->chkAttivaInvio->setChecked(true);
    telefono->durante = [&](const QString&) {
        // The close is asked for while the first message, b's, is going out. The window has to
        // stay until that send returns.
        f->cmdChiudi->click();
        EXPECT_TRUE(f->isVisible());
    };
    f->Timer1_Timer();
    EXPECT_EQ(telefono->inviati.size(), 1u); // the run ended before its next row
    EXPECT_EQ(telefono->chiusure, 1);
    // What was sent is recorded as sent even though the run was cut short, and a stays in the
    // queue for another time.
    EXPECT_TRUE(inviato(b));
    EXPECT_FALSE(inviato(a));
    EXPECT_FALSE(f->isVisible());
    // A window that deletes itself later does so through a posted event. Sending those events by
    // hand completes the deletion here, without waiting for an event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(finestra.isNull());
}

TEST_P(frmArchivioSmsTest, CreditsOnOpening)
{
    impostaGateway(true, false);
    // The gateway writes 12.5 with a point, while the label shows it with a comma.
    EXPECT_EQ(apri()->LabelCreditiRimasti->text(), QStringLiteral("Crediti: 12,5 (8 sms circa)"));
    delete finestra.data();
    impostaGateway(false, true);
    EXPECT_EQ(apri()->LabelCreditiRimasti->text(), QStringLiteral("SMS Disponibili: 6"));
    delete finestra.data();
    // A gateway that cannot be reached: the label stays empty and the window opens.
    auto* f = apri(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->LabelCreditiRimasti->text(), QString());
    EXPECT_TRUE(dialoghi.requests().empty());
}

TEST_P(frmArchivioSmsTest, TheSingleInstanceIsClosedByTheMainWindow)
{
    auto* prima = frmArchivioSms::mostra(contesto, servizi());
    ASSERT_NE(prima, nullptr);
    // This window was opened through mostra(), not apri(), so it is handed to finestra by hand for
    // TearDown and for the last check.
    finestra = prima;
    // A second call gives back the window already open, even with a newly built set of services.
    EXPECT_EQ(frmArchivioSms::mostra(contesto, servizi()), prima);
    EXPECT_EQ(frmArchivioSms::istanza(), prima);
    EXPECT_TRUE(prima->isVisible());
    frmArchivioSms::chiudi();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmArchivioSms::istanza(), nullptr);
    EXPECT_TRUE(finestra.isNull());
}

// Runs each test above once per engine listed by the test database.
INSTANTIATE_TEST_SUITE_P(
    Engines, frmArchivioSmsTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// On SQLite, whose file can be taken away from the folder.
class frmArchivioSmsSqlite : public frmArchivioSmsTest { };

// Opened with the database away: one box, the window open with an empty list; with the database
// back, switching sending on reads the settings it did not read, and the tick sends the queue
// and shows it, with no other box.
TEST_P(frmArchivioSmsSqlite, OpenedWithTheDatabaseAwayItSendsOnceItIsBack)
{
    const long long a = accoda(QStringLiteral("3330000001"), QStringLiteral("uno"), 3);
    // Declared outside the block because the window outlives it. The end of the block brings the
    // database file back, and the rest of the test uses the same window.
    frmArchivioSms* f = nullptr;
    {
        fx::test::FileVia via(database().connectionString());
        ASSERT_TRUE(via.via());
        f = frmArchivioSms::mostra(contesto, servizi());
        ASSERT_NE(f, nullptr);
        finestra = f;
        ASSERT_EQ(dialoghi.requests().size(), 1u);
        EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(griglia().empty());
    }
    f->chkAttivaInvio->setChecked(true);
    EXPECT_TRUE(f->Timer1->isActive());
    f->Timer1_Timer();
    // The count is still one, the box of the failed opening: neither the switch nor the tick added
    // another.
    EXPECT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    ASSERT_EQ(telefono->inviati.size(), 1u);
    EXPECT_EQ(griglia(), (std::vector<std::pair<QString, QString>>{{n(a), QStringLiteral("-1")}}));
}

// A separate instantiation, because this test works by moving a database file and so runs on
// SQLite alone.
INSTANTIATE_TEST_SUITE_P(Motori, frmArchivioSmsSqlite, testing::Values(db::Engine::SQLite), fx::test::EngineParamName());

} // namespace
