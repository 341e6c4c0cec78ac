/*
 * Checks the card's notices on two levels. Plain tests feed a sample card to the placeholder list
 * through a map-backed lookup, pass sample notes to the courtesy-line builder, and compare the
 * resulting text. Database tests run once per engine on a schema seeded with a customer, two
 * principals and a service centre, then check recipients, quick e-mails and the password. Control
 * names and expected texts are written out literally, so a changed name, key, separator or order
 * shows up as a failure.
 */
#include "main/jobcard/NotificheScheda.h"

#include "main/frame/Operatori.h"
#include "main/frame/PasswordOperatore.h"
#include "main/notices/email/Segnaposti.h"
#include "testsupport/SchemaTest.h"

#include <gtest/gtest.h>
#include <map>

using namespace fx;
using namespace fx::jobcard;

namespace {

// Plays the window's lookup: returns the text under a control's name, or an empty string for a
// name not in the map. The map is captured by value, since callers pass temporaries such as
// scheda().
TestoControllo da(const std::map<QString, QString>& valori)
{
    return [valori](const QString& nome) {
        const auto i = valori.find(nome);
        return i == valori.end() ? QString() : i->second;
    };
}

// One value for each of the 22 controls in the placeholder list, some chosen to be awkward: a
// state with an extra " - ", internal notes with an equals sign and printed notes containing the
// item separator.
std::map<QString, QString> scheda()
{
    return {{QStringLiteral("txtNumScheda"), QStringLiteral("125")},
        {QStringLiteral("cboTipoApparecchio"), QStringLiteral("Cellulare")},
        {QStringLiteral("cboMarca"), QStringLiteral("Samsung")}, {QStringLiteral("txtModello"), QStringLiteral("Galaxy S9")},
        {QStringLiteral("txtSerialNumber"), QStringLiteral("356938035643809")},
        {QStringLiteral("txtDifettoSegnalato"), QStringLiteral("Non si accende")},
        {QStringLiteral("txtCostoPreventivo"), QStringLiteral("1.250,50")},
        {QStringLiteral("txtDataIngresso"), QStringLiteral("03/02/2026")},
        {QStringLiteral("txtDataRiconsegna"), QStringLiteral("01/01/2000")},
        {QStringLiteral("txtDataRiparazione"), QStringLiteral("10/02/2026")},
        {QStringLiteral("txtStatoGenerale"), QStringLiteral("Graffi")},
        {QStringLiteral("cboStatoRip"), QStringLiteral("3 - RIPARATO - Riparato - con ricambi")},
        {QStringLiteral("txtDescrizioneRiparazione"), QStringLiteral("Sostituito connettore")},
        {QStringLiteral("txtCostoAddebitato"), QStringLiteral("80,00")},
        {QStringLiteral("txtAccontoRiparazione"), QStringLiteral("20,00")},
        {QStringLiteral("txtNoteInterne"), QStringLiteral("a = b")},
        {QStringLiteral("txtNoteStampa"), QStringLiteral("uno|,| due")}, {QStringLiteral("txtRifDocRic"), QStringLiteral("F12")},
        {QStringLiteral("txtSerialNumber2"), QStringLiteral("SN2")},
        {QStringLiteral("txtNoteSullaRiparazione"), QStringLiteral("Urgente")},
        {QStringLiteral("txtCliente_NomeCognome"), QStringLiteral("Mario Rossi")},
        {QStringLiteral("txtCliente_NumeroTelefono"), QStringLiteral("3331234567")}};
}

// Every placeholder the templates window offers gets its value from the card, once.
TEST(CampiModelloEmail, TheCardHandsOverEveryPlaceholderOnce)
{
    QStringList scheda;
    for (const CampoEmail& c : campiModelloEmail()) scheda << c.chiave;
    QStringList offerti;
    for (const email::Segnaposto& s : email::segnaposti()) offerti << s.chiave;
    // Both lists are sorted because this test compares the sets of keys; the next one checks their
    // order.
    scheda.sort();
    offerti.sort();
    EXPECT_EQ(scheda, offerti);
    // removeDuplicates returns how many entries it dropped, so 0 proves the keys distinct.
    EXPECT_EQ(scheda.removeDuplicates(), 0);
}

TEST(CampiModelloEmail, TheTwentyTwoItemsInTheirOrderWithTheValuesAsShown)
{
    EXPECT_EQ(campiModelloEmail().size(), 22u);
    // The whole string is compared, so separator, spacing and order count. The state is cut to
    // "Riparato", while "a = b" and "uno|,| due" pass through unchanged.
    EXPECT_EQ(CampiModelloEmail(da(scheda()), false),
        QStringLiteral("[NumeroScheda] = 125|,| [TipoApparecchio] = Cellulare|,| [Marca] = Samsung|,| [Modello] = Galaxy S9|,| "
                       "[Seriale] = 356938035643809|,| [DifettoSegnalato] = Non si accende|,| [CostoPreventivo] = 1.250,50|,| "
                       "[DataIngresso] = 03/02/2026|,| [DataRiconsegna] = 01/01/2000|,| [DataRiparazione] = 10/02/2026|,| "
                       "[StatoGenerale] = Graffi|,| [StatoRiparazione] = Riparato|,| "
                       "[DescrizioneRiparazione] = Sostituito connettore|,| [CostoAddebitato] = 80,00|,| "
                       "[AccontoRiparazione] = 20,00|,| [NoteInterne] = a = b|,| [NoteStampa] = uno|,| due|,| "
                       "[RifDocRic] = F12|,| [SerialNumber2] = SN2|,| [NoteSullaRiparazione] = Urgente|,| "
                       "[NomeCliente] = Mario Rossi|,| [CellCliente] = 3331234567"));
}

TEST(CampiModelloEmail, LockedNotesAndNoStateGiveEmptyValues)
{
    auto valori = scheda();
    valori[QStringLiteral("cboStatoRip")] = QString();
    const QString campi = CampiModelloEmail(da(valori), true);
    // The key with nothing after it shows that locking blanks the value but does not drop the
    // item, so the next key keeps its place.
    EXPECT_TRUE(campi.contains(QLatin1String("|,| [NoteInterne] = |,| [NoteStampa] = ")));
    EXPECT_FALSE(campi.contains(QLatin1String("a = b")));
    EXPECT_TRUE(campi.contains(QLatin1String("|,| [StatoRiparazione] = |,| [DescrizioneRiparazione] = ")));
    EXPECT_TRUE(campi.startsWith(QLatin1String("[NumeroScheda] = 125|,| ")));
    EXPECT_TRUE(campi.endsWith(QLatin1String("|,| [CellCliente] = 3331234567")));
}

TEST(NoteConAppCortesia, TheLineGoesAtTheEndInPlaceOfAnEarlierOne)
{
    struct Caso {
        const char* nome;
        QString note, marca, seriale, stato, attese;
    };
    // The expected texts follow from where the marker begins. Without it a line break comes first,
    // even in empty notes; with it, what precedes is kept, its own break included, and the rest
    // goes, so "dopo" is lost. The search minds case, so the lower-case line is ordinary text and
    // stays.
    const std::vector<Caso> casi{
        {"notes without the marker", QStringLiteral("Consegnato con cover"), QStringLiteral("Nokia 3310"), QStringLiteral("123"),
            QStringLiteral("Buono"),
            QStringLiteral("Consegnato con cover\r\n* Apparecchio di cortesia: Nokia 3310 SN: 123 Stato: Buono")},
        {"empty notes", QString(), QStringLiteral("Nokia"), QStringLiteral("1"), QStringLiteral("Ok"),
            QStringLiteral("\r\n* Apparecchio di cortesia: Nokia SN: 1 Stato: Ok")},
        {"earlier line and text after it replaced",
            QStringLiteral("Prima\r\n* Apparecchio di cortesia: Vecchio SN: 9 Stato: x\r\ndopo"), QStringLiteral("Nuovo"),
            QStringLiteral("2"), QStringLiteral("y"), QStringLiteral("Prima\r\n* Apparecchio di cortesia: Nuovo SN: 2 Stato: y")},
        {"empty courtesy boxes", QStringLiteral("N"), QString(), QString(), QString(),
            QStringLiteral("N\r\n* Apparecchio di cortesia:  SN:  Stato: ")},
        {"marker in other case is not the marker", QStringLiteral("* apparecchio di cortesia"), QStringLiteral("A"),
            QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("* apparecchio di cortesia\r\n* Apparecchio di cortesia: A SN: B Stato: C")},
    };
    for (const Caso& c : casi) EXPECT_EQ(NoteConAppCortesia(c.note, c.marca, c.seriale, c.stato), c.attese) << c.nome;
}

// Seeds the rows the tests look up. The principals have a fixed Codice; the customer and the
// centre get generated IDs, which are kept here for building tags.
class NotificheDb : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp returns from that function but not from this one, so
        // stop before using a database that may not be ready.
        if (HasFatalFailure())
            return;
        cliente = db().insertGetId(
            QStringLiteral("Insert Into TClienti (NomeCognome, Email) Values ('Mario Rossi', 'mario@example.com')"));
        db().execute(
            QStringLiteral("Insert Into TCommittenti (Codice, Committente, Email) Values (7, 'Ditta', 'ditta@example.com')"));
        db().execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente, Email) Values (8, 'Senza', Null)"));
        centro = db().insertGetId(
            QStringLiteral("Insert Into TCentriAss (RagioneSociale, Email) Values ('Centro', 'centro@example.com')"));
    }
    long long cliente = 0, centro = 0;
};

