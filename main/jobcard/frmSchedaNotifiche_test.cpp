// The card's notice buttons on Qt's offscreen platform: the e-mail window receives the
// card's placeholder list, the quick e-mail opens a mailto link, the courtesy-device line
// goes into the printed notes and the internal notes open with the master password.
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"

#include "main/frame/Contesto.h"
#include "main/frame/Operatori.h"
#include "main/notices/email/frmSendEmail.h"
#include "platform/os/Desktop.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Kit.h"
#include "testsupport/Modale.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerSmtpDiProva.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

// What the e-mail window had been given when it showed; it is closed at once, or after
// `azione` ran on it.
struct EmailAperta {
    // Stays false when no e-mail window showed, so the tests assert it before trusting the other
    // fields.
    bool aperta = false;
    QString tipo, primo, campi;
};

// Call this before the click that opens the window: the tests read the result as soon as the click
// returns. `visto` is held by reference and must outlive that click, while `azione` is copied
// because it runs after this function has returned.
void QuandoSiApreEmail(EmailAperta& visto, std::function<void(email::frmSendEmail&)> azione = {})
{
    test::QuandoSiApre<email::frmSendEmail>([&visto, azione](email::frmSendEmail* f) {
        // The braces follow the member order of EmailAperta: opened flag, recipient type, first
        // recipient, placeholder list. They are read before `azione` runs, so they show what the
        // card handed over and not what the action changed.
        visto = {true, f->TipoDestinatario, f->PrimoDestinatario, f->CampiDatiDinanici};
        if (azione)
            azione(*f);
        // Runs even when an ASSERT inside `azione` fails, since that leaves only the action's own
        // lambda; the window does not stay open and hold up the test.
        f->cmdChiudi_Click();
    });
}

// Works the card through its controls' names, once per database engine. Links meant for the
// desktop are recorded in `aperti` instead of being opened, and e-mail windows are caught by
// QuandoSiApreEmail.
class NotificheFinestra : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would go on without a usable database.
        if (HasFatalFailure())
            return;
        frame::Contesto& contesto = frame::ContestoProgramma();
        // The context comes back by reference, so both strings must be set before apri() builds a
        // card from that same context.
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        // Returning true tells the caller that the link was opened, so the card carries on as if a
        // mail program had started.
        os::setDesktopOpener([this](const QUrl& u) {
            aperti.push_back(u);
            return true;
        });
    }
    // The opener set in SetUp captures this fixture, which is destroyed after the test; leaving it
    // in place would let a later link write into a dead object.
    void TearDown() override { os::setDesktopOpener({}); }
    // Opens a new card (id 0). The constructor does not load it, so Form_Load has to come before
    // show; the pending events are then processed so that the test starts on a window already
    // shown.
    std::unique_ptr<frmScheda> apri()
    {
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{0});
        f->Form_Load();
        f->show();
        QCoreApplication::processEvents();
        return f;
    }
    template <class T> static T* c(const frmScheda& f, const char* nome)
    {
        return prova::controllo<T>(f, QString::fromLatin1(nome));
    }
    // Handles one-line boxes and text areas only; any other control is left untouched without a
    // failure, so combo boxes have to be set another way. Setting the text from code emits
    // textChanged but not textEdited, unlike real typing.
    static void scrivi(frmScheda& f, const char* nome, const QString& testo)
    {
        QWidget* w = c<QWidget>(f, nome);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(testo);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(testo);
    }
    // Links in the order they were opened. Each test gets a fresh fixture, so the list starts
    // empty.
    std::vector<QUrl> aperti;
};

