// The window on Qt's offscreen platform, sending to a real SMTP server on 127.0.0.1.
#include "main/notices/email/frmSendEmail.h"

#include "components/utilfunctions/PostaCdo.h"
#include "main/frame/Contesto.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerSmtpDiProva.h"
#include "testsupport/TestDatabase.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::email;
using fx::test::ServerSmtpDiProva;

namespace {

// Entries are joined by "|,|" and each holds a bracketed placeholder, " = " and its value. The
// value of [NoteInterne] contains " = " itself, so the expected "Note: a = b" holds only when an
// entry is split at its first " = ".
const QString Campi = QStringLiteral(
    "[NumeroScheda] = 125|,| [Marca] = Samsung|,| [Modello] = Galaxy S9|,| [NoteInterne] = a = b|,| [NomeCliente] = Mario Rossi");

// Seeds three templates and reaches the widgets by object name, so that the tests read and edit
// the same boxes as a user. The click handlers are called directly.
class FinestraEmail : public test::SchemaTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the inserts below go through db().
        SchemaTest::SetUp();
        // The body spells one placeholder [marca] in lower case. It must survive as typed, which
        // pins the replacement as case sensitive.
        modello(QStringLiteral("Cliente"), QStringLiteral("Riparazione pronta"),
            QStringLiteral("Il suo [Marca] [Modello] è pronto"),
            QStringLiteral("Gentile [NomeCliente],\r\nla scheda [NumeroScheda] ([marca]) è pronta.\r\nNote: [NoteInterne]"));
        // This template has another recipient kind: it must stay out of the list for "Cliente" and
        // be the only one listed for "Committente".
        modello(QStringLiteral("Committente"), QStringLiteral("Per il committente"), QStringLiteral("Committente [Marca]"),
            QStringLiteral("x"));
        // Inserted after "Riparazione pronta" although it sorts before it by name, so the expected
        // list order is not alphabetical.
        modello(QStringLiteral("Cliente"), QStringLiteral("Preventivo"), QStringLiteral("Preventivo [NumeroScheda]"),
            QStringLiteral("Da approvare"));
    }
    // Sender, CC and BCC are the same for each template, so the tests can expect fixed addresses
    // whichever one they choose. The texts are bound as parameters and need no quoting for accents
    // or line ends.
    void modello(const QString& tipo, const QString& nome, const QString& oggetto, const QString& corpo)
    {
        db().execute(QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello, Mittente, DestinatarioCC, "
                                    "DestinatarioBCC, Oggetto, CorpoMail) Values (?, ?, ?, ?, ?, ?, ?)"),
            {tipo, nome, QStringLiteral("negozio@fixora.test"), QStringLiteral("ufficio@example.com"),
                QStringLiteral("archivio@example.com"), oggetto, corpo});
    }
    // Points the one settings row at the local test server. It is an Update, so it has an effect
    // only while TImpostEmail has its row. Without credentials it stores empty ones and method 0.
    void smtp(int porta, const QString& utente = QString(), const QString& password = QString(), int autenticazione = 0)
    {
        db().execute(
            QStringLiteral("Update TImpostEmail Set ServerSMTP = '127.0.0.1', ServerSMTPPort = ?, ServerSMTPUsername = ?, "
                           "ServerSMTPPassword = ?, ServerSMTPAuthMethod = ?, UseSSL = False, MailSendMethod = 2"),
            {porta, utente, password, autenticazione});
    }
    // The connection string goes into contesto before the window is built from it. The window has
    // no parent, so the returned pointer is its sole owner, and it is already shown because the
    // visibility checks need a visible top-level window.
    std::unique_ptr<frmSendEmail> apri(const QString& tipo = QStringLiteral("Cliente"))
    {
        contesto.StrConnessioneDB = database().connectionString();
        auto f
            = std::make_unique<frmSendEmail>(contesto, ParametriEmail{tipo, QStringLiteral("mario@example.com"), Campi}, nullptr);
        f->show();
        return f;
    }
    template <class T> static T* c(const frmSendEmail& f, const char* nome)
    {
        // A wrong name gives a null pointer. EXPECT_NE is used since the ASSERT macros cannot
        // stand in a function that returns a value.
        T* w = f.findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // Choosing a row from code does not click it, so the handler is called after the current item
    // is set. A failed ASSERT leaves this helper, not the test that called it.
    static void scegli(frmSendEmail& f, const QString& nome)
    {
        auto* lista = c<QListWidget>(f, "ListNomeModello");
        const auto voci = lista->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(voci.size(), 1) << nome.toStdString();
        lista->setCurrentItem(voci.front());
        f.ListNomeModello_Click();
    }
    static QString testo(const frmSendEmail& f, const char* nome) { return c<QLineEdit>(f, nome)->text(); }
    static QString stato(const frmSendEmail& f) { return c<QLabel>(f, "LabelAttendereInvio")->text(); }
    // The outcome is shown by colour as well as by words: a label draws its text in the WindowText
    // role of its palette.
    static QColor colore(const frmSendEmail& f)
    {
        return c<QLabel>(f, "LabelAttendereInvio")->palette().color(QPalette::WindowText);
    }
    // A member of the fixture, so it outlives the windows, which are locals of the test bodies.
    frame::Contesto contesto;
    // Bold sets a button that came back after an attempt apart from one not yet pressed, which is
    // enabled but has a normal font.
    static bool inviaPronto(const frmSendEmail& f)
    {
        auto* b = c<QPushButton>(f, "cmdInvia");
        return b->isEnabled() && b->font().bold();
    }
};

