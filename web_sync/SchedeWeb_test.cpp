// The job cards entered on the web site: the answer's forms, each card and customer
// written once, and the answers that change nothing.
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/OsservatoreDiProva.h"
#include "web_sync/SchedeWeb.h"
#include "web_sync/ValoriJson.h"

#include <QDate>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace fx;
using namespace fx::websync;
using nlohmann::json;

namespace {

TEST(SchedaWeb, MissingKeysAndNullsReadAsNothingAndBadDatesAs2000)
{
    // DataInserimento is absent here while DataAcquisto holds a text that is no date; both end as
    // 2000-01-01, so a bad or missing date does not make the card unreadable.
    const SchedaWeb vuota = leggiSchedaWeb(json::parse(R"({"Modello": null, "DataAcquisto": "ieri"})"));
    EXPECT_EQ(vuota.codMarca, 0);
    EXPECT_EQ(vuota.modello, QString());
    EXPECT_FALSE(vuota.garanzia);
    EXPECT_EQ(vuota.dataAcquisto, QDate(2000, 1, 1));
    EXPECT_EQ(vuota.dataInserimento, QDate(2000, 1, 1));

    // Several values come in another kind than their field: the text "2" becomes a number, and the
    // phone number 3331234567 becomes its plain digits, with no exponent or separators. Dates are
    // accepted in two forms, year first and day first, so 03/05/2024 is 3 May and not 5 March.
    const SchedaWeb s = leggiSchedaWeb(json::parse(R"({"CodMarca": 4, "CodApparecchio": "2", "CodCommittente": 7,
        "Modello": "P30", "Seriale": "SN1", "Garanzia": true, "DataAcquisto": "2024-02-29",
        "DataInserimento": "03/05/2024", "TelefonoClienteFinale": 3331234567})"));
    EXPECT_EQ(s.codMarca, 4);
    EXPECT_EQ(s.codApparecchio, 2);
    EXPECT_EQ(s.codCommittente, 7);
    EXPECT_EQ(s.modello, QStringLiteral("P30"));
    EXPECT_TRUE(s.garanzia);
    EXPECT_EQ(s.dataAcquisto, QDate(2024, 2, 29));
    EXPECT_EQ(s.dataInserimento, QDate(2024, 5, 3));
    EXPECT_EQ(s.telefonoCliente, QStringLiteral("3331234567"));
}

TEST(SchedaWeb, AWholeNumberSentAsAHugeFloatIsHeldAtTheRangesEndNeverWrapped)
{
    // Converting a double outside the range of long long is undefined in C++, so the reader has to
    // hold the value at the range's end before it converts. A fraction is rounded with halves
    // going up, 2.5 to 3, where a plain cast would give 2.
    const SchedaWeb s = leggiSchedaWeb(json::parse(R"({"CodMarca": 1e300, "CodApparecchio": -1e30, "CodCommittente": 2.5})"));
    EXPECT_EQ(s.codMarca, std::numeric_limits<long long>::max());
    EXPECT_EQ(s.codApparecchio, std::numeric_limits<long long>::min());
    EXPECT_EQ(s.codCommittente, 3);
}

TEST(SchedaWeb, TheAccountCodeCannotAddItemsToTheRequest)
{
    EXPECT_EQ(indirizzoSchedeInserite(QStringLiteral("http://sito"), QStringLiteral("AB12")),
        QStringLiteral("http://sito/getSchedeInserite.php?lic=AB12"));
    // An unescaped & would end lic and start a second parameter i, the name the request counter
    // uses. Escaped, & is %26, = is %3D and the space is %20, so the whole text stays the value of
    // lic.
    EXPECT_EQ(indirizzoSchedeInserite(QStringLiteral("http://sito"), QStringLiteral("A&i=9 x")),
        QStringLiteral("http://sito/getSchedeInserite.php?lic=A%26i%3D9%20x"));
}

// Runs the real download against a local HTTP server and a test database, so a test sees the
// request sent, the lines reported and the rows written. The tests of this fixture are repeated
// for each database engine listed at the end.
class SchedeInserite : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the statements below need the database and its
        // tables.
        SchemaTest::SetUp();
        // State 3 is what the new cards must carry in ID_StatoRip, and NEG42 is what the request
        // must carry in lic; both are checked in the first download test.
        database().exec(QStringLiteral("Update TImpostazioni Set ID_StatoRipPredefinito = 3"));
        database().exec(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values ('CodiceAccountWeb', 'NEG42')"));
    }
    // Prepares the site's answer and then downloads it, returning whether the answer was read. The
    // observer is emptied first, so its lines belong to this call alone, while the database and
    // the SitoWeb object last for the whole test: a second call meets the cards of the first.
    bool scarica(const QByteArray& risposta, int stato = 200)
    {
        sito.rispondi("/getSchedeInserite.php", {stato, risposta});
        o = {};
        return ScaricaSchedeInserite(db(), web, sito.indirizzo(), o);
    }
    long long schede() { return database().rows(QStringLiteral("Select Count(*) From TApparecchi"))[0][0].toInt(); }
    long long clienti() { return database().rows(QStringLiteral("Select Count(*) From TClienti"))[0][0].toInt(); }

