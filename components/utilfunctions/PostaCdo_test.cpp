// SendCdoMail against a real SMTP server on 127.0.0.1 (aiosmtpd), plain, with STARTTLS
// and over implicit TLS, with and without AUTH, and into the pickup folder.
#include "components/utilfunctions/PostaCdo.h"
#include "components/utilfunctions/UtilFunctions.h"

#include "platform/os/Settings.h"
#include "testsupport/ServerSmtpDiProva.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fx::test::MessaggioRicevuto;
using fx::test::ServerSmtpDiProva;
using namespace fx::util;

namespace {

// Sends messages through the mail code to a local test server and compares what arrives with what
// was asked for. Each test starts from a set of default fields, changes the few that matter to it
// and joins them into the parameter string. Most calls go to the free function, which lets a test
// pass its own trusted authority, timeout or folder; some go through the public member, which
// takes its options from the settings store. Failures are recognised by the number in the second
// field of the answer, or by the error raised when the string itself cannot be read.
struct Parametri {
    QString html, testo, oggetto = QStringLiteral("Oggetto");
    QString da = QStringLiteral("negozio@fixora.test"), a = QStringLiteral("cliente@example.com"), cc, ccn;
    QString server = QStringLiteral("127.0.0.1"), porta = QStringLiteral("25"), utente, password;
    QString ssl = QStringLiteral("False"), autenticazione = QStringLiteral("0"), modo = QStringLiteral("2"), allegati;

    // Joins the 15 fields in the order in which InviaEmailCdo reads them by index, the first three
    // in Base64. A field moved here would be taken for another one there.
    QString stringa(fx::UtilFunctions& u) const
    {
        return QStringList{u.EncodeBase64(html), u.EncodeBase64(testo), u.EncodeBase64(oggetto), da, a, cc, ccn, server, porta,
            utente, password, ssl, autenticazione, modo, allegati}
            .join(u'|');
    }
};

// The test framework builds a new fixture for every test, so each has its own utility object and
// its own temporary folder, which is removed at the end.
class PostaCdo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Without options there is no pickup folder and no authority file, and the timeouts keep their
    // defaults.
    QString invia(const Parametri& p, const OpzioniPosta& o = {}) { return InviaEmailCdo(p.stringa(*u), o); }
    // Default fields aimed at the given server; the port is the only one that changes, since the
    // default host is already the local address.
    Parametri verso(const ServerSmtpDiProva& s)
    {
        Parametri p;
        p.porta = QString::number(s.porta());
        return p;
    }
    // Options that trust the authority behind the test server's certificate, which the TLS tests
    // need for a message to get through.
    OpzioniPosta fidate() const
    {
        OpzioniPosta o;
        o.certificatiCa = fx::test::CertificatiSmtp::get().autorita;
        return o;
    }
    // Takes the second field of the answer: "False|-2147220979|..." gives -2147220979, the same
    // int as the constant 0x8004020D.
    static int numeroDi(const QString& risposta) { return risposta.section(u'|', 1, 1).toInt(); }

    std::unique_ptr<fx::UtilFunctions> u = fx::makeUtilFunctions();
    QTemporaryDir dir;
};