TEST_P(NotificheDb, RecipientsOfTheLinkedRowsOrEmpty)
{
    EXPECT_EQ(EmailCommittente(db(), QStringLiteral("7")), QStringLiteral("ditta@example.com"));
    // Principal 8 exists with a Null Email, while 0 names no row; both give an empty recipient.
    EXPECT_EQ(EmailCommittente(db(), QStringLiteral("8")), QString());
    EXPECT_EQ(EmailCommittente(db(), QStringLiteral("0")), QString());
    // If the tag's text became part of the condition, this would match principal 7 and return an
    // address.
    EXPECT_EQ(EmailCommittente(db(), QStringLiteral("7 or 1=1")), QString());
    EXPECT_EQ(EmailCentroAssistenza(db(), QString::number(centro)), QStringLiteral("centro@example.com"));
    EXPECT_EQ(EmailCentroAssistenza(db(), QStringLiteral("0")), QString());
}

TEST_P(NotificheDb, QuickEmailOfEachKind)
{
    // The Null checks a missing template. The customer's template repeats [NumScheda] to show that
    // each occurrence is replaced, and adds [numscheda] and [NumeroScheda], which match no token
    // and must survive.
    db().execute(QStringLiteral("Update TImpostazioni Set DefaultEmailCliente = ?, DefaultEmailCommittente = Null, "
                                "DefaultEmailCentroAss = ?"),
        {QStringLiteral("Scheda [NumScheda] e ancora [NumScheda], [numscheda]: [TipoApparecchio] [Marca] [Modello] "
                        "[Seriale] [DifettoSegnalato] [CostoPreventivo] [NumeroScheda]"),
            QStringLiteral("Al centro: [Marca]")});
    // The same control name is looked up in two maps: txtCliente_NomeCognome gives "Mario Rossi"
    // as text and the row's ID as tag.
    std::map<QString, QString> tag{{QStringLiteral("txtCliente_NomeCognome"), QString::number(cliente)},
        {QStringLiteral("txtCommittente"), QStringLiteral("7")}, {QStringLiteral("txtID_CentroAss"), QString::number(centro)}};
    const EmailRapida c = ComponiEmail(db(), QStringLiteral("cliente"), da(scheda()), da(tag));
    EXPECT_EQ(c.destinatario, QStringLiteral("mario@example.com"));
    EXPECT_EQ(c.oggetto, QStringLiteral("Cellulare Samsung Galaxy S9"));
    EXPECT_EQ(c.corpo,
        QStringLiteral("Scheda 125 e ancora 125, [numscheda]: Cellulare Samsung Galaxy S9 356938035643809 "
                       "Non si accende 1.250,50 [NumeroScheda]"));

    const EmailRapida m = ComponiEmail(db(), QStringLiteral("committente"), da(scheda()), da(tag));
    EXPECT_EQ(m.destinatario, QStringLiteral("ditta@example.com"));
    // A Null template leaves the body empty, and the recipient is found all the same.
    EXPECT_EQ(m.corpo, QString());

    const EmailRapida a = ComponiEmail(db(), QStringLiteral("centroass"), da(scheda()), da(tag));
    EXPECT_EQ(a.destinatario, QStringLiteral("centro@example.com"));
    EXPECT_EQ(a.corpo, QStringLiteral("Al centro: Samsung"));

    // A card without customer or principal: the mail program opens with no recipient.
    tag[QStringLiteral("txtCliente_NomeCognome")] = QStringLiteral("0");
    tag[QStringLiteral("txtCommittente")] = QStringLiteral("0");
    EXPECT_EQ(ComponiEmail(db(), QStringLiteral("cliente"), da(scheda()), da(tag)).destinatario, QString());
    EXPECT_EQ(ComponiEmail(db(), QStringLiteral("committente"), da(scheda()), da(tag)).destinatario, QString());
}