    fx::test::ServerHttpDiProva sito;
    // One object serves all the calls of a test, which is what lets the counter i go from 1 in the
    // first request to 2 in the second.
    SitoWeb web;
    websync::test::OsservatoreDiProva o;
};

// The leading true is a flag and not a card, so the answer holds three cards. The first and third
// share serial and entry date and count as the same card, although brand and model differ; two are
// therefore written. The second has no phone, the case of a card without a customer.
const QByteArray DueSchede = R"([true,
  {"CodMarca": 4, "CodApparecchio": 2, "CodCommittente": 7, "Modello": "Galaxy A5", "Seriale": "SN'01",
   "Difetto": "Non si accende", "Accessori": "Cover", "Annotazioni": "Urgente", "NomeClienteFinale": "Mario Rossi",
   "TelefonoClienteFinale": "3331112222", "Garanzia": true, "DataAcquisto": "2024-01-10", "DataInserimento": "2024-05-03"},
  {"CodMarca": 1, "Modello": "X", "Seriale": "SN02", "DataInserimento": "2024-05-03"},
  {"CodMarca": 9, "Modello": "Altro", "Seriale": "SN'01", "DataInserimento": "2024-05-03"}])";

TEST_P(SchedeInserite, EachCardOfTheSiteBecomesOneJobCardOnce)
{
    // A card already numbered 41 makes the new ones 42 and 43, which shows that the numbers
    // continue from the table and not from the answer.
    database().exec(QStringLiteral("Insert Into TApparecchi (NumeroScheda, NomeOperatore) Values (41, 'Anna')"));
    ASSERT_TRUE(scarica(DueSchede));
    // The first figure counts the cards in the answer, including the repeated one; the second
    // counts the rows written.
    EXPECT_EQ(o.righe,
        QStringList({QStringLiteral("Inizio download schede inserite da Fixora Web"),
            QStringLiteral("Schede scaricate: 3 - Inserite: 2")}));
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 3 - Inserite: 2"));
    const auto req = sito.richieste("/getSchedeInserite.php");
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].parametro("lic"), "NEG42");
    EXPECT_EQ(req[0].parametro("i"), "1");

    // Cards taken from the site have '_' as their operator, which keeps Anna's card out of the
    // result. With = the underscore is an ordinary character, not the wildcard it would be with
    // Like. The order by number makes r[0] the first card of the answer.
    const auto r = database().rows(QStringLiteral(
        "Select NumeroScheda, NomeOperatore, Gruppo, ID_StatoRip, Cod_Marca, Cod_TipoApparecchio, Cod_Committente, Modello, "
        "SerialNumber, DifettoSegnalato, AccessoriConsegnati, NoteInterne, isInGaranzia, DataIngresso, DataDocAcquisto, "
        "TipoDocAcquisto, DataRiconsegna, ID_Cliente, CostoSubito From TApparecchi Where NomeOperatore = '_' Order By "
        "NumeroScheda"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toInt(), 42);
    EXPECT_EQ(r[1][0].toInt(), 43);
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("ZZ"));
    EXPECT_EQ(r[0][3].toInt(), 3);
    EXPECT_EQ(r[0][4].toInt(), 4);
    EXPECT_EQ(r[0][5].toInt(), 2);
    EXPECT_EQ(r[0][6].toInt(), 7);
    EXPECT_EQ(r[0][7].toString(), QStringLiteral("Galaxy A5"));
    // The apostrophe is stored as a backquote. The search for an existing card has to compare the
    // serial in that stored form, otherwise SN'01 would not be found and the third card would be
    // written as new.
    EXPECT_EQ(r[0][8].toString(), QStringLiteral("SN`01"));
    EXPECT_EQ(r[0][9].toString(), QStringLiteral("Non si accende"));
    EXPECT_EQ(r[0][10].toString(), QStringLiteral("Cover"));
    EXPECT_EQ(r[0][11].toString(), QStringLiteral("Urgente"));
    EXPECT_TRUE(r[0][12].toBool());
    EXPECT_EQ(r[0][13].toDateTime().date(), QDate(2024, 5, 3));
    EXPECT_EQ(r[0][14].toDateTime().date(), QDate(2024, 1, 10));
    EXPECT_EQ(r[0][15].toString(), QStringLiteral("S"));
    // The return date stays null, since the card has only just come in; a default date here would
    // make it look handed back.
    EXPECT_TRUE(r[0][16].isNull());
    EXPECT_EQ(r[0][18].toDouble(), 0.0);
    EXPECT_EQ(r[1][17].toInt(), 0); // no phone, no customer
    EXPECT_FALSE(r[1][12].toBool());
    EXPECT_EQ(r[1][14].toDateTime().date(), QDate(2000, 1, 1));

    const auto c = database().rows(QStringLiteral("Select ID, NomeCognome, NumeroTelefono From TClienti"));
    // One customer for two cards: the second card has no phone to find or add one by, and the
    // third is not written at all.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(r[0][17].toInt(), c[0][0].toInt());
    EXPECT_EQ(c[0][1].toString(), QStringLiteral("Mario Rossi"));
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TApparecchi Where NomeOperatore = '___'"))[0][0].toInt(), 0);

    // The same answer again: the cards are found, nothing is added.
    ASSERT_TRUE(scarica(DueSchede));
    // The cards are still counted as downloaded, but all three are found. The total of 3 below is
    // Anna's card plus the two written by the first call.
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 3 - Inserite: 0"));
    EXPECT_EQ(schede(), 3);
    EXPECT_EQ(clienti(), 1);
    EXPECT_EQ(sito.richieste("/getSchedeInserite.php").back().parametro("i"), "2");
}