TEST_F(PostaCdo, MessageArrivesWithBothBodiesDecodedSubjectAndEveryRecipient)
{
    ServerSmtpDiProva server;
    // A port of 0 means that the test server did not start; its own error text is then shown.
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    Parametri p = verso(server);
    // Both bodies get the same text with a line break, so that the checks below can show that only
    // the HTML one has it replaced.
    p.html = p.testo = QStringLiteral("Riga uno\r\nRiga due");
    // The accented letter and the dash force the subject into encoded words, which must decode to
    // exactly this text.
    p.oggetto = QStringLiteral("La riparazione è pronta – scheda n. 12");
    p.da = QStringLiteral("Negozio Fixora <negozio@fixora.test>");
    // The comma within the quotes must not split the second recipient in two.
    p.a = QStringLiteral("cliente@example.com, \"Rossi, Mario\" <mario@example.com>");
    p.cc = QStringLiteral("Ufficio Tecnico <ufficio@example.com>");
    // The blind copies are separated by a semicolon, the other separator that is accepted.
    p.ccn = QStringLiteral("nascosto@example.com; archivio@example.com");

    EXPECT_EQ(u->SendCdoMail(p.stringa(*u)).toString(), QStringLiteral("True|0| "));

    const auto messaggi = server.messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    const MessaggioRicevuto& m = messaggi[0];
    EXPECT_EQ(m.mittente, QStringLiteral("negozio@fixora.test"));
    // The envelope holds To, then CC, then BCC, in the order in which inviaSmtp adds them.
    EXPECT_EQ(m.destinatari,
        (QStringList{QStringLiteral("cliente@example.com"), QStringLiteral("mario@example.com"),
            QStringLiteral("ufficio@example.com"), QStringLiteral("nascosto@example.com"),
            QStringLiteral("archivio@example.com")}));
    EXPECT_TRUE(m.difetti.isEmpty()) << m.difetti.join(u';').toStdString();
    EXPECT_EQ(m.intestazione(QStringLiteral("Subject")), p.oggetto);
    // The name is sent in quotes, but the decoded header shows them only where a comma makes them
    // necessary, as in the next check.
    EXPECT_EQ(m.intestazione(QStringLiteral("From")), QStringLiteral("Negozio Fixora <negozio@fixora.test>"));
    EXPECT_EQ(m.intestazione(QStringLiteral("To")), QStringLiteral("cliente@example.com, \"Rossi, Mario\" <mario@example.com>"));
    EXPECT_EQ(m.intestazione(QStringLiteral("Cc")), QStringLiteral("Ufficio Tecnico <ufficio@example.com>"));
    // The blind copies are in the envelope only.
    EXPECT_FALSE(m.ha(QStringLiteral("Bcc")));
    // Searches the raw message, so the address would be found in any header, whatever its name.
    EXPECT_FALSE(m.dati.contains("nascosto@example.com"));
    EXPECT_EQ(m.tipo, QStringLiteral("multipart/alternative"));
    ASSERT_NE(m.parte(QStringLiteral("text/plain")), nullptr);
    ASSERT_NE(m.parte(QStringLiteral("text/html")), nullptr);
    EXPECT_EQ(m.parte(QStringLiteral("text/plain"))->testo, QStringLiteral("Riga uno\r\nRiga due"));
    EXPECT_EQ(m.parte(QStringLiteral("text/html"))->testo,
        QStringLiteral("<html><head></head><body>Riga uno<br />Riga due</body></html>"));
}

TEST_F(PostaCdo, HtmlBodyIsWrappedOnlyWhenItHasNoBodyElement)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    struct Caso {
        QString html, testo, tipoAtteso, htmlAtteso;
    };
    // The cases are a complete document with its tags in capitals, which must stay untouched, a
    // text without HTML, and an HTML fragment without text, which must be wrapped.
    const std::vector<Caso> casi{
        {QStringLiteral("<HTML><BODY>Pronto\r\nda ritirare</BODY></HTML>"), QStringLiteral("Pronto"),
            QStringLiteral("multipart/alternative"), QStringLiteral("<HTML><BODY>Pronto\r\nda ritirare</BODY></HTML>")},
        {QString(), QStringLiteral("Solo testo"), QStringLiteral("text/plain"), QString()},
        {QStringLiteral("<b>Solo</b> html"), QString(), QStringLiteral("text/html"),
            QStringLiteral("<html><head></head><body><b>Solo</b> html</body></html>")},
    };
    for (const Caso& c : casi) {
        Parametri p = verso(server);
        p.html = c.html;
        p.testo = c.testo;
        EXPECT_EQ(invia(p), QStringLiteral("True|0| "));
    }
    const auto messaggi = server.messaggi();
    ASSERT_EQ(messaggi.size(), casi.size());
    // The messages were sent one after another, so the one at position i belongs to case i.
    for (std::size_t i = 0; i < casi.size(); ++i) {
        const MessaggioRicevuto& m = messaggi[i];
        EXPECT_EQ(m.tipo, casi[i].tipoAtteso) << i;
        const auto* html = m.parte(QStringLiteral("text/html"));
        // Without an HTML body there must be no HTML part at all, not merely an empty one.
        if (casi[i].htmlAtteso.isEmpty()) {
            EXPECT_EQ(html, nullptr) << i;
        } else {
            ASSERT_NE(html, nullptr) << i;
            EXPECT_EQ(html->testo, casi[i].htmlAtteso) << i;
        }
        if (!casi[i].testo.isEmpty()) {
            ASSERT_NE(m.parte(QStringLiteral("text/plain")), nullptr) << i;
            EXPECT_EQ(m.parte(QStringLiteral("text/plain"))->testo, casi[i].testo) << i;
        }
    }
}

