/*
 * Checks the SMTP settings and the e-mail templates at two levels: the functions that read and
 * write the database, and the two windows that call them. The database tests start from a settings
 * row with known values, write through the functions or the windows' buttons, and read back with
 * the e-mail window's own readers or with plain SQL, so a writer and a reader that disagree show
 * up. Window tests set up a DialogScript before opening a window, queue the answers to its boxes,
 * then look at the requests it recorded. Another fixture takes the PostgreSQL server away and
 * brings it back under an open window. The last test runs the built program itself.
 */
#include "editors/ParametriPosta/Posta.h"
#include "editors/ParametriPosta/frmMain.h"
#include "editors/ParametriPosta/frmModelli.h"

#include "main/notices/email/InvioEmail.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"
#include "platform/db/ServerSilence.h"
#include "platform/db/SessionPool.h"
#include "platform/os/SecretStore.h"
#include "platform/types/ComError.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "shared/programma/Errori.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerArrestabile.h"
#include "testsupport/ValoriVecchi.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors::posta;

namespace {

// Gives each test a settings row with known old values and a key file of its own in a temporary
// directory. The class is parameterised by database engine through its base.
class PostaTest : public test::SchemaTest {
protected:
    // The base set-up has to come first: the update below goes to the database it prepares.
    void SetUp() override
    {
        // An ASSERT inside the base leaves only the base's function, so the lines below run even
        // after a failure there.
        test::SchemaTest::SetUp();
        ASSERT_TRUE(chiavi_.isValid());
        // An Update and not an Insert, so it counts on the schema having put the settings row
        // there. Server, port, SSL and user differ from valori(), which lets a test tell a write
        // from none; the two codes, 1 and 2, are the same in both and cannot show it.
        database().exec(QStringLiteral("Update TImpostEmail Set ServerSMTP = 'smtp.vecchio.it', ServerSMTPPort = 25, "
                                       "UseSSL = False, ServerSMTPUsername = 'vecchio', ServerSMTPPassword = '', "
                                       "ServerSMTPAuthMethod = 1, MailSendMethod = 2"));
    }

    // Builds a new store on every call, always over the same key file, so what one store seals
    // another can open.
    os::SecretStore segreti() const { return os::SecretStore(chiavi_.filePath(QStringLiteral("fixora.key"))); }
    // The closure takes the store by value, because the one segreti() returns is a temporary that
    // would be gone when the save calls the function.
    Sigilla sigilla() const
    {
        return [s = segreti()](const QString& p) { return s.seal(p); };
    }
    // Reads the column as it stands, still sealed. The row must exist: the first cell is taken
    // without a check.
    QString passwordMemorizzata()
    {
        return database().rows(QStringLiteral("Select ServerSMTPPassword From TImpostEmail"))[0][0].toString();
    }
    // A count rather than a yes or no, so that a duplicate shows as 2 and not as a plain success.
    int modelli(const QString& tipo, const QString& nome)
    {
        return int(database()
                       .rows(QStringLiteral("Select Count(*) From TModelliEmail Where TipoDestinatario = ? "
                                            "and NomeModello = ?"),
                           {tipo, nome})[0][0]
                       .toInt());
    }
    // Inserts directly, without AggiungiModello: the name is neither looked up nor altered, and
    // the test does not depend on the function that adds.
    void modello(const QString& tipo, const QString& nome, const QString& corpo = QString())
    {
        database().exec(QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello, CorpoMail) Values (?, ?, ?)"),
            {tipo, nome, corpo});
    }
    // Port and codes are text, as the window's boxes hold them, so a test can pass a port that is
    // no number. The apostrophe in the user name would break a statement put together by joining
    // strings.
    static ImpostazioniPosta valori(const QString& porta = QStringLiteral("587"))
    {
        return {QStringLiteral("smtp.officina.it"), porta, true, QStringLiteral("d'angelo@officina.it"), QStringLiteral("1"),
            QStringLiteral("2")};
    }

    // Holds the key file and removes it with the fixture. A test must therefore finish with its
    // stores before it ends.
    QTemporaryDir chiavi_;
};

// Writes with this program's function and reads with the e-mail window's, which has to find the
// same columns and open the same seal.
TEST_P(PostaTest, TheSavedSettingsAreWhatTheEmailWindowReadsWithThePasswordSealed)
{
    // The apostrophe tries the quoting, the euro sign a character outside Latin-1; both must come
    // through sealing, storing and opening.
    ASSERT_TRUE(SalvaImpostazioni(db(), valori(), QStringLiteral("Segreta'€"), sigilla()));
    const auto s = email::LeggiImpostazioniSmtp(db(), segreti());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->server, QStringLiteral("smtp.officina.it"));
    EXPECT_EQ(s->porta, QStringLiteral("587"));
    // The e-mail window's reader gives the flag as the text True or False, while the settings
    // struct holds a bool.
    EXPECT_EQ(s->ssl, QStringLiteral("True"));
    EXPECT_EQ(s->utente, QStringLiteral("d'angelo@officina.it"));
    EXPECT_EQ(s->password, QStringLiteral("Segreta'€"));
    EXPECT_EQ(s->autenticazione, QStringLiteral("1"));
    EXPECT_EQ(s->modoInvio, QStringLiteral("2"));
    // The column holds the sealed form only.
    const QString memorizzata = passwordMemorizzata();
    EXPECT_TRUE(os::SecretStore::isSealed(memorizzata));
    EXPECT_FALSE(memorizzata.contains(QStringLiteral("Segreta")));
}

// An empty password means "leave it alone", so a user can change the server without typing the
// password again. It follows that a save through this function cannot blank a stored password.
TEST_P(PostaTest, AnEmptyPasswordKeepsTheStoredOneAndATypedOneReplacesIt)
{
    ASSERT_TRUE(SalvaImpostazioni(db(), valori(), QStringLiteral("Prima"), sigilla()));
    const QString prima = passwordMemorizzata();
    ImpostazioniPosta v = valori();
    v.server = QStringLiteral("smtp.nuovo.it");
    v.ssl = false;
    ASSERT_TRUE(SalvaImpostazioni(db(), v, QString(), sigilla()));
    // Compares the sealed text itself, before any opening: the column keeps its exact content
    // while server and SSL change in the same save.
    EXPECT_EQ(passwordMemorizzata(), prima);
    auto s = email::LeggiImpostazioniSmtp(db(), segreti());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->server, QStringLiteral("smtp.nuovo.it"));
    EXPECT_EQ(s->ssl, QStringLiteral("False"));
    EXPECT_EQ(s->password, QStringLiteral("Prima"));

    ASSERT_TRUE(SalvaImpostazioni(db(), v, QStringLiteral("Dopo"), sigilla()));
    s = email::LeggiImpostazioniSmtp(db(), segreti());
    EXPECT_EQ(s->password, QStringLiteral("Dopo"));
}