TEST_P(SchedeInserite, CustomersAreFoundByEitherPhoneOrAddedUnderTheirNumber)
{
    // The number that card A will send is in TelFisso, while NumeroTelefono holds another, so the
    // customer is found only if both columns are searched.
    const long long fisso = db().insertGetId(
        QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono, TelFisso) Values ('Bianchi', '333', '0612345')"));
    // A must reach the existing customer in spite of its different name. B has an unknown number
    // and no name, so it adds a customer. C repeats B's number and must find the customer that B
    // added a moment earlier in the same download.
    ASSERT_TRUE(scarica(R"([true,
      {"Seriale": "A", "TelefonoClienteFinale": "0612345", "NomeClienteFinale": "Altro nome", "DataInserimento": "2024-06-01"},
      {"Seriale": "B", "TelefonoClienteFinale": "3470000000", "DataInserimento": "2024-06-01"},
      {"Seriale": "C", "TelefonoClienteFinale": "3470000000", "NomeClienteFinale": "Verdi", "DataInserimento": "2024-06-01"}])"));
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 3 - Inserite: 3"));
    const auto r = database().rows(QStringLiteral("Select SerialNumber, ID_Cliente From TApparecchi Order By SerialNumber"));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][1].toInt(), fisso);
    const auto nuovo
        = database().rows(QStringLiteral("Select ID, NomeCognome From TClienti Where NumeroTelefono = '3470000000'"));
    ASSERT_EQ(nuovo.size(), 1u);
    // With no name sent, the number stands in for it. C's name "Verdi" does not replace it later:
    // a customer that is found keeps the name it has.
    EXPECT_EQ(nuovo[0][1].toString(), QStringLiteral("3470000000"));
    EXPECT_EQ(r[1][1].toInt(), nuovo[0][0].toInt());
    EXPECT_EQ(r[2][1].toInt(), nuovo[0][0].toInt());
    // Bianchi and the one added for B; a third would mean that A or C had not been matched.
    EXPECT_EQ(clienti(), 2);
}