TEST_P(NotificheFinestra, TheTemplateButtonsHandTheCardsPlaceholderListToTheEmailWindow)
{
    // Code 7 is what the test later puts in the tag of txtCommittente: the principal's address is
    // looked up through that tag, not through the text in the box.
    db().execute(
        QStringLiteral("Insert Into TCommittenti (Codice, Committente, Email) Values (7, 'Ditta', 'ditta@example.com')"));
    auto f = apri();
    // Two values probe the edges of the list: the empty txtDataRiconsegna must still give its
    // entry, "[DataRiconsegna] = ", and "a = b" holds the same " = " that parts a name from its
    // value. The customer's e-mail is not in the list; it is expected as the first recipient.
    const std::pair<const char*, QString> valori[] = {
        {"txtNumScheda", QStringLiteral("125")},
        {"txtModello", QStringLiteral("Galaxy S9")},
        {"txtSerialNumber", QStringLiteral("35693803")},
        {"txtDifettoSegnalato", QStringLiteral("Schermo rotto")},
        {"txtCostoPreventivo", QStringLiteral("80,00")},
        {"txtDataIngresso", QStringLiteral("03/02/2026")},
        {"txtDataRiconsegna", QString()},
        {"txtDataRiparazione", QStringLiteral("04/02/2026")},
        {"txtStatoGenerale", QStringLiteral("Graffi")},
        {"txtDescrizioneRiparazione", QStringLiteral("Display")},
        {"txtCostoAddebitato", QStringLiteral("90,00")},
        {"txtAccontoRiparazione", QStringLiteral("10,00")},
        {"txtNoteInterne", QStringLiteral("a = b")},
        {"txtNoteStampa", QStringLiteral("Con cover")},
        {"txtRifDocRic", QStringLiteral("F1")},
        {"txtSerialNumber2", QStringLiteral("S2")},
        {"txtNoteSullaRiparazione", QStringLiteral("Urgente")},
        {"txtCliente_NomeCognome", QStringLiteral("Mario Rossi")},
        {"txtCliente_NumeroTelefono", QStringLiteral("333")},
        {"txtCliente_Email", QStringLiteral("mario@example.com")},
    };
    for (const auto& [nome, testo] : valori) scrivi(*f, nome, testo);
    ui::setTag(c<QLineEdit>(*f, "txtCommittente"), QStringLiteral("7"));
    // Type and brand are read from what the new card shows, so the expected list does not depend
    // on which rows the database starts with.
    const QString tipo = c<QComboBox>(*f, "cboTipoApparecchio")->currentText();
    const QString marca = c<QComboBox>(*f, "cboMarca")->currentText();
    auto* stati = c<QComboBox>(*f, "cboStatoRip");
    ASSERT_GT(stati->count(), 0);
    // Takes the third part of the state's text, counting from 0: "A - B - C" gives "C". A text
    // with fewer than three parts gives an empty string, which the next assertion catches before
    // it could weaken the comparison.
    const QString stato = stati->currentText().section(QStringLiteral(" - "), 2, 2);
    ASSERT_FALSE(stato.isEmpty());
    // The whole string is compared, so the order of the entries, the "|,| " between them and the
    // lack of one after the last are all fixed here. A placeholder added to the card's list must
    // be added here in the same position.
    const QString attesi = QStringLiteral("[NumeroScheda] = 125|,| [TipoApparecchio] = ") + tipo
        + QStringLiteral("|,| [Marca] = ") + marca
        + QStringLiteral("|,| [Modello] = Galaxy S9|,| [Seriale] = 35693803|,| [DifettoSegnalato] = Schermo rotto|,| "
                         "[CostoPreventivo] = 80,00|,| [DataIngresso] = 03/02/2026|,| [DataRiconsegna] = |,| "
                         "[DataRiparazione] = 04/02/2026|,| [StatoGenerale] = Graffi|,| [StatoRiparazione] = ")
        + stato
        + QStringLiteral("|,| [DescrizioneRiparazione] = Display|,| [CostoAddebitato] = 90,00|,| [AccontoRiparazione] = 10,00|,| "
                         "[NoteInterne] = a = b|,| [NoteStampa] = Con cover|,| [RifDocRic] = F1|,| [SerialNumber2] = S2|,| "
                         "[NoteSullaRiparazione] = Urgente|,| [NomeCliente] = Mario Rossi|,| [CellCliente] = 333");

    EmailAperta cliente;
    QuandoSiApreEmail(cliente);
    c<QPushButton>(*f, "cmdEmailDaModelloCliente")->click();
    ASSERT_TRUE(cliente.aperta);
    EXPECT_EQ(cliente.tipo, QStringLiteral("Cliente"));
    EXPECT_EQ(cliente.primo, QStringLiteral("mario@example.com"));
    EXPECT_EQ(cliente.campi, attesi);

    EmailAperta committente;
    QuandoSiApreEmail(committente);
    c<QPushButton>(*f, "cmdEmailDaModelloCommittente")->click();
    ASSERT_TRUE(committente.aperta);
    EXPECT_EQ(committente.tipo, QStringLiteral("Committente"));
    EXPECT_EQ(committente.primo, QStringLiteral("ditta@example.com"));

    // No service centre on the card: an empty first recipient.
    EmailAperta centro;
    QuandoSiApreEmail(centro);
    c<QPushButton>(*f, "cmdEmailDaModelloCentroEsterno")->click();
    ASSERT_TRUE(centro.aperta);
    EXPECT_EQ(centro.tipo, QStringLiteral("CentroEsterno"));
    EXPECT_EQ(centro.primo, QString());
}

