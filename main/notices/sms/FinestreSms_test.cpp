/*
 * Runs the SMS windows against a test database, once for each engine the test support lists. The
 * cases go from the frame's commands to the windows and then read TSmsOut to see what was queued.
 * They share the program's context and the callbacks held by frame::Finestre, both global, so the
 * fixture sets them before each case and clears the callbacks after it.
 */
#include "main/notices/sms/FinestreSms.h"
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/frmSmsSend.h"
#include "main/notices/sms/testing/DatabaseSms.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/jobcard/frmScheda.h"
#include "testsupport/Modale.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::sms;

namespace {

class FinestreSmsTest : public fx::sms::test::DatabaseSms {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the connection string below is read from its database.
        DatabaseSms::SetUp();
        frame::Contesto& contesto = frame::ContestoProgramma();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        frame::Finestre::azzera();
        RegistraFinestreSms();
    }
    void TearDown() override
    {
        frmArchivioSms::chiudi();
        // No event loop runs here, so pending deferred deletions are delivered by hand, before the
        // base class tears the database down.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame::Finestre::azzera();
        DatabaseSms::TearDown();
    }
};

TEST_P(FinestreSmsTest, TheQueueCommandAndClosingBeforeTheCopy)
{
    EXPECT_TRUE(frame::Finestre::mostra(frame::Finestra::ArchivioSms));
    frmArchivioSms* f = frmArchivioSms::istanza();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    // A second command must bring back the same window, not build another.
    EXPECT_TRUE(frame::Finestre::mostra(frame::Finestra::ArchivioSms));
    EXPECT_EQ(frmArchivioSms::istanza(), f);
    frame::Finestre::chiudi(frame::Finestra::ArchivioSms);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmArchivioSms::istanza(), nullptr);
}

TEST_P(FinestreSmsTest, TheModalNoticeQueuesTheCards)
{
    const long long a = scheda(cliente(QStringLiteral("3331234567")));
    const long long b = scheda(cliente(QStringLiteral("3479876543")));
    QString proposti;
    // The handler is set before the call because MostraInvioSms blocks in exec() until the dialog
    // closes. The proposed numbers are copied inside it, since the dialog is a local of
    // MostraInvioSms and is gone on return.
    fx::test::QuandoSiApre<frmSmsSend>([&](frmSmsSend* f) {
        EXPECT_TRUE(f->isModal());
        proposti = f->txtNumeriCellulare->text();
        f->cmdInvia->click();
    });
    MostraInvioSms(QStringLiteral("%1;%2;").arg(a).arg(b));
    EXPECT_EQ(proposti, QStringLiteral("3331234567;3479876543;"));
    // Ordering by ID gives the order of insertion, which must follow the order of the cards in the
    // list.
    const auto r = database().rows(QStringLiteral("Select ID_Scheda, Destinatario From TSmsOut Order By ID"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toInt(), a);
    EXPECT_EQ(r[1][0].toInt(), b);
}

TEST_P(FinestreSmsTest, TheCardsButtonQueuesTheNotice)
{
    const long long id = scheda(cliente(QStringLiteral("3331234567")));
    std::vector<QString> aperte;
    // 0 stands for a new card, id for the one saved above; both go through the same button.
    for (long long scheda : {0LL, id}) {
        frame::Contesto contesto;
        contesto.StrConnessioneCorrente = database().connectionString();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente;
        jobcard::frmScheda card(contesto, frame::ParametriScheda{scheda});
        card.Form_Load();
        card.show();
        if (scheda == 0) {
            // A card never saved must not reach the compose window at all.
            frame::Finestre::registraInvioSms([&](const QString& ids) { aperte.push_back(QStringLiteral("nuova: ") + ids); });
        } else {
            frame::Finestre::registraInvioSms(MostraInvioSms);
            fx::test::QuandoSiApre<frmSmsSend>([&](frmSmsSend* f) {
                aperte.push_back(f->txtNumeriCellulare->text());
                f->cmdInvia->click();
            });
        }
        card.findChild<QPushButton*>(QStringLiteral("cmdSendSms"))->click();
        QCoreApplication::processEvents();
    }
    // Leaves no callback behind for the cases that follow.
    frame::Finestre::registraInvioSms({});
    // A new card that was never saved opens nothing.
    EXPECT_EQ(aperte, std::vector<QString>{QStringLiteral("3331234567;")});
    const auto r = database().rows(QStringLiteral("Select ID_Scheda, Destinatario From TSmsOut"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), id);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, FinestreSmsTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