TEST_P(SchedeInserite, CardsWithoutASerialOnOneDayAreToldApartByPrincipalModelAndPhone)
{
    // With no serial, the first five cards differ from one another in principal, model or phone,
    // and a missing phone counts as different from "1" or "2". The sixth repeats the first and the
    // seventh repeats the fifth, so five of seven are written.
    const QByteArray risposta = R"([true,
      {"CodCommittente": 1, "Modello": "A", "TelefonoClienteFinale": "1", "DataInserimento": "2024-06-01"},
      {"CodCommittente": 2, "Modello": "A", "TelefonoClienteFinale": "1", "DataInserimento": "2024-06-01"},
      {"CodCommittente": 1, "Modello": "B", "TelefonoClienteFinale": "1", "DataInserimento": "2024-06-01"},
      {"CodCommittente": 1, "Modello": "A", "TelefonoClienteFinale": "2", "DataInserimento": "2024-06-01"},
      {"CodCommittente": 1, "Modello": "A", "DataInserimento": "2024-06-01"},
      {"CodCommittente": 1, "Modello": "A", "TelefonoClienteFinale": "1", "DataInserimento": "2024-06-01"},
      {"CodCommittente": 1, "Modello": "A", "DataInserimento": "2024-06-01"}])";
    ASSERT_TRUE(scarica(risposta));
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 7 - Inserite: 5"));
    // The second download compares against stored rows only, so it also proves that the phone, or
    // its absence, can be recovered from what was written.
    ASSERT_TRUE(scarica(risposta));
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 7 - Inserite: 0"));
    EXPECT_EQ(schede(), 5);
}

TEST_P(SchedeInserite, AnswersThatCannotBeReadOrHoldNoCardsChangeNothing)
{
    struct Caso {
        QByteArray risposta;
        int stato;
        bool letta;
        QStringList righe;
        QString etichetta;
    };
    const QString inizio = QStringLiteral("Inizio download schede inserite da Fixora Web");
    const QString errore = QStringLiteral("Errore sul download schede committenti da Fixora Web");
    const QString etichettaErrore = QStringLiteral("Errore sul download schede committenti.");
    // The first element decides whether cards follow: [false] is a valid answer with nothing to
    // take and returns true, while an empty array lacks even that flag and returns false with no
    // label. Status 500 carries a body full of valid cards to show that the status alone stops the
    // reading.
    const Caso casi[] = {
        {"<html>Errore interno</html>", 200, false, {inizio, errore}, etichettaErrore},
        {"", 200, false, {inizio, errore}, etichettaErrore},
        {DueSchede, 500, false, {inizio, QStringLiteral("Errore di comunicazione con il sito: Errore del server 500"), errore},
            etichettaErrore},
        {"[false]", 200, true, {inizio, QStringLiteral("Schede scaricate: 0")},
            QStringLiteral("Non ci sono schede da scaricare.")},
        {"  [ ]", 200, false, {inizio, QStringLiteral("La risposta del sito non contiene dati.")}, QString()},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(scarica(c.risposta, c.stato), c.letta) << c.risposta.constData();
        EXPECT_EQ(o.righe, c.righe) << c.risposta.constData();
        EXPECT_EQ(o.download, c.etichetta) << c.risposta.constData();
    }
    // A JSON text the reader refuses: its own words follow.
    EXPECT_FALSE(scarica(R"([true, {"Seriale": "A",)"));
    // The third line holds the JSON library's own message, so only its words "parse error" are
    // checked. The first card was cut off after a complete field, yet nothing of it may be taken.
    ASSERT_EQ(o.righe.size(), 3);
    EXPECT_EQ(o.righe[1], QStringLiteral("Errore sui dati scaricatri"));
    EXPECT_TRUE(o.righe[2].contains(QStringLiteral("parse error"))) << o.righe[2].toStdString();
    // Nothing is deleted between the cases, so these two counts cover all the answers above at
    // once.
    EXPECT_EQ(schede(), 0);
    EXPECT_EQ(clienti(), 0);
}