TEST_P(FinestraEmail, ListsTheTemplatesOfItsKindAndFillsTheChosenOne)
{
    auto f = apri();
    auto* lista = c<QListWidget>(*f, "ListNomeModello");
    // Two of the three seeded templates are of the kind "Cliente".
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Riparazione pronta"));
    EXPECT_EQ(lista->item(1)->text(), QStringLiteral("Preventivo"));
    // The detail frame stays hidden until a template is chosen.
    EXPECT_FALSE(c<QGroupBox>(*f, "FrameDettaglioModello")->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Email"));

    scegli(*f, QStringLiteral("Riparazione pronta"));
    EXPECT_TRUE(c<QGroupBox>(*f, "FrameDettaglioModello")->isVisible());
    EXPECT_EQ(testo(*f, "txtMittente"), QStringLiteral("negozio@fixora.test"));
    EXPECT_EQ(testo(*f, "txtDestinatarioCC"), QStringLiteral("ufficio@example.com"));
    EXPECT_EQ(testo(*f, "txtDestinatarioBCC"), QStringLiteral("archivio@example.com"));
    EXPECT_EQ(testo(*f, "txtPrimoDestinatario"), QStringLiteral("mario@example.com"));
    EXPECT_EQ(testo(*f, "txtOggetto"), QStringLiteral("Il suo Samsung Galaxy S9 è pronto"));
    // The stored body has "\r\n", but the edit box returns its text with "\n" alone. The other
    // placeholders are replaced and [marca] is left.
    EXPECT_EQ(c<QPlainTextEdit>(*f, "txtCorpo")->toPlainText(),
        QStringLiteral("Gentile Mario Rossi,\nla scheda 125 ([marca]) è pronta.\nNote: a = b"));
    EXPECT_FALSE(c<QPushButton>(*f, "cmdInvia")->font().bold());

    // Another template fills everything again, the recipient typed over included.
    c<QLineEdit>(*f, "txtPrimoDestinatario")->setText(QStringLiteral("altro@example.com"));
    scegli(*f, QStringLiteral("Preventivo"));
    EXPECT_EQ(testo(*f, "txtPrimoDestinatario"), QStringLiteral("mario@example.com"));
    EXPECT_EQ(testo(*f, "txtOggetto"), QStringLiteral("Preventivo 125"));
}

TEST_P(FinestraEmail, ATemplateDeletedMeanwhileEmptiesTheFields)
{
    auto f = apri();
    scegli(*f, QStringLiteral("Riparazione pronta"));
    // The list was filled when the window opened, so it still offers the deleted name; only the
    // click finds that the row is gone.
    db().execute(QStringLiteral("Delete From TModelliEmail Where NomeModello = 'Preventivo'"));
    scegli(*f, QStringLiteral("Preventivo"));
    // The boxes held the values of the first template, so empty ones prove that they were cleared
    // and not merely never filled.
    for (const char* nome : {"txtMittente", "txtDestinatarioCC", "txtDestinatarioBCC", "txtOggetto"})
        EXPECT_EQ(testo(*f, nome), QString()) << nome;
    EXPECT_EQ(c<QPlainTextEdit>(*f, "txtCorpo")->toPlainText(), QString());
    // The recipient comes from the opener and not from the template row, so it is filled in even
    // here.
    EXPECT_EQ(testo(*f, "txtPrimoDestinatario"), QStringLiteral("mario@example.com"));
    EXPECT_TRUE(c<QGroupBox>(*f, "FrameDettaglioModello")->isVisible());
}

TEST_P(FinestraEmail, SentAfterConfirmationToTheServerOfTheSettings)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    smtp(server.porta());
    auto f = apri();
    scegli(*f, QStringLiteral("Riparazione pronta"));
    ui::DialogScript script;
    // The answer is queued before the click because the confirmation is asked inside
    // cmdInvia_Click, which returns only once the sending is over.
    script.answer(ui::MsgBoxResult::Yes);

    f->cmdInvia_Click();

    // The confirmation is the only dialog of a successful send. The result is shown in the label.
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Confermi l'Invio?"));
    EXPECT_EQ(script.last().title, QStringLiteral("Conferma Invio"));
    EXPECT_EQ(stato(*f), QStringLiteral("Invio Email completato!"));
    EXPECT_EQ(colore(*f), QColor(0, 0, 192));
    EXPECT_TRUE(inviaPronto(*f));
    const auto messaggi = server.messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    const auto& m = messaggi[0];
    // These are the recipients the server was given: the main one, then CC, then BCC.
    EXPECT_EQ(m.destinatari,
        (QStringList{
            QStringLiteral("mario@example.com"), QStringLiteral("ufficio@example.com"), QStringLiteral("archivio@example.com")}));
    // The BCC address was among the recipients above, yet no header may reveal it to the others.
    EXPECT_FALSE(m.ha(QStringLiteral("Bcc")));
    EXPECT_EQ(m.intestazione(QStringLiteral("Subject")), QStringLiteral("Il suo Samsung Galaxy S9 è pronto"));
    ASSERT_NE(m.parte(QStringLiteral("text/html")), nullptr);
    // Each line break of the box becomes "<br />" in the HTML part, while the plain part below
    // carries it as "\r\n".
    EXPECT_EQ(m.parte(QStringLiteral("text/html"))->testo,
        QStringLiteral("<html><head></head><body>Gentile Mario Rossi,<br />la scheda 125 ([marca]) è pronta.<br />"
                       "Note: a = b</body></html>"));
    EXPECT_EQ(m.parte(QStringLiteral("text/plain"))->testo,
        QStringLiteral("Gentile Mario Rossi,\r\nla scheda 125 ([marca]) è pronta.\r\nNote: a = b"));

    // The window stays open: edited texts go as they are.
    c<QLineEdit>(*f, "txtOggetto")->setText(QStringLiteral("Secondo invio"));
    script.answer(ui::MsgBoxResult::Yes);
    f->cmdInvia_Click();
    // The server keeps the first message too, so the second send brings the count to two and its
    // message is at index 1.
    ASSERT_EQ(server.messaggi().size(), 2u);
    EXPECT_EQ(server.messaggi()[1].intestazione(QStringLiteral("Subject")), QStringLiteral("Secondo invio"));
}