TEST_F(PostaCdo, ExistingAttachmentsGoAndMissingOnesAreSkipped)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    QByteArray binario;
    // Since 7 and 256 have no common factor, the values run through all 256 bytes, zero, CR and LF
    // included. The 5000 bytes make 6668 Base64 characters, so the content is also spread over 88
    // lines.
    for (int i = 0; i < 5000; ++i) binario += char(i * 7 % 256);
    const QString pdf = dir.filePath(QStringLiteral("ricevuta è.pdf"));
    const QString foto = dir.filePath(QStringLiteral("foto.jpg"));
    for (const auto& [percorso, dati] : {std::pair{pdf, binario}, std::pair{foto, QByteArray("JPEG")}}) {
        // The file object ends with each pass of the loop, which closes the file and writes out
        // its data before the message is sent.
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
    }
    Parametri p = verso(server);
    p.testo = QStringLiteral("In allegato la ricevuta");
    // The list mixes two real files with one that does not exist and with the folder itself; both
    // of those fail the isFile check and are skipped.
    p.allegati = QStringList{pdf, dir.filePath(QStringLiteral("manca.pdf")), foto, dir.path()}.join(u'*');

    EXPECT_EQ(invia(p), QStringLiteral("True|0| "));

    const auto messaggi = server.messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    const MessaggioRicevuto& m = messaggi[0];
    EXPECT_EQ(m.tipo, QStringLiteral("multipart/mixed"));
    EXPECT_TRUE(m.difetti.isEmpty()) << m.difetti.join(u';').toStdString();
    std::vector<const fx::test::ParteRicevuta*> file;
    // The text body arrives as a part without a file name, so only the attachments are collected.
    for (const auto& parte : m.parti)
        if (!parte.nomeFile.isEmpty())
            file.push_back(&parte);
    ASSERT_EQ(file.size(), 2u);
    // The accented name travels in percent form and must be decoded back to the original.
    EXPECT_EQ(file[0]->nomeFile, QStringLiteral("ricevuta è.pdf"));
    // The content is no PDF, so this type can only come from the extension.
    EXPECT_EQ(file[0]->tipo, QStringLiteral("application/pdf"));
    EXPECT_EQ(file[0]->contenuto, binario);
    EXPECT_EQ(file[1]->nomeFile, QStringLiteral("foto.jpg"));
    EXPECT_EQ(file[1]->contenuto, QByteArray("JPEG"));
    EXPECT_EQ(m.parte(QStringLiteral("text/plain"))->testo, QStringLiteral("In allegato la ricevuta"));
}

TEST_F(PostaCdo, LineBreaksInHeaderValuesNeverStartANewHeader)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    Parametri p = verso(server);
    p.testo = QStringLiteral("Corpo");
    // Each CR and LF becomes a blank, which leaves 45 plain characters: short enough to go out
    // unencoded on a single line that still begins with Avviso.
    p.oggetto = QStringLiteral("Avviso\r\nBcc: spia@example.com\r\nX-Iniettato: 1");
    // The false header ends up inside the display name, because the address is read from the last
    // pair of angle brackets.
    p.da = QStringLiteral("Negozio\r\nBcc: spia@example.com <negozio@fixora.test>");

    EXPECT_EQ(invia(p), QStringLiteral("True|0| "));

    const auto messaggi = server.messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    const MessaggioRicevuto& m = messaggi[0];
    EXPECT_FALSE(m.ha(QStringLiteral("Bcc")));
    EXPECT_FALSE(m.ha(QStringLiteral("X-Iniettato")));
    // The address smuggled into the two fields must not reach the envelope either.
    EXPECT_EQ(m.destinatari, QStringList{QStringLiteral("cliente@example.com")});
    EXPECT_FALSE(m.intestazione(QStringLiteral("Subject")).contains(u'\n'));
    EXPECT_TRUE(m.intestazione(QStringLiteral("Subject")).startsWith(QLatin1String("Avviso")));
    EXPECT_EQ(m.mittente, QStringLiteral("negozio@fixora.test"));
}