// A value nested far deeper than any card needs, as a hostile or broken site could send it.
QByteArray annidato(const char* apri, const char* chiudi, int livelli = 200000)
{
    // The brackets balance, so the result is valid JSON and the refusal has to come from the
    // reading of the field, not from the parser. At 200000 levels of one character each way it is
    // 400000 bytes, well below the 16 MB limit on an answer.
    return QByteArray(apri).repeated(livelli) + QByteArray(chiudi).repeated(livelli);
}

TEST_P(SchedeInserite, AFieldThatIsNoScalarSkipsItsCardAndIsReported)
{
    // One good card comes first, followed by a deeply nested list, an object in a text field and a
    // bare number. The log counts cards from 1 after the flag, so the number 7 is card 4.
    const QByteArray risposta = R"([true, {"Seriale": "BUONA", "DataInserimento": "2024-05-03"}, {"Seriale": )"
        + annidato("[", "]") + R"(, "DataInserimento": "2024-05-03"}, {"Modello": {"a": 1}}, 7])";
    ASSERT_TRUE(scarica(risposta));
    EXPECT_EQ(schede(), 1);
    EXPECT_EQ(database().rows(QStringLiteral("Select SerialNumber From TApparecchi"))[0][0].toString(), QStringLiteral("BUONA"));
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Scheda 2 del sito scartata: il campo Seriale non è un valore semplice")))
        << o.righe.join(u'|').toStdString();
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Scheda 3 del sito scartata: il campo Modello non è un valore semplice")));
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Scheda 4 del sito scartata: il record non è un oggetto")));
    // Cards set aside still count as downloaded: four in the answer, one written.
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 4 - Inserite: 1"));
    // The reader of one card refuses the same at its own level.
    EXPECT_THROW(leggiSchedaWeb(json::parse(R"({"Difetto": ["a"]})")), CampoNonValido);
}

