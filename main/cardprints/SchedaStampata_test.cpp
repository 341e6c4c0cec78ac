/*
 * Checks the helpers that feed the printed cards: the rows to print, the print queue, the shop's
 * settings, quality-control text, lookups, logo path, barcode type and number formats. The TEST_P
 * cases write rows through the fixture's database, call a helper with the same connection and
 * compare its answer, once on each database engine. The two plain TEST cases at the end need no
 * database, since their helpers work on values alone. Many cases are tables run in a loop, so a
 * new rule usually means a new table row.
 */
#include "main/cardprints/SchedaStampata.h"
#include "main/cardprints/StampeDiProva.h"

#include "platform/db/Connection.h"

#include <QFile>

using namespace fx;
using namespace fx::joblist;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the
// instantiation further down binds to the engines.
class SchedaStampataTest : public test::StampeDiProva { };

TEST_P(SchedaStampataTest, EachCopyIsTheCardReadByItsId)
{
    // Two cards, so that reading by id has a wrong one to pick: the queue is filled for the second
    // while the rows are asked for the first.
    const long long id = schedaCompleta();
    const long long altra = schedaCompleta();
    // Another workstation's queue rows change nothing of what prints.
    scriviCodaStampa(db(), altra, 2);
    // The query is only prepared here; columns and rows are read after open().
    auto righe = copieScheda(db(), id, 2);
    righe->open();
    const QStringList colonne = righe->columns();
    // These asserts stop the test before a missing column could leave an index of -1 for value().
    // Names are compared without case, so the spelling an engine returns doesn't matter.
    ASSERT_TRUE(colonne.contains(QStringLiteral("App_Marca"), Qt::CaseInsensitive));
    ASSERT_TRUE(colonne.contains(QStringLiteral("App_Tipo"), Qt::CaseInsensitive));
    const int colId = int(colonne.indexOf(QRegularExpression(QStringLiteral("^id$"), QRegularExpression::CaseInsensitiveOption)));
    const int colMarca
        = int(colonne.indexOf(QRegularExpression(QStringLiteral("^app_marca$"), QRegularExpression::CaseInsensitiveOption)));
    ASSERT_GE(colId, 0);
    EXPECT_EQ(righe->rowCount(), 2);
    int n = 0;
    // Counts by walking to the end, apart from rowCount(), so the cursor and the reported count
    // must both give 2.
    for (; !righe->eof(); righe->moveNext(), ++n) {
        EXPECT_EQ(righe->value(colId).toInt(), id);
        EXPECT_EQ(righe->value(colMarca).toString(), "Nokia");
    }
    EXPECT_EQ(n, 2);

    // An id with no card gives an open but empty result rather than an error, however many copies
    // are asked for.
    auto nessuna = copieScheda(db(), 999999, 2);
    nessuna->open();
    EXPECT_TRUE(nessuna->eof());
    EXPECT_EQ(nessuna->rowCount(), 0);
    EXPECT_TRUE(schedaEsiste(db(), id));
    EXPECT_FALSE(schedaEsiste(db(), 999999));
}

TEST_P(SchedaStampataTest, QueueHoldsOneRowPerCopyOfTheLastPrint)
{
    // Each call replaces the whole queue. Card 5 leaves two rows, then card 9 with one copy leaves
    // a single row, not three; card 12 with two copies then leaves two rows, both its own.
    scriviCodaStampa(db(), 5, 2);
    scriviCodaStampa(db(), 9, 1);
    auto righe = database().rows("Select IDScheda From TStampaScheda");
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0][0].toInt(), 9);
    scriviCodaStampa(db(), 12, 2);
    righe = database().rows("Select IDScheda From TStampaScheda");
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][0].toInt(), 12);
    EXPECT_EQ(righe[1][0].toInt(), 12);
}

TEST_P(SchedaStampataTest, SettingsRowIsReadAsTheCardsUseIt)
{
    // NascondiFirmaRitiro is left out of the update, so its false below comes from the row as the
    // fixture made it. The logo must come back Null, because fileLogo treats Null differently from
    // a name.
    database().exec("Update TImpostazioni Set FileLogo = Null, NascondiAcconto = True, InfoSchedaManut = 'Condizioni', "
                    "IndirizzoTelScheda = 'Via Po 2'");
    const ImpostazioniStampa imp = leggiImpostazioniStampa(db());
    EXPECT_TRUE(imp.fileLogo.isNull());
    EXPECT_TRUE(imp.nascondiAcconto);
    EXPECT_FALSE(imp.nascondiFirmaRitiro);
    EXPECT_EQ(imp.infoSchedaManut, "Condizioni");
    EXPECT_EQ(imp.indirizzoTelScheda, "Via Po 2");
}

