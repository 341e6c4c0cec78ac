// The SMS, e-mail and phone windows fit a 1366 × 768 screen, their boxes as wide as what they
// hold; the views go to impaginazione/*.png for a person to look at.
#include "main/notices/email/frmSendEmail.h"
#include "main/notices/phone/frmConfigCell.h"
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/frmSmsSend.h"
#include "main/notices/sms/testing/DatabaseSms.h"
#include "testsupport/ServerHttpDiProva.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/Impaginazione.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace fx;

namespace {

// Gives each test a database, an HTTP server that answers in place of the SMS gateways, and a test
// phone, so the windows can be opened and measured without outside services. Tests run once per
// database engine.
class NoticesLayout : public sms::test::DatabaseSms {
protected:
    void SetUp() override
    {
        // The base must come first, since it provides the database used below. A fatal failure
        // inside it only leaves the base method, so it has to be checked for here before going on.
        DatabaseSms::SetUp();
        if (HasFatalFailure())
            return;
        // The connection goes both into the context handed to the windows and into the
        // program-wide one, so that code reading either reaches the test database.
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        frame::ContestoProgramma().StrConnessioneDB = contesto.StrConnessioneDB;
        // Canned balances for the two gateways, one answering in plain text and the other in JSON.
        gw.rispondi("/http/getbalance", {200, "Credit: 12.5"});
        gw.rispondi("/account/1/balance", {200, R"({"balance": 47})"});
        // Exactly one template for "Cliente": the template test counts on a list of one entry.
        db().execute(QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello, Mittente, DestinatarioCC, "
                                    "DestinatarioBCC, Oggetto, CorpoMail) Values ('Cliente', 'Riparazione pronta', "
                                    "'negozio@fixora.test', 'ufficio@example.com', '', 'Il suo [Modello] è pronto', "
                                    "'Gentile cliente,\r\nla riparazione è pronta.')"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base's database is still there.
        frame::Finestre::azzera();
        DatabaseSms::TearDown();
    }
    // Both gateway addresses lead to the local server, so a window that asks for its balance gets
    // the answers prepared in SetUp.
    sms::ServiziSms servizi()
    {
        sms::ServiziSms s;
        s.gateway.indirizzoClickatell = s.gateway.indirizzoInfoBip = gw.indirizzo();
        s.fileChiave = segreti->keyFile();
        s.cellulare = std::make_shared<sms::test::TelefonoDiProva>();
        return s;
    }
    static void controlla(QWidget* w, const QString& nome)
    {
        // The windows belong to a unique_ptr or stand on the stack. If Qt also deleted them on
        // closing, they would be destroyed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const QStringList p = test::problemiImpaginazione(w, nome);
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
    }

    frame::Contesto contesto;
    fx::test::ServerHttpDiProva gw;
    ui::DialogScript dialoghi;
};

TEST_P(NoticesLayout, EveryWindowFitsTheScreen)
{
    // The table holds functions and not windows, so that each window is created in its own turn
    // and destroyed before the next one opens.
    const struct {
        const char* nome;
        std::function<std::unique_ptr<QWidget>()> crea;
    } finestre[] = {
        {"frmSmsSend", [&] { return std::make_unique<sms::frmSmsSend>(contesto, sms::ParametriInvioSms{}); }},
        {"frmArchivioSms", [&] { return std::make_unique<sms::frmArchivioSms>(contesto, servizi()); }},
        {"frmSendEmail",
            [&] {
                return std::make_unique<email::frmSendEmail>(contesto,
                    email::ParametriEmail{QStringLiteral("Cliente"), QStringLiteral("mario@example.com"), QString()}, nullptr);
            }},
        {"frmConfigCell", [&] { return std::make_unique<phone::frmConfigCell>(contesto); }},
    };
    for (const auto& f : finestre) {
        // Adds the window's name to any failure, since all of them go through the same check.
        SCOPED_TRACE(f.nome);
        std::unique_ptr<QWidget> w = f.crea();
        controlla(w.get(), QString::fromLatin1(f.nome));
    }
}

// The e-mail window with a template chosen: the list beside the template's fields, the body
// taking the height, the send button under it.
TEST_P(NoticesLayout, TheChosenTemplateStandsBesideTheList)
{
    email::frmSendEmail f(
        contesto, email::ParametriEmail{QStringLiteral("Cliente"), QStringLiteral("mario@example.com"), QString()}, nullptr);
    f.show();
    auto* lista = f.findChild<QListWidget*>(QStringLiteral("ListNomeModello"));
    auto* riquadro = f.findChild<QGroupBox*>(QStringLiteral("FrameDettaglioModello"));
    auto* corpo = f.findChild<QPlainTextEdit*>(QStringLiteral("txtCorpo"));
    auto* invia = f.findChild<QPushButton*>(QStringLiteral("cmdInvia"));
    auto* oggetto = f.findChild<QLineEdit*>(QStringLiteral("txtOggetto"));
    ASSERT_TRUE(lista && riquadro && corpo && invia && oggetto);
    ASSERT_EQ(lista->count(), 1);
    lista->setCurrentRow(0);
    // Selecting a row from code is not a mouse click, so the click handler is called directly to
    // show the template's fields.
    f.ListNomeModello_Click();
    ASSERT_TRUE(riquadro->isVisible());
    controlla(&f, QStringLiteral("frmSendEmail_modello"));
    // A fixed size gives the limits below a meaning: the body must take more than 300 of the 700,
    // and the subject box must stay under 500 although the window is 1200 wide.
    f.resize(1200, 700);
    f.show();
    // Layout changes are carried out through events, so these are processed before any position is
    // read.
    QApplication::processEvents();
    EXPECT_GT(riquadro->geometry().left(), lista->geometry().right());
    EXPECT_GT(corpo->height(), 300) << "the body takes the height";
    // The button and the body may have different parents, so both points are converted to the
    // window's coordinates before they are compared.
    EXPECT_GT(invia->mapTo(&f, QPoint()).y(), corpo->mapTo(&f, QPoint(0, corpo->height())).y());
    EXPECT_LT(oggetto->width(), 500);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, NoticesLayout, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