// The steps change the stored password one after another, from a set one through empty and Null to
// plain text, so each expectation depends on the update just before it.
TEST_P(NotificheDb, InternalNotesOpenOnlyForTheMasterPassword)
{
    frame::ImpostaPasswordMaster(db(), QStringLiteral("Segreta"));
    EXPECT_TRUE(PasswordNoteInterne(db(), QStringLiteral("Segreta")));
    // Near misses: other case, empty answer, SQL-like text and a trailing space. The check neither
    // trims nor folds case.
    for (const char* sbagliata : {"segreta", "", "' or '1'='1", "Segreta "})
        EXPECT_FALSE(PasswordNoteInterne(db(), QString::fromLatin1(sbagliata))) << sbagliata;

    // No master password: the empty answer (or Cancel) opens them.
    db().execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = ''"));
    EXPECT_TRUE(PasswordNoteInterne(db(), QString()));
    EXPECT_FALSE(PasswordNoteInterne(db(), QStringLiteral("x")));
    // A Null master password never opens them.
    db().execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = Null"));
    EXPECT_FALSE(PasswordNoteInterne(db(), QString()));

    // A plain value of an earlier version still opens them and is replaced by its hash.
    db().execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = 'vecchia'"));
    // The first check succeeds against the plain value and stores the hash in its place; the
    // repeated one below must then succeed against the hash, which shows that the replacement
    // keeps the password usable.
    EXPECT_TRUE(PasswordNoteInterne(db(), QStringLiteral("vecchia")));
    EXPECT_TRUE(frame::isPasswordHash(db().scalar(QStringLiteral("Select PasswordProtezione From TImpostazioni")).toString()));
    EXPECT_TRUE(PasswordNoteInterne(db(), QStringLiteral("vecchia")));
}

// Runs each NotificheDb test for each engine that engines() returns; without an instantiation the
// TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Engines, NotificheDb, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