// A card with a value its column cannot hold is set aside, named in the log, and the cards
// after it are taken; nothing of it is written, neither the card nor its new customer.
TEST_P(SchedeInserite, ACardWithAValueItsColumnRefusesIsSetAsideAndTheOthersAreTaken)
{
    struct Caso {
        const char* nome;
        const char* campi; // the refused card's own fields
        QString nota;
    };
    // A card that was read but could not be stored is named by serial, model and entry date, the
    // date written day first. The NUL case below fails earlier, while the card is being read, so
    // its line has only the position and the field.
    const QString dove = QStringLiteral("Scheda 2 del sito (seriale RIF, modello Rifiutato, inserita il 03/05/2024) scartata: ");
    const Caso casi[] = {
        {"brand past 32 bits", R"("CodMarca": 3000000000)",
            dove
                + QStringLiteral(
                    "il numero ricevuto (3.000.000.000) è fuori dai limiti del campo Cod_Marca (tabella TApparecchi)")},
        {"brand one past its column", R"("CodMarca": 2147483648)",
            dove
                + QStringLiteral(
                    "il numero ricevuto (2.147.483.648) è fuori dai limiti del campo Cod_Marca (tabella TApparecchi)")},
        {"device type as a text past 32 bits", R"("CodApparecchio": "99999999999")",
            dove
                + QStringLiteral("il numero ricevuto (99.999.999.999) è fuori dai limiti del campo Cod_TipoApparecchio (tabella "
                                 "TApparecchi)")},
        {"principal below 32 bits", R"("CodCommittente": -2147483649)",
            dove
                + QStringLiteral("il numero ricevuto (-2.147.483.649) è fuori dai limiti del campo Cod_Committente (tabella "
                                 "TApparecchi)")},
        {"a NUL in the notes", "\"Annotazioni\": \"a\\u0000b\"",
            QStringLiteral("Scheda 2 del sito scartata: il campo Annotazioni contiene il carattere nullo (codice 0), che il "
                           "database non può conservare")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Every case sends PRIMA and DOPO with the same date. Rows left from the case before would
        // be found as already there, and the count of two written cards would fail.
        database().exec(QStringLiteral("Delete From TApparecchi"));
        database().exec(QStringLiteral("Delete From TClienti"));
        // The first card at its columns' edges: taken whole.
        const QByteArray risposta = QByteArrayLiteral(R"([true,
          {"Seriale": "PRIMA", "CodMarca": 2147483647, "CodApparecchio": "2147483647", "CodCommittente": -2147483648,
           "DataInserimento": "2024-05-03"},
          {"Seriale": "RIF", "Modello": "Rifiutato", "TelefonoClienteFinale": "3339990000", "DataInserimento": "2024-05-03", )")
            + c.campi + QByteArrayLiteral(R"(},
          {"Seriale": "DOPO", "DataInserimento": "2024-05-03"}])");
        ASSERT_TRUE(scarica(risposta)) << o.righe.join(u'|').toStdString();
        EXPECT_TRUE(o.righe.contains(c.nota)) << o.righe.join(u'|').toStdString();
        EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 3 - Inserite: 2"));
        QStringList seriali;
        for (const auto& r : database().rows(QStringLiteral("Select SerialNumber From TApparecchi Order By NumeroScheda")))
            seriali << r[0].toString();
        // DOPO comes after the refused card in the answer, so its presence shows that the download
        // went on.
        EXPECT_EQ(seriali, QStringList({QStringLiteral("PRIMA"), QStringLiteral("DOPO")}));
        // The refused card has a phone that no customer has, so storing it means adding a customer
        // too. Zero here shows that the customer does not outlive a card that fails; the other two
        // cards send no phone.
        EXPECT_EQ(clienti(), 0);
        const auto bordi = database().rows(QStringLiteral(
            "Select Cod_Marca, Cod_TipoApparecchio, Cod_Committente From TApparecchi Where SerialNumber = 'PRIMA'"));
        ASSERT_EQ(bordi.size(), 1u);
        EXPECT_EQ(bordi[0][0].toInt(), 2147483647);
        EXPECT_EQ(bordi[0][1].toInt(), 2147483647);
        EXPECT_EQ(bordi[0][2].toInt(), -2147483648LL);
    }
}

TEST_P(SchedeInserite, AnAnswerOverItsLimitIsNotRead)
{
    // Three bytes repeated 9 x 1048576 times, plus six for the rest, make about 27 MB against a
    // limit of 16. The text is valid JSON, so size is the only reason to refuse it.
    EXPECT_FALSE(scarica("[true" + QByteArray(", 1").repeated(9 << 20) + "]"));
    // value(1) gives an empty text when there is no second line, so a missing message fails the
    // check instead of reading outside the list.
    EXPECT_TRUE(o.righe.value(1).startsWith(
        QStringLiteral("Errore di comunicazione con il sito: La risposta del server supera il limite di 16 MB")))
        << o.righe.join(u'|').toStdString();
    EXPECT_EQ(schede(), 0);
}

TEST_P(SchedeInserite, TextsLongerThanTheirColumnAreCut)
{
    const QByteArray lungo(80, 'M');
    ASSERT_TRUE(
        scarica("[true, {\"Modello\": \"" + lungo + "\", \"Seriale\": \"" + lungo + "\", \"DataInserimento\": \"2024-06-01\"}]"));
    const auto r = database().rows(QStringLiteral("Select Modello, SerialNumber From TApparecchi"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), QString(50, u'M'));
    // The same long serial comes back with another model. It must be found, which requires the
    // search to use the serial as it was stored; comparing the full 80 characters with a shortened
    // one would add the card again.
    ASSERT_TRUE(scarica("[true, {\"Modello\": \"x\", \"Seriale\": \"" + lungo + "\", \"DataInserimento\": \"2024-06-01\"}]"));
    EXPECT_EQ(o.download, QStringLiteral("Schede scaricate: 1 - Inserite: 0"));
}

// The TEST_P cases run only through this line, once per engine; the plain TEST cases above need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(
    Engines, SchedeInserite, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