// Uses LeggiImpostazioni, the reader of the settings window, and not the e-mail window's reader
// that opens the password.
TEST_P(PostaTest, TheWindowsReadingShowsNoPassword)
{
    ASSERT_TRUE(SalvaImpostazioni(db(), valori(), QStringLiteral("Segreta"), sigilla()));
    const auto s = LeggiImpostazioni(db());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->server, QStringLiteral("smtp.officina.it"));
    EXPECT_EQ(s->porta, QStringLiteral("587"));
    EXPECT_TRUE(s->ssl);
    EXPECT_EQ(s->utente, QStringLiteral("d'angelo@officina.it"));
    EXPECT_EQ(s->autenticazione, QStringLiteral("1"));
    EXPECT_EQ(s->modoInvio, QStringLiteral("2"));
}

// A number that cannot be converted is an exception, not a false result; false is the answer when
// the settings row is missing.
TEST_P(PostaTest, ANumberBoxWithoutAWholeNumberWritesNothing)
{
    // The empty text and 58a are the two cases: a conversion that stopped at the first letter
    // would take the second as 58.
    for (const ImpostazioniPosta& v : {valori(QString()), valori(QStringLiteral("58a"))}) {
        try {
            SalvaImpostazioni(db(), v, QStringLiteral("Nuova"), sigilla());
            // Reached only when the save did not throw; without this line a port accepted by
            // mistake would pass unnoticed.
            ADD_FAILURE() << "la porta " << v.porta.toStdString() << " è stata accettata";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), ComError::TypeMismatch);
        }
    }
    // The port is good again here, so the refusal can come only from the sending code.
    ImpostazioniPosta codice = valori();
    codice.modoInvio = QStringLiteral("x");
    EXPECT_THROW(SalvaImpostazioni(db(), codice, QString(), sigilla()), ComError);
    // The refusal covers the whole row: the server is still the old one, the port still 25, and
    // the password Nuova given with the bad ports left no trace.
    const auto righe = database().rows(QStringLiteral("Select ServerSMTP, ServerSMTPPort, ServerSMTPPassword From TImpostEmail"));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0][0].toString(), QStringLiteral("smtp.vecchio.it"));
    EXPECT_EQ(righe[0][1].toInt(), 25);
    EXPECT_EQ(righe[0][2].toString(), QString());
    // A code is stored as typed, without a check against the known ones.
    codice.modoInvio = QStringLiteral("3");
    // Code 3 is a whole number and is stored, although the tests otherwise use 2 for this column.
    ASSERT_TRUE(SalvaImpostazioni(db(), codice, QString(), sigilla()));
    EXPECT_EQ(database().rows(QStringLiteral("Select MailSendMethod From TImpostEmail"))[0][0].toInt(), 3);
}

// The save updates an existing row and does not create one. Callers learn of the missing row from
// the false result, since no exception is raised.
TEST_P(PostaTest, WithoutTheSettingsRowNothingIsWritten)
{
    database().exec(QStringLiteral("Delete From TImpostEmail"));
    EXPECT_FALSE(LeggiImpostazioni(db()).has_value());
    EXPECT_FALSE(SalvaImpostazioni(db(), valori(), QStringLiteral("Segreta"), sigilla()));
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TImpostEmail"))[0][0].toInt(), 0);
}

// Needs no database, hence a plain TEST. The cleaning turns an apostrophe into a backquote and
// leaves the backslash and the spaces alone.
TEST(NomiModello, ATypedNameIsCutAndLosesItsApostrophes)
{
    EXPECT_EQ(NomeModelloDigitato(QStringLiteral("Riparazione all'estero \\ urgente")),
        QStringLiteral("Riparazione all`estero \\ urgente"));
    // Sixty characters come back as the first fifty.
    EXPECT_EQ(NomeModelloDigitato(QString(60, u'x')), QString(50, u'x'));
    // The index is that of the option buttons in the templates window, and the text is the value
    // stored in TipoDestinatario. A change in the order of one needs the same change in the other.
    EXPECT_EQ(TipoDestinatario(0), QStringLiteral("Committente"));
    EXPECT_EQ(TipoDestinatario(1), QStringLiteral("Cliente"));
    EXPECT_EQ(TipoDestinatario(2), QStringLiteral("CentroEsterno"));
}

// Kind and name together identify a template. Pronto therefore exists under two kinds at once, and
// every step on the customer's one must leave the principal's alone.
TEST_P(PostaTest, TemplatesAreAddedRenamedSavedAndDeletedByKindAndName)
{
    const QString c = QStringLiteral("Cliente");
    EXPECT_EQ(AggiungiModello(db(), c, QStringLiteral("Pronto")), EsitoNome::Fatto);
    // The same name in another kind is another template.
    EXPECT_EQ(AggiungiModello(db(), QStringLiteral("Committente"), QStringLiteral("Pronto")), EsitoNome::Fatto);
    EXPECT_EQ(AggiungiModello(db(), c, QStringLiteral("Preventivo")), EsitoNome::Fatto);
    // The list comes in the order of adding: Pronto before Preventivo, which the alphabet would
    // put the other way round.
    EXPECT_EQ(email::CaricaModelli(db(), c), (QStringList{QStringLiteral("Pronto"), QStringLiteral("Preventivo")}));

    // The body carries an apostrophe, brackets, an accented letter and a line break, all of which
    // must come back unchanged.
    const email::ModelloEmail m{QStringLiteral("officina@example.com"), QStringLiteral("cc@example.com"),
        QStringLiteral("ccn@example.com"), QStringLiteral("Scheda [NumeroScheda]"),
        QStringLiteral("L'apparecchio [Modello] è pronto.\nSaluti")};
    EXPECT_TRUE(SalvaModello(db(), c, QStringLiteral("Pronto"), m));
    const auto letto = email::LeggiModello(db(), c, QStringLiteral("Pronto"));
    ASSERT_TRUE(letto.has_value());
    EXPECT_EQ(letto->mittente, m.mittente);
    EXPECT_EQ(letto->cc, m.cc);
    EXPECT_EQ(letto->bcc, m.bcc);
    EXPECT_EQ(letto->oggetto, m.oggetto);
    EXPECT_EQ(letto->corpo, m.corpo);
    // The principal's template of the same name is untouched.
    EXPECT_EQ(email::LeggiModello(db(), QStringLiteral("Committente"), QStringLiteral("Pronto"))->corpo, QString());

    // Renaming must carry the content along: the body is read back under the new name, and the old
    // name finds no row.
    EXPECT_EQ(RinominaModello(db(), c, QStringLiteral("Pronto"), QStringLiteral("Riparato")), EsitoNome::Fatto);
    EXPECT_EQ(modelli(c, QStringLiteral("Pronto")), 0);
    EXPECT_EQ(email::LeggiModello(db(), c, QStringLiteral("Riparato"))->corpo, m.corpo);

    EliminaModello(db(), c, QStringLiteral("Riparato"));
    EXPECT_EQ(modelli(c, QStringLiteral("Riparato")), 0);
    // These two counts guard the conditions of the statements: a delete by kind alone would have
    // taken Preventivo, a rename by name alone the principal's Pronto.
    EXPECT_EQ(modelli(c, QStringLiteral("Preventivo")), 1);
    EXPECT_EQ(modelli(QStringLiteral("Committente"), QStringLiteral("Pronto")), 1);
    // A template that is gone takes no save.
    EXPECT_FALSE(SalvaModello(db(), c, QStringLiteral("Riparato"), m));
}