TEST_F(PostaCdo, LoginWithTheRightPasswordSendsAndARefusedOneAnswersFalse)
{
    // This server accepts only the given user and password, and it does so over a plain
    // connection.
    ServerSmtpDiProva server({ServerSmtpDiProva::Modo::Plain, QStringLiteral("negozio"), QStringLiteral("Giusta")});
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    Parametri p = verso(server);
    p.testo = QStringLiteral("Con accesso");
    p.autenticazione = QStringLiteral("1");
    p.utente = QStringLiteral("negozio");
    p.password = QStringLiteral("Sbagliata");
    const QString rifiutata = invia(p);
    // The minus sign belongs to the number: 0x80040217 held in an int is -2147220969.
    EXPECT_TRUE(rifiutata.startsWith(QLatin1String("False|-"))) << rifiutata.toStdString();
    EXPECT_EQ(numeroDi(rifiutata), errori_posta::AccessoRifiutato);
    // Exactly two separators, although the description contains text that came from the server.
    EXPECT_EQ(rifiutata.count(u'|'), 2);
    EXPECT_FALSE(rifiutata.contains(QLatin1String("Sbagliata")));
    EXPECT_TRUE(server.messaggi().empty());

    p.password = QStringLiteral("Giusta");
    EXPECT_EQ(invia(p), QStringLiteral("True|0| "));
    // One message in total: the refused attempt before it left nothing on the server.
    EXPECT_EQ(server.messaggi().size(), 1u);

    // Without authentication the server that requires it refuses the sender.
    p.autenticazione = QStringLiteral("0");
    const QString senza = invia(p);
    // The refusal comes at the MAIL command, which inviaSmtp recognises by the beginning of
    // libcurl's error text.
    EXPECT_EQ(numeroDi(senza), errori_posta::MittenteRifiutato) << senza.toStdString();
    EXPECT_EQ(server.messaggi().size(), 1u);
}

TEST_F(PostaCdo, StartTlsIsUsedWhenOfferedAndTheCertificateIsVerified)
{
    ServerSmtpDiProva server({ServerSmtpDiProva::Modo::StartTls, QStringLiteral("negozio"), QStringLiteral("Segreta")});
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    Parametri p = verso(server);
    p.testo = QStringLiteral("Protetto");
    p.autenticazione = QStringLiteral("1");
    p.utente = QStringLiteral("negozio");
    p.password = QStringLiteral("Segreta");

    // The server allows AUTH only after STARTTLS: the message arriving proves the upgrade.
    EXPECT_EQ(invia(p, fidate()), QStringLiteral("True|0| "));
    ASSERT_EQ(server.messaggi().size(), 1u);

    OpzioniPosta altra;
    // An authority that did not sign the server's certificate, so the same message that has just
    // arrived must now fail.
    altra.certificatiCa = fx::test::CertificatiSmtp::get().altraAutorita;
    const QString rifiutata = invia(p, altra);
    EXPECT_EQ(numeroDi(rifiutata), errori_posta::ConnessioneNonRiuscita) << rifiutata.toStdString();
    // The member itself trusts only the system's authorities.
    const QString membro = u->SendCdoMail(p.stringa(*u)).toString();
    EXPECT_EQ(numeroDi(membro), errori_posta::ConnessioneNonRiuscita) << membro.toStdString();
    // The count is still one, so neither refused attempt delivered its message.
    EXPECT_EQ(server.messaggi().size(), 1u);
}

