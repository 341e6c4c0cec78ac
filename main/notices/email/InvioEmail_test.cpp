/*
 * Tests the part of template e-mails that needs no window, from the stored template to the answer
 * of the mail call. The text functions take plain values, and their tests pin both the rules and
 * the order in which the rules apply. The functions that read tables run through the ModelliEmail
 * fixture, which adds its own rows and is repeated for each database engine on offer. The settings
 * test seals a password and reads it back through the same store, since only the matching key file
 * opens it. The last test holds the placeholder table to its labels, order and keys.
 */
#include "main/notices/email/InvioEmail.h"
#include "main/notices/email/Segnaposti.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "platform/os/SecretStore.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/TestDatabase.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::email;

namespace {

// Items are applied in list order, each one over the whole text, so the cases pin the order as
// well as the matching. With "[A] = x[B]|,| [B] = y" the body "[A]" first becomes "x[B]" and then
// "xy". With "[A] = [A][A]" it stops at "[A][A]", because an item does not search the text it has
// just put in, which would never end.
TEST(SostituisciSegnaposto, KeysReplacedAsTheRulesSay)
{
    struct Caso {
        const char* nome;
        QString campi, oggetto, corpo, oggettoAtteso, corpoAtteso;
    };
    // The separator between items ends in a space and so does " = ", so items must not be trimmed:
    // "[NoteInterne] = " keeps its separator and yields an empty value. In the last case "|,| "
    // inside the note cuts it into "[NoteStampa] = uno" and "due"; the second piece has no " = "
    // and is dropped, which leaves "uno LG".
    const std::vector<Caso> casi{
        {"letter case exact", QStringLiteral("[Marca] = Samsung"), QStringLiteral("Il tuo [Marca] [marca]"),
            QStringLiteral("[Marca][Marca]\r\n[MARCA]"), QStringLiteral("Il tuo Samsung [marca]"),
            QStringLiteral("SamsungSamsung\r\n[MARCA]")},
        {"value holding \" = \"", QStringLiteral("[NoteInterne] = a = b"), QStringLiteral("x"),
            QStringLiteral("Note: [NoteInterne]"), QStringLiteral("x"), QStringLiteral("Note: a = b")},
        {"cascade into later keys", QStringLiteral("[A] = x[B]|,| [B] = y"), QStringLiteral("[B]"), QStringLiteral("[A]"),
            QStringLiteral("y"), QStringLiteral("xy")},
        {"inserted text not searched again", QStringLiteral("[A] = [A][A]"), QString(), QStringLiteral("[A]"), QString(),
            QStringLiteral("[A][A]")},
        {"empty list", QString(), QStringLiteral("[Marca]"), QStringLiteral("[Modello]"), QStringLiteral("[Marca]"),
            QStringLiteral("[Modello]")},
        {"item without separator passed over", QStringLiteral("[A]x|,| [B] = 2"), QStringLiteral("[A][B]"), QString(),
            QStringLiteral("[A]2"), QString()},
        {"empty key passed over", QStringLiteral(" = nulla|,| [B] = 2"), QStringLiteral("ab[B]"), QStringLiteral("c"),
            QStringLiteral("ab2"), QStringLiteral("c")},
        {"empty value", QStringLiteral("[NoteInterne] = |,| [Marca] = LG"), QStringLiteral("[Marca]"),
            QStringLiteral("<[NoteInterne]>"), QStringLiteral("LG"), QStringLiteral("<>")},
        {"separator inside a value splits it", QStringLiteral("[NoteStampa] = uno|,| due|,| [Marca] = LG"), QString(),
            QStringLiteral("[NoteStampa] [Marca]"), QString(), QStringLiteral("uno LG")},
    };
    for (const Caso& c : casi) {
        // Both texts are changed in place, so each case works on copies and the table can stay
        // const.
        QString oggetto = c.oggetto, corpo = c.corpo;
        SostituisciSegnaposto(c.campi, oggetto, corpo);
        EXPECT_EQ(oggetto, c.oggettoAtteso) << c.nome;
        EXPECT_EQ(corpo, c.corpoAtteso) << c.nome;
    }
}

TEST(ControllaEmail, FirstFailingCheckInOrder)
{
    // Each case spoils a copy of this message in one respect or more, so whatever check fires
    // comes from the change the case made.
    const DatiEmail buona{QStringLiteral("negozio@fixora.test"), QStringLiteral("cliente@example.com"), QString(), QString(),
        QStringLiteral("Oggetto"), QStringLiteral("Corpo")};
    // The unspoilt message has to pass first, with CC and BCC empty: neither of them is required.
    EXPECT_EQ(ControllaEmail(buona), QString());
    struct Caso {
        std::function<void(DatiEmail&)> cambia;
        QString attesa;
    };
    const QString separatore = QStringLiteral("contiene il carattere \"|\"");
    // The first two cases leave several fields empty at once and expect only the earliest
    // complaint, which fixes the order subject, body, recipient. The address cases then expect the
    // field's label in front of the shared ending, so the operator can tell which box to correct.
    const std::vector<Caso> casi{
        {[](DatiEmail& d) {
             d.oggetto.clear();
             d.corpo.clear();
             d.destinatario.clear();
         },
            QStringLiteral("Inserisci l'oggetto")},
        {[](DatiEmail& d) {
             d.corpo.clear();
             d.destinatario.clear();
         },
            QStringLiteral("Inserisci il testo dell'email")},
        {[](DatiEmail& d) { d.destinatario.clear(); }, QStringLiteral("Inserisci il destinatario")},
        {[](DatiEmail& d) { d.mittente = QStringLiteral("a|b@x.it"); }, QStringLiteral("\"Mittente\" ") + separatore},
        {[](DatiEmail& d) { d.destinatario = QStringLiteral("a@x.it|25"); }, QStringLiteral("\"Destinatario\" ") + separatore},
        {[](DatiEmail& d) { d.cc = QStringLiteral("|"); }, QStringLiteral("\"Destinatario In Copia (CC)\" ") + separatore},
        {[](DatiEmail& d) { d.bcc = QStringLiteral("x|"); },
            QStringLiteral("\"Destinatario In Copia Nascosta (BCC)\" ") + separatore},
        // Subject and body travel in Base64: a "|" in them is harmless.
        {[](DatiEmail& d) {
             d.oggetto = QStringLiteral("a|b");
             d.corpo = QStringLiteral("|");
         },
            QString()},
    };
    for (const Caso& c : casi) {
        DatiEmail d = buona;
        c.cambia(d);
        const QString m = ControllaEmail(d);
        // An empty expectation needs its own comparison: every string contains the empty one, so
        // the contains check would pass whatever message came back.
        if (c.attesa.isEmpty())
            EXPECT_EQ(m, QString());
        else
            EXPECT_TRUE(m.contains(c.attesa)) << m.toStdString();
    }
}

TEST(ControllaEmail, SettingWithSeparatorNamedNeverShown)
{
    // The values follow the order of the struct's fields: server, port, user, password, SSL,
    // authentication, sending mode. All are strings, so two swapped values would still compile.
    ImpostazioniSmtp s{QStringLiteral("smtp.example.com"), QStringLiteral("25"), QStringLiteral("utente"),
        QStringLiteral("pa|ss"), QStringLiteral("False"), QStringLiteral("1"), QStringLiteral("2")};
    const QString m = ControllaImpostazioni(s);
    EXPECT_TRUE(m.contains(QLatin1String("la password SMTP"))) << m.toStdString();
    // The message may end up on the screen, so it must name the password without quoting it.
    EXPECT_FALSE(m.contains(QLatin1String("pa|ss")));
    // The password is mended before the server is spoilt, so that the last check meets one bad
    // setting and its message can only be about the server.
    s.password = QStringLiteral("pass");
    EXPECT_EQ(ControllaImpostazioni(s), QString());
    s.server = QStringLiteral("smtp|x");
    EXPECT_TRUE(ControllaImpostazioni(s).contains(QLatin1String("il server SMTP")));
}

TEST(ParametriInvio, FifteenFieldsWithTheSettings)
{
    auto u = makeUtilFunctions();
    const DatiEmail d{QStringLiteral("negozio@fixora.test"), QStringLiteral("cliente@example.com"),
        QStringLiteral("cc@example.com"), QStringLiteral("ccn@example.com"), QStringLiteral("Oggetto è"),
        QStringLiteral("Riga 1\r\nRiga 2")};
    // The values differ from one another, so a setting that lands in the wrong field shows up in
    // the comparison below.
    const ImpostazioniSmtp s{QStringLiteral("smtp.example.com"), QStringLiteral("25"), QStringLiteral("utente@example.com"),
        QStringLiteral("segreta"), QStringLiteral("False"), QStringLiteral("1"), QStringLiteral("2")};
    const QString p = ParametriInvio(*u, d, s);
    // Splitting on "|" is reliable here because Base64 never produces that character and no
    // address or setting above holds one. Empty parts are kept by default, so the empty
    // attachments field at the end still counts towards the 15.
    const QStringList c = p.split(u'|');
    ASSERT_EQ(c.size(), 15);
    EXPECT_EQ(c[0], u->EncodeBase64(d.corpo));
    EXPECT_EQ(c[1], c[0]);
    // The subject is compared after decoding, and its "è" shows that text beyond ASCII survives
    // the round trip.
    EXPECT_EQ(u->DecodeBase64(c[2]), d.oggetto);
    // Fields 4 to 7 go out as sender, recipient, CC, BCC, unencoded.
    EXPECT_EQ(c.mid(3, 4), (QStringList{d.mittente, d.destinatario, d.cc, d.bcc}));
    EXPECT_EQ(c.mid(7),
        (QStringList{QStringLiteral("smtp.example.com"), QStringLiteral("25"), QStringLiteral("utente@example.com"),
            QStringLiteral("segreta"), QStringLiteral("False"), QStringLiteral("1"), QStringLiteral("2"), QString()}));
    // The separator after the sending mode must be there even with nothing behind it; without it
    // the string would have 14 fields.
    EXPECT_TRUE(p.endsWith(QLatin1String("|2|")));

    // Missing settings leave their places empty and do not shorten the string, so the position of
    // each field stays the same. Indexes 7 to 13 are the settings and 14 the attachments.
    const QStringList senza = ParametriInvio(*u, d, std::nullopt).split(u'|');
    ASSERT_EQ(senza.size(), 15);
    for (int i = 7; i < 15; ++i) EXPECT_EQ(senza[i], QString()) << i;
}

TEST(LeggiEsito, TrueOrTheErrorMessage)
{
    // The answer has three parts: outcome, error number, description. On success the rest, here
    // "0" and a space, is not carried into the message.
    EXPECT_TRUE(LeggiEsito(QStringLiteral("True|0| ")).inviato);
    EXPECT_EQ(LeggiEsito(QStringLiteral("True|0| ")).messaggio, QString());
    const EsitoInvio e = LeggiEsito(QStringLiteral("False|5|Descrizione dell'errore"));
    EXPECT_FALSE(e.inviato);
    EXPECT_EQ(e.messaggio, QStringLiteral("Errore su invio email. Errore 5 Descrizione dell'errore"));
}

// Adds template rows whose texts derive from the template's name, so a test can work out what to
// expect: "Pronto" has the sender "m@Pronto" and the body "Corpo di Pronto". CC is null in every
// row, and the subject can be made null by the caller.
class ModelliEmail : public test::SchemaTest {
protected:
    void SetUp() override { SchemaTest::SetUp(); }
    void modello(const QString& tipo, const QString& nome, const Value& oggetto = QStringLiteral("Oggetto"))
    {
        db().execute(QStringLiteral("Insert Into TModelliEmail (TipoDestinatario, NomeModello, Mittente, DestinatarioCC, "
                                    "DestinatarioBCC, Oggetto, CorpoMail) Values (?, ?, ?, ?, ?, ?, ?)"),
            {tipo, nome, QStringLiteral("m@") + nome, Value::null(), QStringLiteral("ccn@example.com"), oggetto,
                QStringLiteral("Corpo di ") + nome});
    }
};

TEST_P(ModelliEmail, TemplatesOfTheKindInTheOrderOfTheRows)
{
    // "Zeta" goes in before "Alfa" so that a list sorted by name would fail the test.
    modello(QStringLiteral("Cliente"), QStringLiteral("Zeta"));
    modello(QStringLiteral("Committente"), QStringLiteral("Solo committente"));
    modello(QStringLiteral("Cliente"), QStringLiteral("Alfa"));
    modello(QStringLiteral("'; Delete From TModelliEmail--"), QStringLiteral("Strano"));
    EXPECT_EQ(CaricaModelli(db(), QStringLiteral("Cliente")), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alfa")}));
    EXPECT_EQ(CaricaModelli(db(), QStringLiteral("CentroEsterno")), QStringList());
    // The kind is a value of the statement, never part of its text.
    EXPECT_EQ(CaricaModelli(db(), QStringLiteral("'; Delete From TModelliEmail--")), QStringList{QStringLiteral("Strano")});
    // Four rows went in and four must remain, which shows that the Delete inside the odd kind was
    // compared as text and not run.
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TModelliEmail")).toInt(), 4);
}

TEST_P(ModelliEmail, TemplateReadByKindAndNameNullAsEmpty)
{
    // The two rows share name, sender and body and differ only in kind and subject. The empty
    // subject expected below therefore proves both that the Cliente row was chosen and that null
    // reads as empty.
    modello(QStringLiteral("Cliente"), QStringLiteral("Pronto"), Value::null());
    modello(QStringLiteral("Committente"), QStringLiteral("Pronto"));
    const auto m = LeggiModello(db(), QStringLiteral("Cliente"), QStringLiteral("Pronto"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mittente, QStringLiteral("m@Pronto"));
    EXPECT_EQ(m->cc, QString());
    EXPECT_EQ(m->bcc, QStringLiteral("ccn@example.com"));
    EXPECT_EQ(m->oggetto, QString());
    EXPECT_EQ(m->corpo, QStringLiteral("Corpo di Pronto"));
    EXPECT_FALSE(LeggiModello(db(), QStringLiteral("Cliente"), QStringLiteral("Sparito")).has_value());
}

TEST_P(ModelliEmail, SmtpSettingsWithThePasswordOpenedFromTheStore)
{
    QTemporaryDir dir;
    // The key file lives in the temporary folder, so dir has to be declared first and outlive the
    // stores that use it.
    const os::SecretStore segreti(dir.filePath(QStringLiteral("fixora.key")));
    // An update suffices because the fixture's set-up already provides the settings row. Server,
    // user, authentication and sending mode keep the values from there and are checked below as
    // such.
    db().execute(QStringLiteral("Update TImpostEmail Set ServerSMTPPassword = ?, UseSSL = True, ServerSMTPPort = 465"),
        {segreti.seal(QStringLiteral("Segreta€"))});
    const auto s = LeggiImpostazioniSmtp(db(), segreti);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->server, QStringLiteral("smtp.example.com"));
    // The port was written as a number and the SSL flag as a boolean; both must come back as the
    // text that goes into the parameter string, on each engine alike.
    EXPECT_EQ(s->porta, QStringLiteral("465"));
    EXPECT_EQ(s->utente, QStringLiteral("utente@example.com"));
    EXPECT_EQ(s->password, QStringLiteral("Segreta€"));
    EXPECT_EQ(s->ssl, QStringLiteral("True"));
    EXPECT_EQ(s->autenticazione, QStringLiteral("1"));
    EXPECT_EQ(s->modoInvio, QStringLiteral("2"));
    // A value sealed under another key does not open: the call fails, nothing is guessed.
    const os::SecretStore altra(dir.filePath(QStringLiteral("altra.key")));
    EXPECT_THROW(LeggiImpostazioniSmtp(db(), altra), ComError);

    db().execute(QStringLiteral("Delete From TImpostEmail"));
    EXPECT_FALSE(LeggiImpostazioniSmtp(db(), segreti).has_value());
}

// The TEST_P bodies above run only through this line, once per engine, with the engine in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ModelliEmail, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// The templates window lists every placeholder once, under its own label, in this order.
TEST(Segnaposti, EveryPlaceholderOnceUnderItsLabel)
{
    const auto& campi = segnaposti();
    // An assertion that stops the test, since the loop below indexes the label array by the size
    // of the table and would run past its end if the table grew.
    ASSERT_EQ(campi.size(), 22u);
    const char* etichette[] = {"N.Scheda", "Tipo Apparecchio", "Marca", "Modello", "Seriale", "Difetto", "Preventivo",
        "Data Ingresso", "Data Riconsegna", "Data Riparazione", "Stato Generale", "Riparazione Effettuata", "Costo Addebitato",
        "Acconto Riparazione", "Note Interne", "Note Stampa", "Stato Riparazione", "Num Doc. Ricezione", "Seriale 2",
        "Note Sulla Riparazione", "Nome Cliente", "Cellulare Cliente"};
    for (std::size_t i = 0; i < campi.size(); ++i) EXPECT_EQ(campi[i].etichetta, QString::fromLatin1(etichette[i])) << i;
    // These spot checks take mostly keys that cannot be guessed from the label, such as "Difetto"
    // with [DifettoSegnalato] or "Num Doc. Ricezione" with [RifDocRic].
    EXPECT_EQ(campi[0].chiave, QStringLiteral("[NumeroScheda]"));
    EXPECT_EQ(campi[5].chiave, QStringLiteral("[DifettoSegnalato]"));
    EXPECT_EQ(campi[11].chiave, QStringLiteral("[DescrizioneRiparazione]"));
    EXPECT_EQ(campi[16].chiave, QStringLiteral("[StatoRiparazione]"));
    EXPECT_EQ(campi[17].chiave, QStringLiteral("[RifDocRic]"));
    EXPECT_EQ(campi[21].chiave, QStringLiteral("[CellCliente]"));
    // A set drops repeats, so two labels sharing one key would leave 21 entries.
    QSet<QString> chiavi;
    for (const Segnaposto& c : campi) chiavi.insert(c.chiave);
    EXPECT_EQ(chiavi.size(), 22);
}

} // namespace