TEST_P(SchedaStampataTest, QualityControlResultsComeTwoToALine)
{
    database().exec("Insert Into TTestCQ (ID, Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (101, 7, 'Audio', True)");
    database().exec("Insert Into TTestCQ (ID, Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (102, 7, 'Display', True)");
    database().exec("Insert Into TTestCQ (ID, Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (103, 7, 'Wifi', True)");
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, 101, True)");
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, 102, False)");
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, 103, True)");
    // Every result ends in a tab, and every second one also in a line break: Audio and Display
    // fill the first line, Wifi starts the next and, being alone there, gets no break after it. A
    // passed test reads OK, a failed one ##.
    EXPECT_EQ(testoRisultatiCQ(db(), Value(42)), "Audio = OK\tDisplay = ##\t\r\nWifi = OK\t");
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, 101, Null)");
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, 102, True)");
    // A Null result adds nothing but still counts for the pairing (the rows come in the
    // engine's order: only the counts are sure).
    const QString cinque = testoRisultatiCQ(db(), Value(42));
    // Five rows are now stored and one is Null, so four results print, each with its " = " and its
    // tab; the breaks fall after the second and fourth rows, which makes two.
    EXPECT_EQ(cinque.count(QStringLiteral(" = ")), 4) << cinque.toStdString();
    EXPECT_EQ(cinque.count(u'\t'), 4);
    EXPECT_EQ(cinque.count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(testoRisultatiCQ(db(), Value(43)), "");
    EXPECT_EQ(testoRisultatiCQ(db(), Value::null()), "");
}

TEST_P(SchedaStampataTest, ConditionsBoxChoosesResultsConditionsOrCategoryNotes)
{
    database().exec("Insert Into TTestCQ (ID, Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (101, 7, 'Audio', True)");
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, 101, True)");
    // Codes 7 and 8 are cleared first so that the lookup can meet only the two rows inserted here.
    database().exec("Delete From TTipiApparecchi Where Codice In (7, 8)");
    database().exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio, Annotazioni) Values (7, 'Tablet', '')");
    database().exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio, Annotazioni) Values (8, 'Drone', 'Note drone')");
    ImpostazioniStampa imp;
    imp.infoSchedaManut = QStringLiteral("Condizioni di servizio");
    // The order of choice: a category with notes of its own prints them, so type 8 gives "Note
    // drone" even for card 42 with both flags on. Otherwise the results print when the setting and
    // the card's flag are both on; with either off, the general conditions do. A Null or unknown
    // category, such as 99, counts as one without notes.
    const struct {
        bool impostazione;
        bool attivaCQ;
        int numero;
        Value tipo;
        const char* atteso;
    } casi[] = {
        {false, true, 42, Value(7), "Condizioni di servizio"},
        {true, false, 42, Value(7), "Condizioni di servizio"},
        {true, true, 42, Value(7), "Audio = OK\t"},
        {true, true, 43, Value(7), ""}, // no results: empty, not the conditions
        {true, true, 42, Value(8), "Note drone"},
        {false, false, 42, Value(8), "Note drone"},
        {false, false, 42, Value::null(), "Condizioni di servizio"},
        {false, false, 42, Value(99), "Condizioni di servizio"},
    };
    for (const auto& c : casi) {
        // Only this flag changes between cases; the conditions text set above stays the same for
        // all of them.
        imp.utilizzaNotePerStampaCQ = c.impostazione;
        EXPECT_EQ(testoCondizioni(db(), imp, Value(c.attivaCQ), Value(c.numero), c.tipo), QString::fromUtf8(c.atteso))
            << c.impostazione << c.attivaCQ << c.numero;
    }
}

TEST_P(SchedaStampataTest, PrincipalAndCustomerLookups)
{
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (3, 'Ditta Bianchi')");
    ImpostazioniStampa imp;
    // Principal 3 exists, yet no name comes back: the setting is off by default and withholds it
    // until it is switched on below.
    EXPECT_EQ(nomeCommittente(db(), imp, Value(3)), "");
    imp.stampaNomeCommittente = true;
    EXPECT_EQ(nomeCommittente(db(), imp, Value(3)), "Ditta Bianchi");
    EXPECT_EQ(nomeCommittente(db(), imp, Value(0)), "");
    EXPECT_EQ(nomeCommittente(db(), imp, Value::null()), "");
    EXPECT_EQ(nomeCommittente(db(), imp, Value(4)), "");

    const long long id = schedaCompleta();
    // schedaCompleta returns the card's id only, so the customer's id is read back from the card.
    const long long cliente
        = database().rows(QStringLiteral("Select ID_Cliente From TApparecchi Where ID = %1").arg(id))[0][0].toInt();
    const auto c = leggiCliente(db(), Value(cliente));
    // Must be an assert: c is dereferenced next, and an empty optional there would be undefined
    // behaviour.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nomeCognome, "Mario Rossi");
    EXPECT_EQ(c->numeroTelefono, "3331234567");
    EXPECT_EQ(c->telFisso, "011555666");
    EXPECT_FALSE(leggiCliente(db(), Value::null()));
    EXPECT_FALSE(leggiCliente(db(), Value(cliente + 100)));
}