TEST_P(FinestraEmail, ARefusedLoginIsReportedAndTheButtonComesBack)
{
    // The server accepts only the password "Giusta" while the settings hold "Sbagliata", so the
    // failure comes at the login, before a message is handed over.
    ServerSmtpDiProva server({ServerSmtpDiProva::Modo::Plain, QStringLiteral("negozio"), QStringLiteral("Giusta")});
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    smtp(server.porta(), QStringLiteral("negozio"), QStringLiteral("Sbagliata"), 1);
    auto f = apri();
    scegli(*f, QStringLiteral("Riparazione pronta"));
    ui::DialogScript script;
    // Two dialogs are expected in this order: Yes answers the confirmation, Ok closes the error.
    script.answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Ok);

    f->cmdInvia_Click();

    ASSERT_EQ(script.requests().size(), 2u);
    const auto& errore = script.requests()[1];
    // Only the beginning is compared: the fixed words, the error code and a blank. The text after
    // the code is left open.
    EXPECT_TRUE(errore.prompt.startsWith(
        QStringLiteral("Errore su invio email. Errore ") + QString::number(util::errori_posta::AccessoRifiutato) + u' '))
        << errore.prompt.toStdString();
    // The error text must not repeat the password that was tried.
    EXPECT_FALSE(errore.prompt.contains(QLatin1String("Sbagliata")));
    EXPECT_EQ(errore.title, QStringLiteral("Errore"));
    EXPECT_EQ(stato(*f), QStringLiteral("Errore Durante l'Invio"));
    EXPECT_EQ(colore(*f), QColor(192, 0, 0));
    EXPECT_TRUE(inviaPronto(*f));
    // The boxes keep their contents after a failure, so the user can try again without choosing
    // the template anew.
    EXPECT_EQ(testo(*f, "txtOggetto"), QStringLiteral("Il suo Samsung Galaxy S9 è pronto"));
    EXPECT_TRUE(server.messaggi().empty());
}