// Names are compared without regard to letter case, in adding as in renaming, and the refusal is a
// result value rather than an exception.
TEST_P(PostaTest, ADuplicateNameWithinAKindIsRefused)
{
    const QString c = QStringLiteral("CentroEsterno");
    ASSERT_EQ(AggiungiModello(db(), c, QStringLiteral("Invio")), EsitoNome::Fatto);
    ASSERT_EQ(AggiungiModello(db(), c, QStringLiteral("Ritiro")), EsitoNome::Fatto);
    EXPECT_EQ(AggiungiModello(db(), c, QStringLiteral("Invio")), EsitoNome::NomeEsistente);
    EXPECT_EQ(AggiungiModello(db(), c, QStringLiteral("INVIO")), EsitoNome::NomeEsistente);
    // The refused attempts left a single row under this name, so the check comes before any insert
    // stays behind.
    EXPECT_EQ(modelli(c, QStringLiteral("Invio")), 1);
    EXPECT_EQ(RinominaModello(db(), c, QStringLiteral("Ritiro"), QStringLiteral("invio")), EsitoNome::NomeEsistente);
    EXPECT_EQ(modelli(c, QStringLiteral("Ritiro")), 1);
    // A template keeps its own name, in another letter case too.
    EXPECT_EQ(RinominaModello(db(), c, QStringLiteral("Ritiro"), QStringLiteral("Ritiro")), EsitoNome::Fatto);
    // RITIRO equals Ritiro when case is ignored, so the duplicate check has to leave out the
    // template being renamed; otherwise a change of case alone would be refused.
    EXPECT_EQ(RinominaModello(db(), c, QStringLiteral("Ritiro"), QStringLiteral("RITIRO")), EsitoNome::Fatto);
    EXPECT_EQ(modelli(c, QStringLiteral("RITIRO")), 1);
    EXPECT_TRUE(MessaggioNomeEsistente(QStringLiteral("Invio")).contains(QStringLiteral("\"Invio\"")));
}

// The windows.

