#include "main/notices/sms/FinestreSms.h"
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/frmSmsSend.h"
#include "main/notices/sms/testing/DatabaseSms.h"

#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/jobcard/frmScheda.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::sms;

namespace {

class FinestreSmsTest : public fx::sms::test::DatabaseSms {
protected:
    void SetUp() override
    {
        DatabaseSms::SetUp();
        if (IsSkipped())
            return;
        frame::Inizio::StrConnessioneDB = frame::Inizio::StrConnessioneCorrente = database().connectionString();
        frame::Finestre::azzera();
        RegistraFinestreSms();
    }
    void TearDown() override
    {
        frmArchivioSms::chiudi();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame::Finestre::azzera();
        frame::Inizio::StrConnessioneDB.clear();
        frame::Inizio::StrConnessioneCorrente.clear();
        DatabaseSms::TearDown();
    }
};

TEST_P(FinestreSmsTest, ComandoDellaCodaEChiusuraPrimaDellaCopia)
{
    EXPECT_TRUE(frame::Finestre::mostra(frame::Finestra::ArchivioSms));
    frmArchivioSms* f = frmArchivioSms::istanza();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(frame::Finestre::mostra(frame::Finestra::ArchivioSms));
    EXPECT_EQ(frmArchivioSms::istanza(), f);
    frame::Finestre::chiudi(frame::Finestra::ArchivioSms);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmArchivioSms::istanza(), nullptr);
}

TEST_P(FinestreSmsTest, InvioAvvisoModaleAccodaLeSchede)
{
    const long long a = scheda(cliente(QStringLiteral("3331234567")));
    const long long b = scheda(cliente(QStringLiteral("3479876543")));
    QString proposti;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<frmSmsSend*>(w); f && f->isVisible()) {
                EXPECT_TRUE(f->isModal());
                proposti = f->txtNumeriCellulare->text();
                f->cmdInvia->click();
            }
        }
    });
    MostraInvioSms(QStringLiteral("%1;%2;").arg(a).arg(b));
    EXPECT_EQ(proposti, QStringLiteral("3331234567;3479876543;"));
    const auto r = database().rows(QStringLiteral("Select ID_Scheda, Destinatario From TSmsOut Order By ID"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toInt(), a);
    EXPECT_EQ(r[1][0].toInt(), b);
}

TEST_P(FinestreSmsTest, IlBottoneDellaSchedaAccodaLAvviso)
{
    const long long id = scheda(cliente(QStringLiteral("3331234567")));
    frame::Finestre::registraInvioSms(MostraInvioSms);
    std::vector<QString> aperte;
    auto rispondi = [&] {
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frmSmsSend*>(w); f && f->isVisible()) {
                    aperte.push_back(f->txtNumeriCellulare->text());
                    f->cmdInvia->click();
                }
        });
    };
    for (long long scheda : {0LL, id}) {
        jobcard::frmScheda card(true, QString());
        card.actual_strConn = database().connectionString();
        card.IDScheda = scheda;
        card.Form_Load();
        card.show();
        rispondi();
        card.findChild<QPushButton*>(QStringLiteral("cmdSendSms"))->click();
        QCoreApplication::processEvents();
    }
    frame::Finestre::registraInvioSms({});
    // A new card that was never saved opens nothing.
    EXPECT_EQ(aperte, std::vector<QString>{QStringLiteral("3331234567;")});
    const auto r = database().rows(QStringLiteral("Select ID_Scheda, Destinatario From TSmsOut"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), id);
}

INSTANTIATE_TEST_SUITE_P(Engines, FinestreSmsTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