TEST_F(PostaCdo, ImplicitTlsWhenSslIsSet)
{
    ServerSmtpDiProva server({ServerSmtpDiProva::Modo::Tls, QStringLiteral("negozio"), QStringLiteral("Segreta")});
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    Parametri p = verso(server);
    p.testo = QStringLiteral("Su TLS");
    // The SSL field selects the smtps scheme, where TLS starts with the connection and not after a
    // command.
    p.ssl = QStringLiteral("True");
    p.autenticazione = QStringLiteral("1");
    p.utente = QStringLiteral("negozio");
    p.password = QStringLiteral("Segreta");

    EXPECT_EQ(invia(p, fidate()), QStringLiteral("True|0| "));
    ASSERT_EQ(server.messaggi().size(), 1u);
    EXPECT_EQ(server.messaggi()[0].parte(QStringLiteral("text/plain"))->testo, QStringLiteral("Su TLS"));

    OpzioniPosta altra;
    altra.certificatiCa = fx::test::CertificatiSmtp::get().altraAutorita;
    EXPECT_EQ(numeroDi(invia(p, altra)), errori_posta::ConnessioneNonRiuscita);
    // A host name the certificate does not name is refused too.
    p.server = QStringLiteral("127.0.0.2");
    EXPECT_EQ(numeroDi(invia(p, fidate())), errori_posta::ConnessioneNonRiuscita);
    // Only the first, trusted attempt has arrived.
    EXPECT_EQ(server.messaggi().size(), 1u);
}

TEST_F(PostaCdo, AParameterStringThatCannotBeReadFailsTheCall)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    Parametri buono = verso(server);
    buono.testo = QStringLiteral("Testo");
    // A complete string that would be sent; every case below spoils it in one place, so the error
    // can only come from that place.
    const QString completa = buono.stringa(*u);
    struct Caso {
        const char* nome;
        QString parametri;
        int numero;
    };
    // Replaces a single field by its index and joins the string again.
    const auto campo = [&](int i, const QString& valore) {
        QStringList c = completa.split(u'|');
        c[i] = valore;
        return c.join(u'|');
    };
    // Fourteen fields give the error for an index out of range, 9. The five characters of QUJDR
    // are no multiple of four, so the Base64 decoding raises its own error. The other cases put
    // text or nothing where a number or truth value belongs and give the type mismatch, 13.
    const std::vector<Caso> casi{
        {"quattordici campi", completa.section(u'|', 0, 13), 9},
        {"Base64 di lunghezza errata", campo(1, QStringLiteral("QUJDR")), -2147221504},
        {"porta non numerica", campo(8, QStringLiteral("venticinque")), 13},
        {"autenticazione vuota", campo(12, QString()), 13},
        {"modo non numerico", campo(13, QStringLiteral("rete")), 13},
        {"SSL non vero/falso", campo(11, QStringLiteral("forse")), 13},
    };
    for (const Caso& c : casi) {
        try {
            (void)u->SendCdoMail(c.parametri);
            // Reached only when the call returns instead of raising an error, which fails the
            // case.
            ADD_FAILURE() << c.nome << ": no error";
        } catch (const fx::ComError& e) {
            EXPECT_EQ(e.number(), c.numero) << c.nome;
        }
    }
    // Checked before the good string is sent, so that the count of one below stands for that
    // message alone.
    EXPECT_TRUE(server.messaggi().empty());
    // Fields beyond the fifteenth are ignored.
    EXPECT_EQ(u->SendCdoMail(completa + QStringLiteral("|altro|ancora")).toString(), QStringLiteral("True|0| "));
    EXPECT_EQ(server.messaggi().size(), 1u);
}

TEST_F(PostaCdo, SendStepFailuresAnswerFalseWithTheirNumber)
{
    ServerSmtpDiProva server;
    ASSERT_GT(server.porta(), 0) << server.errore().toStdString();
    // A port where nobody listens.
    QTcpServer libero;
    // The system picks a free port, which is noted and then closed again, so a connection to it is
    // refused.
    ASSERT_TRUE(libero.listen(QHostAddress::LocalHost));
    const QString portaChiusa = QString::number(libero.serverPort());
    libero.close();

    struct Caso {
        const char* nome;
        std::function<void(Parametri&)> cambia;
        int numero;
    };
    // Each case changes one field of a valid set. The recipient " , " holds nothing but a
    // separator and blanks, so it counts as no recipient at all.
    const std::vector<Caso> casi{
        {"nessun mittente", [](Parametri& p) { p.da.clear(); }, errori_posta::MittenteMancante},
        {"nessun destinatario", [](Parametri& p) { p.a = QStringLiteral(" , "); }, errori_posta::DestinatariMancanti},
        {"nessun server", [](Parametri& p) { p.server.clear(); }, errori_posta::ServerMancante},
        {"modo 3", [](Parametri& p) { p.modo = QStringLiteral("3"); }, errori_posta::ModoInvioNonValido},
        {"porta chiusa", [&](Parametri& p) { p.porta = portaChiusa; }, errori_posta::ConnessioneNonRiuscita},
    };
    for (const Caso& c : casi) {
        // A new set for every case, so that a change does not carry over into the next one.
        Parametri p = verso(server);
        p.testo = QStringLiteral("Testo");
        c.cambia(p);
        const QString r = invia(p);
        EXPECT_TRUE(r.startsWith(QLatin1String("False|"))) << c.nome << " " << r.toStdString();
        EXPECT_EQ(numeroDi(r), c.numero) << c.nome << " " << r.toStdString();
        // The description in the third field must hold some text, since it is what explains the
        // failure to the caller.
        EXPECT_FALSE(r.section(u'|', 2).trimmed().isEmpty()) << c.nome;
    }
    EXPECT_TRUE(server.messaggi().empty());
}