class PostaFinestre : public PostaTest {
protected:
    // The windows go first, since they work on the database that the base class then tears down.
    void TearDown() override
    {
        finestra_.reset();
        modelli_.reset();
        PostaTest::TearDown();
    }
    // The window gets the connection string and not the test's connection, as in the real program.
    // The pointer returned is owned by the fixture and is valid until the next call or the end of
    // the test.
    frmMain* apri()
    {
        // The assignment builds the new window before it destroys the old one, so two can exist
        // for a moment; a test that must not have that resets finestra_ itself.
        finestra_ = std::make_unique<frmMain>(database().connectionString(), segreti());
        finestra_->show();
        return finestra_.get();
    }
    // Kept apart from the settings window, so a test can have both open at once.
    frmModelli* apriModelli()
    {
        modelli_ = std::make_unique<frmModelli>(database().connectionString());
        modelli_->show();
        return modelli_.get();
    }
    // Bold type is a state the windows show: on the save button after a click that ran through, on
    // the option button of the chosen kind.
    static bool grassetto(const QWidget* w) { return w->font().bold(); }
    // Reads the names from the list on the screen, in its order, and not from the database; tests
    // compare the two to see that they agree.
    static QStringList nomi(const frmModelli* f)
    {
        QStringList n;
        for (int i = 0; i < f->ListNomeModello->count(); ++i) n << f->ListNomeModello->item(i)->text();
        return n;
    }
    // A real double click on the placeholder list, found by its name.
    static void doppioClic(frmModelli* f, int riga)
    {
        // Checks here are ASSERTs in a void helper: a failure leaves the helper and marks the test
        // as failed, but the test's next lines still run.
        auto* campi = f->findChild<QListWidget*>(QStringLiteral("ListCampi"));
        ASSERT_NE(campi, nullptr);
        // The row must be scrolled into view, or its rectangle would lie outside the viewport and
        // the click would miss it.
        campi->scrollToItem(campi->item(riga));
        const QRect r = campi->visualItemRect(campi->item(riga));
        ASSERT_TRUE(r.isValid());
        // An item view takes its mouse events on the viewport, not on the list widget itself. A
        // single click comes before the double one, as with a real mouse.
        QTest::mouseClick(campi->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(campi->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void scegli(frmModelli* f, const QString& nome)
    {
        // Exactly one entry must match, which also catches a name listed twice.
        const auto voci = f->ListNomeModello->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(voci.size(), 1);
        f->ListNomeModello->setCurrentItem(voci[0]);
        // Making an item current in code is not a click, so the handler that loads the template is
        // called by hand.
        f->ListNomeModello_Click();
    }

    // Both are owned here so that TearDown can destroy them at a fixed point, ahead of the
    // database.
    std::unique_ptr<frmMain> finestra_;
    std::unique_ptr<frmModelli> modelli_;
};

// Follows one window through opening, a save with the password box untouched and a save with a new
// password.
TEST_P(PostaFinestre, TheSettingsWindowShowsTheRowButNeverThePassword)
{
    ASSERT_TRUE(SalvaImpostazioni(db(), valori(), QStringLiteral("Segreta"), sigilla()));
    // Must exist before the window opens, so that a box shown during loading is recorded too.
    ui::DialogScript risposte;
    frmMain* f = apri();
    EXPECT_EQ(f->txtSmtpServer->text(), QStringLiteral("smtp.officina.it"));
    EXPECT_EQ(f->txtSmtpPort->text(), QStringLiteral("587"));
    EXPECT_TRUE(f->chkUseSSL->isChecked());
    EXPECT_EQ(f->txtSmtpUsername->text(), QStringLiteral("d'angelo@officina.it"));
    // The box stays empty even though a password is stored; the empty box is also what tells the
    // save to keep it.
    EXPECT_EQ(f->txtSmtpPassword->text(), QString());
    EXPECT_EQ(f->txtSmtpPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->txtSmtpAuthMethod->text(), QStringLiteral("1"));
    EXPECT_EQ(f->txtMailSendMethod->text(), QStringLiteral("2"));
    // One digit is room enough for a code, and five for the highest port, 65535.
    EXPECT_EQ(ui::maxLength(f->txtSmtpAuthMethod), 1);
    EXPECT_EQ(ui::maxLength(f->txtSmtpPort), 5);
    EXPECT_EQ(f->txtSmtpAuthMethod->toolTip(), QStringLiteral("CdoProtocolsAuthentication"));
    EXPECT_EQ(f->txtMailSendMethod->toolTip(), QStringLiteral("cdoSendUsingMethod"));
    EXPECT_FALSE(grassetto(f->cmdSalva));

    // An untouched password box keeps the stored password.
    f->chkUseSSL->setChecked(false);
    f->txtSmtpPort->setText(QStringLiteral("25"));
    f->cmdSalva->click();
    // The button turns bold after the save, which is the user's sign that it went through; no
    // message box appears.
    EXPECT_TRUE(grassetto(f->cmdSalva));
    auto s = email::LeggiImpostazioniSmtp(db(), segreti());
    EXPECT_EQ(s->ssl, QStringLiteral("False"));
    EXPECT_EQ(s->porta, QStringLiteral("25"));
    EXPECT_EQ(s->password, QStringLiteral("Segreta"));

    // A typed one replaces it, sealed, and leaves the box.
    f->txtSmtpPassword->setText(QStringLiteral("Nuova"));
    f->cmdSalva->click();
    s = email::LeggiImpostazioniSmtp(db(), segreti());
    EXPECT_EQ(s->password, QStringLiteral("Nuova"));
    EXPECT_FALSE(passwordMemorizzata().contains(QStringLiteral("Nuova")));
    EXPECT_EQ(f->txtSmtpPassword->text(), QString());
}

// The exception from SalvaImpostazioni ends up as one box, and the window stays usable for a
// second try.
TEST_P(PostaFinestre, AnEmptyPortStopsTheSaveWithTheErrorAndALaterSaveWorks)
{
    ui::DialogScript risposte;
    frmMain* f = apri();
    f->txtSmtpServer->setText(QStringLiteral("smtp.nuovo.it"));
    f->txtSmtpPort->clear();
    f->cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    // The message opens with the error number, here 13, the type mismatch.
    EXPECT_TRUE(risposte.messages()[0].startsWith(QStringLiteral("13 "))) << risposte.messages()[0].toStdString();
    // The button must stay plain: bold would tell the user that a refused save had gone through.
    EXPECT_FALSE(grassetto(f->cmdSalva));
    // The new server name was valid, yet it is not stored either, because the save is all or
    // nothing.
    EXPECT_EQ(database().rows(QStringLiteral("Select ServerSMTP From TImpostEmail"))[0][0].toString(),
        QStringLiteral("smtp.vecchio.it"));
    f->txtSmtpPort->setText(QStringLiteral("587"));
    f->cmdSalva->click();
    EXPECT_EQ(database().rows(QStringLiteral("Select ServerSMTP, ServerSMTPPort From TImpostEmail"))[0][1].toInt(), 587);
    EXPECT_TRUE(grassetto(f->cmdSalva));
}

// Opening without the row is not an error: the boxes are blank and no message is shown.
TEST_P(PostaFinestre, WithoutTheRowTheWindowIsEmptyAndTheSaveSaysNothing)
{
    database().exec(QStringLiteral("Delete From TImpostEmail"));
    ui::DialogScript risposte;
    frmMain* f = apri();
    for (QLineEdit* e :
        {f->txtSmtpServer, f->txtSmtpPort, f->txtSmtpUsername, f->txtSmtpPassword, f->txtSmtpAuthMethod, f->txtMailSendMethod})
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    EXPECT_FALSE(f->chkUseSSL->isChecked());
    // The three number boxes are filled so that the save meets the missing row and not the refusal
    // of an empty number.
    f->txtSmtpPort->setText(QStringLiteral("25"));
    f->txtSmtpAuthMethod->setText(QStringLiteral("1"));
    f->txtMailSendMethod->setText(QStringLiteral("2"));
    f->cmdSalva->click();
    EXPECT_TRUE(risposte.requests().empty());
    // Bold says that the click ended without an error, not that a row was written: here the table
    // is still empty.
    EXPECT_TRUE(grassetto(f->cmdSalva));
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TImpostEmail"))[0][0].toInt(), 0);
}

TEST_P(PostaFinestre, TheTemplatesButtonOpensTheTemplatesWindow)
{
    ui::DialogScript risposte;
    frmMain* f = apri();
    bool aperta = false;
    // Registered before the click, because the checks have to run while the templates window is
    // open. Closing it from inside lets the click come to its end.
    test::QuandoSiApre<frmModelli>([&](frmModelli* m) {
        aperta = true;
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Modelli Email"));
        m->cmdChiudi->click();
    });
    f->cmdModelliEmail->click();
    // Without this check a window that did not open would pass, since the expectation in the
    // callback would simply not run.
    EXPECT_TRUE(aperta);
}

// Walks through the three kinds, and checks what is hidden until a template is chosen and again
// after a change of kind.
TEST_P(PostaFinestre, TheTemplatesWindowListsAKindAndShowsTheChosenTemplate)
{
    modello(QStringLiteral("Committente"), QStringLiteral("Ritiro"), QStringLiteral("Corpo del ritiro"));
    modello(QStringLiteral("Cliente"), QStringLiteral("Pronto"));
    ui::DialogScript risposte;
    frmModelli* f = apriModelli();
    EXPECT_EQ(f->tipoCorrente(), QStringLiteral("Committente"));
    EXPECT_TRUE(f->OptionDestinatario[0]->isChecked());
    EXPECT_TRUE(grassetto(f->OptionDestinatario[0]));
    EXPECT_FALSE(grassetto(f->OptionDestinatario[1]));
    // isHidden looks at the widget's own flag, so the answer does not depend on whether its parent
    // is on screen.
    EXPECT_TRUE(f->FrameDettaglioModello->isHidden());
    EXPECT_TRUE(f->ListCampi->isHidden());
    EXPECT_TRUE(f->LabelCampiDisponibili->isHidden());
    // The customer's Pronto is in the same table but must not show under the principal.
    EXPECT_EQ(nomi(f), QStringList{QStringLiteral("Ritiro")});
    // Nothing is chosen on opening, even with a single entry, which is why the detail frame is
    // still hidden.
    EXPECT_EQ(f->ListNomeModello->currentItem(), nullptr);
    EXPECT_EQ(f->ListCampi->count(), 22);
    EXPECT_EQ(f->ListCampi->item(0)->text(), QStringLiteral("N.Scheda"));

    scegli(f, QStringLiteral("Ritiro"));
    EXPECT_FALSE(f->FrameDettaglioModello->isHidden());
    EXPECT_FALSE(f->ListCampi->isHidden());
    EXPECT_EQ(f->txtCorpo->toPlainText(), QStringLiteral("Corpo del ritiro"));

    // A change of kind drops the choice: the detail frame hides again, so the text of the old
    // kind's template cannot be saved under the new one.
    f->OptionDestinatario[1]->click();
    EXPECT_EQ(f->tipoCorrente(), QStringLiteral("Cliente"));
    EXPECT_TRUE(grassetto(f->OptionDestinatario[1]));
    EXPECT_FALSE(grassetto(f->OptionDestinatario[0]));
    EXPECT_TRUE(f->FrameDettaglioModello->isHidden());
    EXPECT_EQ(nomi(f), QStringList{QStringLiteral("Pronto")});
    f->OptionDestinatario[2]->click();
    EXPECT_EQ(f->tipoCorrente(), QStringLiteral("CentroEsterno"));
    EXPECT_TRUE(nomi(f).isEmpty());

    // Commands that need a template do nothing without one.
    f->cmdModificaModello->click();
    f->cmdEliminaModello->click();
    f->cmdSalva_Click();
    EXPECT_TRUE(risposte.requests().empty());
}

// Both windows on a 1366 x 768 screen, the templates window with a template shown.
TEST_P(PostaFinestre, BothWindowsFitTheScreen)
{
    modello(QStringLiteral("Committente"), QStringLiteral("Ritiro"), QStringLiteral("Corpo del ritiro"));
    ui::DialogScript risposte;
    // The helper returns one line for each layout problem, so an empty list is a pass and the
    // joined lines explain a failure.
    QStringList p = test::problemiImpaginazione(apri(), QStringLiteral("ParametriPosta_frmMain"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    frmModelli* f = apriModelli();
    scegli(f, QStringLiteral("Ritiro"));
    p = test::problemiImpaginazione(f, QStringLiteral("ParametriPosta_frmModelli"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // The port box must take less than a quarter of the server box: beside one of 400 pixels it
    // stays under 100. finestra_ still holds the first window, as the templates window has a
    // pointer of its own.
    EXPECT_LT(finestra_->txtSmtpPort->width() * 4, finestra_->txtSmtpServer->width()) << "the port takes five digits";
    EXPECT_FALSE(f->FrameDettaglioModello->isHidden()) << "the render shows the template";
}

// One template's whole life through the buttons. The steps build on one another, so their order
// matters.
TEST_P(PostaFinestre, AddingRenamingSavingAndDeletingATemplate)
{
    ui::DialogScript risposte;
    frmModelli* f = apriModelli();
    f->OptionDestinatario[1]->click();
    // The answer is queued before the click, because the box is opened and answered while the
    // click is still running.
    risposte.answerText(QStringLiteral("Riparazione all'estero"));
    f->cmdAggiungiModello->click();
    ASSERT_EQ(risposte.requests().size(), 1u);
    EXPECT_EQ(risposte.last().kind, ui::DialogRequest::Kind::Input);
    EXPECT_EQ(risposte.last().prompt, QStringLiteral("Nome Modello"));
    EXPECT_EQ(risposte.last().title, QStringLiteral("Nome Modello"));
    // The proposed number is one more than the templates in the list: 1 with none, and 2 further
    // on with one.
    EXPECT_EQ(risposte.last().defaultText, QStringLiteral("Nuovo Modello 1"));
    // The apostrophe typed above has become a backquote, in the list and in the table alike.
    const QString nome = QStringLiteral("Riparazione all`estero");
    EXPECT_EQ(nomi(f), QStringList{nome});
    EXPECT_EQ(modelli(QStringLiteral("Cliente"), nome), 1);
    // Adding does not open the new template; the user has to choose it first.
    EXPECT_TRUE(f->FrameDettaglioModello->isHidden());

    // A second template of the same name is refused with its message.
    risposte.clear();
    risposte.answerText(QStringLiteral("riparazione all'estero"));
    f->cmdAggiungiModello->click();
    // requests() holds all boxes in order, the input at 0 and the refusal at 1, while messages()
    // holds the refusal alone.
    EXPECT_EQ(risposte.requests()[0].defaultText, QStringLiteral("Nuovo Modello 2"));
    ASSERT_EQ(risposte.messages().size(), 1u);
    // The message quotes the cleaned name, with its backquote, and not the text as typed. Cleaning
    // comes before the comparison, which ignores the case of the first letter.
    EXPECT_EQ(risposte.messages()[0], MessaggioNomeEsistente(QStringLiteral("riparazione all`estero")));
    EXPECT_EQ(risposte.requests()[1].title, QStringLiteral("Attenzione"));
    EXPECT_EQ(nomi(f), QStringList{nome});
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TModelliEmail"))[0][0].toInt(), 1);

    // A cancelled name adds nothing.
    risposte.clear();
    risposte.cancel();
    f->cmdAggiungiModello->click();
    EXPECT_EQ(nomi(f).size(), 1);

    scegli(f, nome);
    f->txtMittente->setText(QStringLiteral("officina@example.com"));
    f->txtOggetto->setText(QStringLiteral("La scheda"));
    f->txtCorpo->setPlainText(QStringLiteral("Gentile cliente,\nsaluti"));
    // The placeholder goes at the end of the body, not where the caret stands.
    QTextCursor c = f->txtCorpo->textCursor();
    // Position 15, just before the comma: an insertion at the caret would split the first line.
    c.setPosition(QStringLiteral("Gentile cliente").size());
    f->txtCorpo->setTextCursor(c);
    // Row 20 stands for [NomeCliente]. The expected text shows that a space is put in front of the
    // placeholder.
    doppioClic(f, 20);
    EXPECT_EQ(f->txtCorpo->toPlainText(), QStringLiteral("Gentile cliente,\nsaluti [NomeCliente]"));
    c = f->txtCorpo->textCursor();
    // The caret goes to the very start this time, and the placeholder still lands at the end.
    c.setPosition(0);
    f->txtCorpo->setTextCursor(c);
    doppioClic(f, 0);
    EXPECT_EQ(f->txtCorpo->toPlainText(), QStringLiteral("Gentile cliente,\nsaluti [NomeCliente] [NumeroScheda]"));
    EXPECT_FALSE(grassetto(f->cmdSalva));
    f->cmdSalva->click();
    EXPECT_TRUE(grassetto(f->cmdSalva));
    auto m = email::LeggiModello(db(), QStringLiteral("Cliente"), nome);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mittente, QStringLiteral("officina@example.com"));
    EXPECT_EQ(m->oggetto, QStringLiteral("La scheda"));
    EXPECT_EQ(m->corpo, QStringLiteral("Gentile cliente,\nsaluti [NomeCliente] [NumeroScheda]"));

    // Choosing it again shows it as stored; a placeholder then goes at the end.
    scegli(f, nome);
    // Choosing a template takes the bold away again, so that it speaks only of the text now shown.
    EXPECT_FALSE(grassetto(f->cmdSalva));
    doppioClic(f, 1);
    EXPECT_TRUE(f->txtCorpo->toPlainText().endsWith(QStringLiteral("[NumeroScheda] [TipoApparecchio]")));

    risposte.clear();
    risposte.answerText(QStringLiteral("Estero"));
    f->cmdModificaModello->click();
    // A rename proposes the current name, unlike adding, which proposes a numbered one.
    EXPECT_EQ(risposte.requests()[0].defaultText, nome);
    EXPECT_EQ(nomi(f), QStringList{QStringLiteral("Estero")});
    EXPECT_EQ(modelli(QStringLiteral("Cliente"), QStringLiteral("Estero")), 1);
    EXPECT_EQ(modelli(QStringLiteral("Cliente"), nome), 0);

    risposte.clear();
    // With No as the answer the template must survive; the same click is then repeated with Yes.
    risposte.answer(ui::MsgBoxResult::No);
    f->cmdEliminaModello->click();
    EXPECT_EQ(risposte.last().prompt, QStringLiteral("Eliminare il Modello Selezionato?"));
    EXPECT_EQ(risposte.last().title, QStringLiteral("Conferma"));
    EXPECT_EQ(modelli(QStringLiteral("Cliente"), QStringLiteral("Estero")), 1);
    risposte.answer(ui::MsgBoxResult::Yes);
    f->cmdEliminaModello->click();
    EXPECT_TRUE(nomi(f).isEmpty());
    EXPECT_EQ(modelli(QStringLiteral("Cliente"), QStringLiteral("Estero")), 0);
    // With its template deleted the detail frame must hide, or its boxes would belong to no row.
    EXPECT_TRUE(f->FrameDettaglioModello->isHidden());
}

// The refusal must leave both list and table as they were, and the list in its order of insertion.
TEST_P(PostaFinestre, ARenameOntoAnotherTemplatesNameIsRefused)
{
    modello(QStringLiteral("Committente"), QStringLiteral("Ritiro"));
    modello(QStringLiteral("Committente"), QStringLiteral("Consegna"));
    ui::DialogScript risposte;
    frmModelli* f = apriModelli();
    scegli(f, QStringLiteral("Consegna"));
    risposte.answerText(QStringLiteral("Ritiro"));
    f->cmdModificaModello->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], MessaggioNomeEsistente(QStringLiteral("Ritiro")));
    EXPECT_EQ(nomi(f), (QStringList{QStringLiteral("Ritiro"), QStringLiteral("Consegna")}));
    EXPECT_EQ(modelli(QStringLiteral("Committente"), QStringLiteral("Consegna")), 1);
    // An empty answer changes nothing.
    risposte.clear();
    // An accepted but empty text, unlike the cancel() used for adding; neither may lead to a
    // template without a name.
    risposte.answerText(QString());
    f->cmdModificaModello->click();
    EXPECT_EQ(nomi(f), (QStringList{QStringLiteral("Ritiro"), QStringLiteral("Consegna")}));
}

TEST_P(PostaFinestre, ATemplateGoneMeanwhileShowsEmptyBoxesAndTakesNoSave)
{
    modello(QStringLiteral("Committente"), QStringLiteral("Ritiro"), QStringLiteral("Corpo"));
    ui::DialogScript risposte;
    frmModelli* f = apriModelli();
    // Removed behind the window's back: the list has been loaded and still offers the name.
    database().exec(QStringLiteral("Delete From TModelliEmail"));
    scegli(f, QStringLiteral("Ritiro"));
    EXPECT_FALSE(f->FrameDettaglioModello->isHidden());
    EXPECT_EQ(f->txtCorpo->toPlainText(), QString());
    f->txtCorpo->setPlainText(QStringLiteral("Nuovo"));
    f->cmdSalva->click();
    // As with the missing settings row, the button turns bold although no row was changed; the
    // count below shows that the save did not bring the template back.
    EXPECT_TRUE(grassetto(f->cmdSalva));
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TModelliEmail"))[0][0].toInt(), 0);
}

// What an older release left in a number column (written with the checks dropped) survives a
// save of another field: each box the user did not change writes back the value it was loaded
// with; a changed one is converted.
class PostaValoriVecchi : public PostaFinestre { };

// The four cases share one pattern: plant an old value, save another field through the window, and
// compare the stored value before and after.
TEST_P(PostaValoriVecchi, ANumberColumnsOlderValueSurvivesASaveOfAnotherField)
{
    const long long id = database().rows(QStringLiteral("Select Min(ID) From TImpostEmail"))[0][0].toInt();
    // Each value is written as an SQL literal, quoted for text and x'..' for a blob. SQLite can
    // keep either in a column declared as a number.
    const struct {
        const char* colonna;
        const char* letterale;
    } casi[] = {
        {"ServerSMTPPort", "'abc'"},
        {"ServerSMTPPort", "x'01'"},
        {"ServerSMTPAuthMethod", "'xyz'"},
        {"MailSendMethod", "x'0102'"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + " = " + c.letterale);
        const QString colonna = QString::fromLatin1(c.colonna);
        test::scriviValoreVecchio(
            database().connectionString(), QStringLiteral("TImpostEmail"), colonna, id, QString::fromLatin1(c.letterale));
        // Gives the stored value in literal form, quotes included, so the comparison covers its
        // type as well as its content.
        const QString prima = test::valoreMemorizzato(database().connectionString(), QStringLiteral("TImpostEmail"), colonna, id);
        ui::DialogScript risposte;
        frmMain* f = apri();
        f->txtSmtpServer->setText(QStringLiteral("smtp.altro.it"));
        f->cmdSalva->click();
        // The text after the arrows is evaluated only when the check fails, so taking the first
        // message of an empty list does not happen.
        EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
        EXPECT_EQ(database().rows(QStringLiteral("Select ServerSMTP From TImpostEmail"))[0][0].toString(),
            QStringLiteral("smtp.altro.it"));
        EXPECT_EQ(test::valoreMemorizzato(database().connectionString(), QStringLiteral("TImpostEmail"), colonna, id), prima);
        // Closes this case's window and puts plain numbers back, so that the next round has a
        // single odd value to deal with.
        finestra_.reset();
        database().exec(QStringLiteral("Update TImpostEmail Set ServerSMTPPort = 25, UseSSL = False, "
                                       "ServerSMTPAuthMethod = 1, MailSendMethod = 2"));
    }

    // A port the user types is converted and stored; one that is no number refuses the save.
    test::scriviValoreVecchio(database().connectionString(), QStringLiteral("TImpostEmail"), QStringLiteral("ServerSMTPPort"), id,
        QStringLiteral("'abc'"));
    ui::DialogScript risposte;
    frmMain* f = apri();
    EXPECT_EQ(f->txtSmtpPort->text(), QStringLiteral("abc"));
    // From abc to abcd: neither is a number, but the box now differs from what was loaded, so the
    // save converts it and fails with 13.
    f->txtSmtpPort->setText(QStringLiteral("abcd"));
    f->cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_TRUE(risposte.messages()[0].startsWith(QStringLiteral("13 "))) << risposte.messages()[0].toStdString();
    // The refused save leaves even the old text in place, quotes and all.
    EXPECT_EQ(test::valoreMemorizzato(
                  database().connectionString(), QStringLiteral("TImpostEmail"), QStringLiteral("ServerSMTPPort"), id),
        QStringLiteral("'abc'"));
    f->txtSmtpPort->setText(QStringLiteral("587"));
    f->cmdSalva->click();
    EXPECT_EQ(database().rows(QStringLiteral("Select ServerSMTPPort From TImpostEmail"))[0][0].toInt(), 587);
}

// A template's body stored with CR LF keeps them through a save of its subject; a body the user
// changed is stored as the text area gives it.
TEST_P(PostaValoriVecchi, ATemplatesStoredLineBreaksSurviveASaveOfAnotherField)
{
    // The text area gives its lines back with LF alone, so writing its content without a
    // comparison would lose the CR.
    modello(QStringLiteral("Committente"), QStringLiteral("Ritiro"), QStringLiteral("Gentile cliente,\r\nsaluti"));
    ui::DialogScript risposte;
    frmModelli* f = apriModelli();
    scegli(f, QStringLiteral("Ritiro"));
    f->txtOggetto->setText(QStringLiteral("Pronto"));
    f->cmdSalva->click();
    auto m = email::LeggiModello(db(), QStringLiteral("Committente"), QStringLiteral("Ritiro"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->oggetto, QStringLiteral("Pronto"));
    EXPECT_EQ(m->corpo, QStringLiteral("Gentile cliente,\r\nsaluti"));

    // Once the body is edited, the old line breaks are not restored: the stored text has LF alone.
    f->txtCorpo->setPlainText(QStringLiteral("Gentile cliente,\nsaluti cordiali"));
    f->cmdSalva->click();
    m = email::LeggiModello(db(), QStringLiteral("Committente"), QStringLiteral("Ritiro"));
    EXPECT_EQ(m->corpo, QStringLiteral("Gentile cliente,\nsaluti cordiali"));
    EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
}

// Runs on SQLite alone, since PostgreSQL's typed columns would refuse text or a blob in a number
// column.
INSTANTIATE_TEST_SUITE_P(SQLite, PostaValoriVecchi, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

// The templates window opened while the PostgreSQL server is away (stopped, or silent: its
// sessions open and no byte coming): its load fails as one box and the window closes; with the
// server back the next one opens and lists the templates.
enum class Guasto { Fermo, Muto };

// A test calls via() to lose the server and torna() to get it back. The parameter picks the way:
// stopped, where the server process is down, or silent, where a relay in between passes no bytes.
class ModelliServerVia : public ::testing::TestWithParam<Guasto> {
protected:
    // Builds a fresh database with one template while the server is well, then, for the silent
    // case, moves the connection string onto the relay.
    void SetUp() override
    {
        ASSERT_TRUE(cartella_.isValid());
        server_ = &test::ServerArrestabile::di(db::Engine::PostgreSQL);
        // The static counter outlives the fixture, so each test gets a database of its own on the
        // same server: modelli_via_1, then modelli_via_2.
        static int numero = 0;
        const QString nome = QStringLiteral("modelli_via_%1").arg(++numero);
        strConn_ = server_->stringa(nome);
        // Creating the database returns an open connection, which is closed at once; the schema is
        // made over the connection string.
        db::Connection::create(strConn_).reset();
        test::ReporterDiProva r;
        schema::creaSchema(strConn_, schema::VersioneCorrente, r);
        ASSERT_TRUE(r.errori.empty()) << r.errori.join(u'\n').toStdString();
        {
            auto cn = db::Connection::open(strConn_);
            cn->execute(
                QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello) Values ('Committente', 'Ritiro')"));
        }
        // Sessions that the set-up left in the pool are dropped, so the window does not start on
        // one of them.
        db::dropIdleSessions(strConn_);
        if (GetParam() == Guasto::Muto) {
            const db::ConnectionString cs = db::ConnectionString::parse(strConn_);
            // PostgreSQL names its Unix socket after the port, for example /.s.PGSQL.5432 in the
            // host directory. The relay opens a socket of that name in the temporary directory and
            // passes the traffic on to the real one.
            const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
            relay_ = std::make_unique<test::RelaySospendibile>(cartella_.path() + presa, cs.host + presa);
            // With the directory as host, the client finds the relay's socket there. The
            // two-second limit keeps a new connection from waiting long on the silent server.
            strConn_ = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Connect Timeout=2")
                           .arg(cartella_.path())
                           .arg(cs.port)
                           .arg(cs.database, cs.user);
        }
    }
    // Runs even when a test stopped halfway, because the server and the silence settings outlast
    // the fixture and would spoil the tests after it.
    void TearDown() override
    {
        torna();
        db::setServerSilenceHook({});
    }
    // The stopped case returns early because it has no relay: relay_ is null there.
    void via()
    {
        if (GetParam() == Guasto::Fermo) {
            server_->ferma();
            return;
        }
        // A statement on the silent server is given up after a short silence.
        db::setServerSilenceLimit(std::chrono::milliseconds{200});
        db::setServerSilenceHook([](int) { return false; });
        relay_->sospendi();
    }
    // Can be called twice, as happens when a test calls it and TearDown follows: the server is
    // started only if it is not running. The null checks cover a set-up that failed before either
    // pointer was filled.
    void torna()
    {
        if (relay_)
            relay_->riprendi();
        // Lifts the 200 milliseconds set by via() to a minute, or a merely slow statement would be
        // taken for a lost server.
        db::setServerSilenceLimit(std::chrono::seconds{60});
        if (server_ && !server_->attivo())
            server_->avvia();
    }

    QTemporaryDir cartella_;
    // Borrowed, not owned: the fixture stops and starts the server but does not destroy it.
    test::ServerArrestabile* server_ = nullptr;
    std::unique_ptr<test::RelaySospendibile> relay_;
    // In the silent case this names the relay's directory; in the other it is the server's own
    // string.
    QString strConn_;
};

// A failed load must not leave an empty window that looks like a table without templates.
TEST_P(ModelliServerVia, ALoadThatFailsIsOneBoxAndTheWindowCloses)
{
    ui::DialogScript risposte;
    // The settings window loaded first, as in the program: its session waits in the pool.
    frmMain principale(strConn_, os::SecretStore(cartella_.filePath(QStringLiteral("fixora.key"))));
    principale.show();
    ASSERT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
    via();
    {
        // The counter runs on for the whole program, so the test takes the difference. Together
        // with the message count it shows that one failure gives one box.
        const int errori = frame::ErroriMostrati();
        frmModelli f(strConn_);
        f.show();
        EXPECT_EQ(risposte.messages().size(), 1u);
        EXPECT_EQ(frame::ErroriMostrati() - errori, 1);
        EXPECT_FALSE(f.caricato());
        EXPECT_FALSE(f.isEnabled());
        // The window is disabled as soon as show() returns, but its closing may still wait in the
        // event loop; the events are processed before visibility is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
    }
    torna();
    risposte.clear();
    // A new window, with the same string as the failed one: nothing of the failure may stick to
    // the pool.
    frmModelli f(strConn_);
    f.show();
    EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
    EXPECT_TRUE(f.caricato());
    ASSERT_EQ(f.ListNomeModello->count(), 1);
    EXPECT_EQ(f.ListNomeModello->item(0)->text(), QStringLiteral("Ritiro"));
}

// A command after a failure opens the window's connection again.
TEST_P(ModelliServerVia, ACommandAfterAFailureWorksOnceTheServerIsBack)
{
    ui::DialogScript risposte;
    frmModelli f(strConn_);
    f.show();
    // The window has to load well first, so that the failure strikes a connection already in use.
    ASSERT_TRUE(f.caricato());
    via();
    // A change of kind reads the list again, which makes it a simple command that needs the
    // server.
    f.OptionDestinatario[1]->click();
    EXPECT_EQ(risposte.messages().size(), 1u);
    torna();
    risposte.clear();
    // The same window, not a new one, must recover; going back to the first kind reads Ritiro
    // again.
    f.OptionDestinatario[0]->click();
    EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
    ASSERT_EQ(f.ListNomeModello->count(), 1);
    risposte.answerText(QStringLiteral("Consegna"));
    f.cmdAggiungiModello->click();
    EXPECT_EQ(f.ListNomeModello->count(), 2);
    // Counted over a separate connection, which shows that the new template was committed: Ritiro
    // and Consegna make 2.
    auto cn = db::Connection::open(strConn_);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TModelliEmail")).toInt(), 2);
}

// Names the cases in the test report, so that a failure reads Fermo or Muto instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ModelliServerVia, ::testing::Values(Guasto::Fermo, Guasto::Muto),
    [](const ::testing::TestParamInfo<Guasto>& i) { return i.param == Guasto::Fermo ? "Fermo" : "Muto"; });

// A derived fixture is a suite of its own in GoogleTest: it needs its own line here, and the tests
// of PostaTest are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Motori, PostaTest, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Motori, PostaFinestre, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// Started without the separator, the program ends at once without a window.
TEST(ProgrammaParametriPosta, AMalformedLineEndsTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("nessuno.db"));
    // Two malformed command lines: no argument at all, and a connection string with nothing after
    // it.
    for (const QStringList& argomenti : {QStringList{}, QStringList{QStringLiteral("Provider=SQLite;Data Source=") + db}}) {
        QProcess p;
        p.start(test::distDir() + QStringLiteral("/SP/ParametriPosta"), argomenti);
        // Also fails when the program could not be started. A window left open would end in the
        // same failure after sixty seconds.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // A malformed line ends the program with code 0, so the caller cannot tell it from a
        // normal end by the exit code.
        EXPECT_EQ(p.exitCode(), 0);
    }
    // SQLite by default creates a missing file when it writes to the database, so its absence
    // shows that no database was made on the way out.
    EXPECT_FALSE(QFile::exists(db));
}

} // namespace