TEST_P(NotificheFinestra, AnEmailFromTheCardReachesTheServerWithTheCardsValues)
{
    test::ServerSmtpDiProva server;
    // A port of 0 means the test server did not start; its own error is then printed, instead of a
    // puzzling delivery failure further on.
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    db().execute(QStringLiteral("Update TImpostEmail Set ServerSMTP = '127.0.0.1', ServerSMTPPort = ?, ServerSMTPAuthMethod = 0"),
        {server.porta()});
    // The template is stored for 'Cliente', the type the customer button hands over, and its
    // subject and text each hold one placeholder to be filled from the card.
    db().execute(
        QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello, Mittente, Oggetto, CorpoMail) "
                       "Values ('Cliente', 'Pronto', 'negozio@fixora.test', 'Scheda [NumeroScheda]', 'Gentile [NomeCliente]')"));
    auto f = apri();
    scrivi(*f, "txtNumScheda", QStringLiteral("125"));
    scrivi(*f, "txtCliente_NomeCognome", QStringLiteral("Mario Rossi"));
    scrivi(*f, "txtCliente_Email", QStringLiteral("mario@example.com"));
    ui::DialogScript script;
    // Queued before the click because choosing the template, sending and closing all happen within
    // it.
    script.answer(ui::MsgBoxResult::Yes);
    EmailAperta visto;
    QuandoSiApreEmail(visto, [](email::frmSendEmail& e) {
        auto* lista = e.findChild<QListWidget*>(QStringLiteral("ListNomeModello"));
        ASSERT_NE(lista, nullptr);
        // Selecting a row from code emits no click signal, so the list's handler is called by hand
        // before sending.
        lista->setCurrentRow(0);
        e.ListNomeModello_Click();
        e.cmdInvia_Click();
    });
    c<QPushButton>(*f, "cmdEmailDaModelloCliente")->click();
    ASSERT_TRUE(visto.aperta);
    const auto messaggi = server.messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].destinatari, QStringList{QStringLiteral("mario@example.com")});
    EXPECT_EQ(messaggi[0].intestazione(QStringLiteral("Subject")), QStringLiteral("Scheda 125"));
    EXPECT_EQ(messaggi[0].parte(QStringLiteral("text/plain"))->testo, QStringLiteral("Gentile Mario Rossi"));
}

TEST_P(NotificheFinestra, QuickEmailOpensTheMailProgram)
{
    // This text names the card number [NumScheda], whereas the e-mail window's list calls it
    // [NumeroScheda]; the two sets of placeholders are not interchangeable.
    db().execute(QStringLiteral("Update TImpostazioni Set DefaultEmailCliente = 'Scheda [NumScheda] pronta'"));
    const long long cliente = db().insertGetId(
        QStringLiteral("Insert Into TClienti (NomeCognome, Email) Values ('Mario Rossi', 'mario@example.com')"));
    auto f = apri();
    scrivi(*f, "txtNumScheda", QStringLiteral("125"));
    scrivi(*f, "txtModello", QStringLiteral("Galaxy"));
    // The tag carries the customer's id. The test writes nothing in the card's e-mail box, so the
    // address expected in the link is the one stored in TClienti.
    ui::setTag(c<QLineEdit>(*f, "txtCliente_NomeCognome"), QString::number(cliente));
    EXPECT_EQ(c<QPushButton>(*f, "cmdEmailCliente")->toolTip(), QStringLiteral("Invio e-mail"));
    c<QPushButton>(*f, "cmdEmailCliente")->click();
    ASSERT_EQ(aperti.size(), 1u);
    EXPECT_EQ(aperti[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(aperti[0].path(), QStringLiteral("mario@example.com"));
    const QUrlQuery q(aperti[0]);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Scheda 125 pronta"));
    // Only the end of the subject is checked: a space and the model. Full decoding turns the
    // link's percent codes back into plain text before comparing.
    EXPECT_TRUE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).endsWith(QLatin1String(" Galaxy")));
}