TEST_F(PostaCdo, AServerThatNeverAnswersTimesOut)
{
    // Listening but never accepting: the system completes the connection, no greeting comes.
    QTcpServer muto;
    ASSERT_TRUE(muto.listen(QHostAddress::LocalHost));
    Parametri p;
    p.porta = QString::number(muto.serverPort());
    p.testo = QStringLiteral("Testo");
    OpzioniPosta o;
    // One and a half seconds in place of the default 30 keep the test short. The limit also covers
    // the wait for the greeting, so it ends the attempt although the connection itself was made.
    o.timeoutConnessioneMs = 1500;
    const QString r = invia(p, o);
    // A timeout shares its number with a refused connection.
    EXPECT_EQ(numeroDi(r), errori_posta::ConnessioneNonRiuscita) << r.toStdString();
}

TEST_F(PostaCdo, PickupModeWritesTheMessageAsAnEmlFile)
{
    Parametri p;
    p.modo = QStringLiteral("1");
    p.testo = QStringLiteral("Nella cartella");
    p.oggetto = QStringLiteral("Però");
    p.ccn = QStringLiteral("nascosto@example.com");
    // No folder configured: the send step fails.
    EXPECT_EQ(numeroDi(invia(p)), errori_posta::CartellaPrelievo);

    // The member takes the folder from this workstation's settings store.
    QTemporaryDir config;
    // The settings store follows this variable, so the test writes into a temporary folder and
    // leaves the user's own settings alone.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The folder does not exist yet; sending has to create it.
    const QString cartella = dir.filePath(QStringLiteral("Prelievo"));
    {
        // The block ends this store's life before SendCdoMail opens its own and reads the key
        // back.
        fx::os::SettingsStore store;
        ASSERT_TRUE(store.setValue(ChiaveCartellaPrelievo, cartella));
    }
    EXPECT_EQ(u->SendCdoMail(p.stringa(*u)).toString(), QStringLiteral("True|0| "));
    // The variable belongs to the whole process, so it is removed as soon as the call is done.
    qunsetenv("XDG_CONFIG_HOME");

    const QStringList file = QDir(cartella).entryList(QDir::Files);
    // A single file: the earlier attempt without a folder wrote nothing here.
    ASSERT_EQ(file.size(), 1);
    EXPECT_TRUE(file[0].endsWith(QLatin1String(".eml")));
    QFile f(QDir(cartella).filePath(file[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dati = f.readAll();
    // The envelope lines must come first, with the blind copy as a receiver like the others.
    EXPECT_TRUE(dati.startsWith("x-sender: negozio@fixora.test\r\nx-receiver: cliente@example.com\r\n"
                                "x-receiver: nascosto@example.com\r\n"));
    // The name of the letter needs two bytes, so the subject has five in all and fits into a
    // single encoded word.
    EXPECT_TRUE(dati.contains("\r\nSubject: =?UTF-8?B?" + QStringLiteral("Però").toUtf8().toBase64() + "?=\r\n"));
    EXPECT_TRUE(dati.contains("\r\nTo: cliente@example.com\r\n"));
    EXPECT_FALSE(dati.contains("\r\nBcc:"));
    // The 14 bytes give 20 Base64 characters, so the text stands unbroken on one line and can be
    // searched for as a whole.
    EXPECT_TRUE(dati.contains(QStringLiteral("Nella cartella").toUtf8().toBase64()));
}

} // namespace