TEST_P(FinestraEmail, ChecksStopTheSendBeforeAnythingGoes)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    smtp(server.porta());
    auto f = apri();
    scegli(*f, QStringLiteral("Riparazione pronta"));
    ui::DialogScript script;

    // Subject and body are both empty, yet one message is expected: the subject is checked first
    // and its failure ends the send.
    c<QLineEdit>(*f, "txtOggetto")->clear();
    c<QPlainTextEdit>(*f, "txtCorpo")->clear();
    f->cmdInvia_Click();
    EXPECT_EQ(script.messages(), std::vector<QString>{QStringLiteral("Inserisci l'oggetto")});
    EXPECT_EQ(script.last().title, QStringLiteral("Attenzione"));

    script.clear();
    c<QLineEdit>(*f, "txtOggetto")->setText(QStringLiteral("Oggetto"));
    c<QPlainTextEdit>(*f, "txtCorpo")->setPlainText(QStringLiteral("Corpo"));
    // An address with "|" in it is refused, and the message names the box at fault. The single
    // request is that warning, so the confirmation was not reached.
    c<QLineEdit>(*f, "txtDestinatarioCC")->setText(QStringLiteral("ufficio@example.com|25"));
    f->cmdInvia_Click();
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_TRUE(script.last().prompt.contains(QLatin1String("Destinatario In Copia (CC)")));
    EXPECT_EQ(script.last().title, QStringLiteral("Attenzione"));

    // Refused confirmation: nothing is sent and nothing changes.
    script.clear();
    c<QLineEdit>(*f, "txtDestinatarioCC")->clear();
    script.answer(ui::MsgBoxResult::No);
    f->cmdInvia_Click();
    EXPECT_EQ(script.requests().size(), 1u);
    // The label is still hidden, which shows that the refusal came back before the sending state
    // was entered.
    EXPECT_FALSE(c<QLabel>(*f, "LabelAttendereInvio")->isVisible());
    EXPECT_TRUE(c<QPushButton>(*f, "cmdInvia")->isEnabled());
    EXPECT_TRUE(server.messaggi().empty());
}

TEST_P(FinestraEmail, SettingsThatCannotBeUsedAreReportedAndTheButtonComesBack)
{
    auto f = apri();
    scegli(*f, QStringLiteral("Riparazione pronta"));
    ui::DialogScript script;

    // A password holding the separator: refused without showing it.
    db().execute(QStringLiteral("Update TImpostEmail Set ServerSMTPPassword = 'ab|cd'"));
    script.answer(ui::MsgBoxResult::Yes);
    f->cmdInvia_Click();
    // The confirmation comes first and the error second, so a password that cannot be used is
    // found only after the user has said Yes.
    ASSERT_EQ(script.requests().size(), 2u);
    EXPECT_TRUE(script.last().prompt.contains(QLatin1String("la password SMTP")));
    EXPECT_FALSE(script.last().prompt.contains(QLatin1String("ab|cd")));
    EXPECT_TRUE(inviaPronto(*f));

    // No settings row: the sender cannot read the empty port; the error is reported.
    script.clear();
    db().execute(QStringLiteral("Delete From TImpostEmail"));
    script.answer(ui::MsgBoxResult::Yes);
    f->cmdInvia_Click();
    ASSERT_EQ(script.requests().size(), 2u);
    EXPECT_TRUE(script.last().prompt.startsWith(QLatin1String("13 "))) << script.last().prompt.toStdString();
    EXPECT_EQ(stato(*f), QStringLiteral("Errore Durante l'Invio"));
    EXPECT_TRUE(inviaPronto(*f));
}

TEST_P(FinestraEmail, OnlyTemplatesOfTheKindAreListedAndChiudiCloses)
{
    auto f = apri(QStringLiteral("Committente"));
    auto* lista = c<QListWidget>(*f, "ListNomeModello");
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Per il committente"));
    scegli(*f, QStringLiteral("Per il committente"));
    EXPECT_EQ(testo(*f, "txtOggetto"), QStringLiteral("Committente Samsung"));
    f->cmdChiudi_Click();
    EXPECT_FALSE(f->isVisible());
    // Closing with the button counts as accepting the dialog.
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST_P(FinestraEmail, TheEarlierOpenerSetsTheMembersBeforeShowing)
{
    // This constructor gets only the connection string. Kind, recipient and fields are assigned
    // afterwards, so the list can be filled only when the window is shown; show() must therefore
    // come after the three assignments.
    frmSendEmail f(database().connectionString(), nullptr);
    f.TipoDestinatario = QStringLiteral("Committente");
    f.PrimoDestinatario = QStringLiteral("committente@example.com");
    f.CampiDatiDinanici = Campi;
    f.show();
    scegli(f, QStringLiteral("Per il committente"));
    EXPECT_EQ(testo(f, "txtPrimoDestinatario"), QStringLiteral("committente@example.com"));
    EXPECT_EQ(testo(f, "txtOggetto"), QStringLiteral("Committente Samsung"));
}

// Runs each test of the fixture once for each database engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, FinestraEmail, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