TEST_P(NotificheFinestra, CourtesyDeviceLineGoesIntoThePrintedNotes)
{
    auto f = apri();
    scrivi(*f, "txtNoteStampa", QStringLiteral("Con cover"));
    scrivi(*f, "txtSost_MarcaModello", QStringLiteral("Nokia 3310"));
    scrivi(*f, "txtSost_SerialNumber", QStringLiteral("123"));
    scrivi(*f, "txtSost_StatoGenerale", QStringLiteral("Buono"));
    // isHidden tells whether the label itself was hidden, whatever tab is in front; isVisible
    // would also be false on a tab that is not showing.
    EXPECT_TRUE(c<QLabel>(*f, "lblRiportatoInNote")->isHidden());
    c<QPushButton>(*f, "cmdAppCortesiaNote")->click();
    // The line goes on a new row after the operator's own text, which must survive both this click
    // and the replacement below.
    EXPECT_EQ(c<QPlainTextEdit>(*f, "txtNoteStampa")->toPlainText(),
        QStringLiteral("Con cover\n* Apparecchio di cortesia: Nokia 3310 SN: 123 Stato: Buono"));
    EXPECT_FALSE(c<QLabel>(*f, "lblRiportatoInNote")->isHidden());
    // Again with another device: the line is replaced, not added.
    scrivi(*f, "txtSost_SerialNumber", QStringLiteral("456"));
    c<QPushButton>(*f, "cmdAppCortesiaNote")->click();
    EXPECT_EQ(c<QPlainTextEdit>(*f, "txtNoteStampa")->toPlainText(),
        QStringLiteral("Con cover\n* Apparecchio di cortesia: Nokia 3310 SN: 456 Stato: Buono"));
}

TEST_P(NotificheFinestra, InternalNotesOpenWithTheMasterPasswordOnly)
{
    // Set before apri(), since the notes are expected to be hidden as soon as the card opens.
    db().execute(QStringLiteral("Update TImpostazioni Set NoteInterneConPassword = True"));
    frame::ImpostaPasswordMaster(db(), QStringLiteral("Segreta"));
    auto f = apri();
    auto* note = c<QPlainTextEdit>(*f, "txtNoteInterne");
    auto* vedi = c<QPushButton>(*f, "cmdScopriNoteInterne");
    ASSERT_TRUE(note->isHidden());
    ASSERT_FALSE(vedi->isHidden());
    // The box is filled although hidden, so an empty [NoteInterne] in the list below shows that
    // the text was withheld, not that there was none.
    note->setPlainText(QStringLiteral("riservato = sì"));

    // While locked, the e-mail window never sees them.
    EmailAperta visto;
    QuandoSiApreEmail(visto);
    c<QPushButton>(*f, "cmdEmailDaModelloCliente")->click();
    ASSERT_TRUE(visto.aperta);
    EXPECT_TRUE(visto.campi.contains(QLatin1String("|,| [NoteInterne] = |,| ")));

    ui::DialogScript script;
    // Three tries that must leave the notes hidden: the right word with a small initial, a text
    // with quotes in it, and a cancelled prompt.
    script.answerText(QStringLiteral("segreta")).answerText(QStringLiteral("' or '1'='1")).cancel();
    for (int i = 0; i < 3; ++i) vedi->click();
    // One request per click: a wrong password ends the attempt instead of asking again.
    ASSERT_EQ(script.requests().size(), 3u);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Inserire la password"));
    EXPECT_EQ(script.last().title, QStringLiteral("Password"));
    EXPECT_TRUE(script.last().masked);
    EXPECT_TRUE(note->isHidden());
    EXPECT_FALSE(vedi->isHidden());

    // Drops the requests recorded so far, so the count of 1 below belongs to the right password
    // alone.
    script.clear();
    script.answerText(QStringLiteral("Segreta"));
    vedi->click();
    EXPECT_EQ(script.requests().size(), 1u);
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(vedi->isHidden());

    // `visto` still holds the first opening, with its flag already true; the notes found in the
    // list are what proves that the window opened again with new values.
    QuandoSiApreEmail(visto);
    c<QPushButton>(*f, "cmdEmailDaModelloCliente")->click();
    EXPECT_TRUE(visto.campi.contains(QStringLiteral("|,| [NoteInterne] = riservato = sì|,| ")));
}

// Each test above runs once for every engine the test database offers, with the engine in its
// name.
INSTANTIATE_TEST_SUITE_P(Engines, NotificheFinestra, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