TEST_P(SchedaStampataTest, LogoRule)
{
    const QString dir = cartella();
    // Null means the setting was never filled and falls back to LogoDocumento.gif if that file is
    // there. A name is used only if the file exists in the folder, with no fallback: "Manca.png"
    // gives no logo although the default is present. A name with a folder part, written with
    // either slash, gives none.
    const struct {
        Value impostazione;
        bool predefinitoPresente;
        const char* atteso; // file name expected, "" for no logo
    } casi[] = {
        {Value::null(), true, "LogoDocumento.gif"},
        {Value::null(), false, ""},
        {Value(""), true, ""},
        {Value("Negozio.png"), true, "Negozio.png"},
        {Value("Manca.png"), true, ""},
        {Value("../Negozio.png"), true, ""},
        {Value("Archivi/Negozio.png"), true, ""},
        {Value("..\\Negozio.png"), true, ""},
    };
    database().install().writeFile(QStringLiteral("Negozio.png"), "png");
    for (const auto& c : casi) {
        // The default logo is removed before each case because the case before may have written
        // it; the second case relies on its absence.
        QFile::remove(dir + QStringLiteral("/LogoDocumento.gif"));
        if (c.predefinitoPresente)
            database().install().writeFile(QStringLiteral("LogoDocumento.gif"), "gif");
        const QString atteso = *c.atteso ? dir + u'/' + QString::fromLatin1(c.atteso) : QString();
        EXPECT_EQ(fileLogo(c.impostazione, dir), atteso) << c.impostazione.toString().toStdString();
    }
    // A folder given with its final separator gives the same path.
    EXPECT_EQ(fileLogo(Value("Negozio.png"), dir + u'/'), dir + QStringLiteral("/Negozio.png"));
}

// Runs every TEST_P above once per engine; a parameterised suite that is never instantiated runs
// none of its tests.
INSTANTIATE_TEST_SUITE_P(Engines, SchedaStampataTest, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST(SchedaStampata, BarcodeSymbology)
{
    using S = report::Barcode::Symbology;
    // EAN-13 needs 12 digits, or 13 whose last one agrees. For 400638133393 the digits weighted 1
    // and 3 in turn add up to 20 + 69 = 89, so the check digit is 1, the amount missing to 90. A
    // final 2 is therefore wrong, and the code is printed as Code128 like other lengths or codes
    // with letters.
    const struct {
        const char* codice;
        S attesa;
    } casi[] = {
        {"400638133393", S::Ean13}, // 12 digits: the check digit is added
        {"4006381333931", S::Ean13}, // 13 with the right check digit
        {"4006381333932", S::Code128}, // wrong check digit
        {"42", S::Code128},
        {"12345678901", S::Code128},
        {"12345678901234", S::Code128},
        {"40063813339A", S::Code128},
        {"SCH-000123", S::Code128},
        {"", S::Code128},
    };
    for (const auto& c : casi) EXPECT_EQ(simbologia(QString::fromLatin1(c.codice)), c.attesa) << c.codice;
}

TEST(SchedaStampata, AmountsDatesAndPurchaseDocument)
{
    // A missing amount prints as zero, not as a blank. The format is Italian whatever the
    // machine's locale: a dot for thousands, a comma for decimals, two decimals.
    EXPECT_EQ(importo(Value::null()), "0,00");
    EXPECT_EQ(importo(Value()), "0,00");
    EXPECT_EQ(importo(Value(Currency::fromDouble(1250.5))), "1.250,50");
    EXPECT_EQ(importo(Value(Currency::fromDouble(-20))), "-20,00");
    // The same rule for calculations: Null becomes a zero amount instead of text.
    EXPECT_EQ(importoOZero(Value::null()), Currency());
    EXPECT_EQ(data(Value(QDate(2024, 3, 5))), "05/03/2024");
    EXPECT_EQ(data(Value::null()), "");
    const Value giorno(QDate(2011, 2, 3));
    // S and F choose the document's name, while N prints none. The number and date captions stay
    // in place even when all three values are Null.
    EXPECT_EQ(documentoAcquisto(Value("S"), Value("45"), giorno), "Scontrino  N.45 del 03/02/2011");
    EXPECT_EQ(documentoAcquisto(Value("F"), Value("A12"), giorno), "Fattura  N.A12 del 03/02/2011");
    EXPECT_EQ(documentoAcquisto(Value("N"), Value("7"), giorno), " N.7 del 03/02/2011");
    EXPECT_EQ(documentoAcquisto(Value::null(), Value::null(), Value::null()), " N. del ");
}

} // namespace
