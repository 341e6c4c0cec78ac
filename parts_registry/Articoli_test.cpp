// The registry's core on both engines: prices with and without VAT, the rules of a typed
// code, the stock, the save with its checks, the code change, the copy, the delete and the
// list's filters.
#include "components/utilfunctions/UtilFunctions.h"
#include "parts_registry/Articoli.h"
#include "parts_registry/Elenco.h"
#include "parts_registry/Giacenza.h"
#include "parts_registry/Iva.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "testsupport/SchemaTest.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::registry;

namespace {

// The parsed result is dereferenced without a check, so each literal has to be an amount the
// Italian parser accepts, with a comma before the decimals.
Currency euro(const char* testo)
{
    return *italian::parseAmount(QString::fromLatin1(testo));
}

// The fixed pattern pads to two decimals, so an amount of 10 is compared as "10,00". An expected
// string written as "10" or "12,2" would fail even though the amount is right.
QString testo(Currency c)
{
    return italian::format(c, QStringLiteral("#0.00"));
}

TEST(Iva, NetToGrossAndBackRoundTheVatToTheCent)
{
    struct Caso {
        const char* netto;
        double aliquota;
        const char* lordo;
    };
    // The VAT is rounded to the cent and then added: 22% of 9,99 is 2,1978, rounded to 2,20, which
    // gives 12,19. For 1234,56 the VAT 271,6032 becomes 271,60 and the gross 1506,16. A negative
    // net price mirrors the positive one, and a zero price or a zero rate leaves the amount as it
    // was.
    const Caso aggiungi[] = {{"9,99", 22, "12,19"}, {"10", 22, "12,20"}, {"100", 10, "110,00"}, {"1234,56", 22, "1506,16"},
        {"0", 22, "0,00"}, {"10", 0, "10,00"}, {"-10", 22, "-12,20"}};
    for (const Caso& c : aggiungi) EXPECT_EQ(testo(AggiungiIva(euro(c.netto), c.aliquota)), c.lordo) << c.netto;
    // Here lordo is the input and netto the expected text, so only netto needs its two decimals;
    // "12,20" and "12,2" must give the same result. 100 / 1,10 is 90,909..., hence 90,91, and
    // 12,19 / 1,22 is 9,9918..., which returns to the 9,99 of the table above.
    const Caso scorpora[] = {{"90,91", 10, "100"}, {"10,00", 22, "12,20"}, {"1,00", 22, "1,22"}, {"9,99", 22, "12,19"},
        {"10,00", 22, "12,2"}, {"0,00", 22, "0"}};
    for (const Caso& c : scorpora) EXPECT_EQ(testo(ScorporaIva(euro(c.lordo), c.aliquota)), c.netto) << c.lordo;
}

class CodiceArticolo : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the helper passed by reference
    // into the code check lives exactly as long as its test.
    std::unique_ptr<UtilFunctions> util = makeUtilFunctions();
};

TEST_F(CodiceArticolo, ATypedCodeIsUpperCasedCheckedAndCopiedToAnEmptyBarcode)
{
    struct Caso {
        const char* digitato;
        const char* codBarre;
        const char* codice;
        bool valido;
        bool copia;
    };
    // The middle rows sit on the edges of the barcode rule: 13 digits are copied, 12 and 14 are
    // not, and a barcode of "123" already present is kept. The last row has 13 characters too, but
    // its x stops it from reading as a number. A refused code still comes back in upper case.
    const Caso casi[] = {
        {"abc-1", "", "ABC-1", true, false},
        {"ab c", "", "AB C", false, false},
        {"ab'c", "", "AB'C", false, false},
        {"ab,c", "", "AB,C", false, false},
        {"8001234567890", "", "8001234567890", true, true},
        {"8001234567890", "123", "8001234567890", true, false},
        {"800123456789", "", "800123456789", true, false},
        {"80012345678901", "", "80012345678901", true, false},
        {"800123456789x", "", "800123456789X", true, false},
    };
    for (const Caso& c : casi) {
        const CodiceDigitato d = codiceDigitato(*util, QString::fromUtf8(c.digitato), QString::fromUtf8(c.codBarre));
        EXPECT_EQ(d.codice, QString::fromUtf8(c.codice)) << c.digitato;
        EXPECT_EQ(d.valido, c.valido) << c.digitato;
        EXPECT_EQ(d.copiaInCodBarre, c.copia) << c.digitato;
    }
}

TEST(Inventario, TheRowsLeftOutByTheOptions)
{
    struct Caso {
        long long giacenza, scortaMin;
        bool escludi, sotto, stampata;
    };
    // Excluding zero stock drops exactly 0, so -2 still prints. The below-minimum option includes
    // equality: with a minimum of 5, a stock of 5 prints and 6 does not. Stock 0 with minimum 0 is
    // left out although the two are equal, and when both options are set a row must pass both, so
    // 0 against 5 is dropped.
    const Caso casi[] = {
        {0, 0, false, false, true},
        {0, 5, true, false, false},
        {-2, 0, true, false, true},
        {5, 5, false, true, true},
        {6, 5, false, true, false},
        {-1, 5, false, true, true},
        {0, 0, false, true, false},
        {0, 5, true, true, false},
    };
    for (const Caso& c : casi) {
        OpzioniInventario o;
        o.escludiGiac0 = c.escludi;
        o.sottoScorta = c.sotto;
        EXPECT_EQ(rigaInventarioStampata(c.giacenza, c.scortaMin, o), c.stampata)
            << c.giacenza << " " << c.scortaMin << " " << c.escludi << c.sotto;
    }
}

TEST(DescrizioneFiltri, NamesTypeAndBrand)
{
    EXPECT_EQ(descrizioneFiltri(QString(), QString()), "");
    EXPECT_EQ(descrizioneFiltri(QStringLiteral("Cellulare"), QString()), "Tipo: Cellulare");
    EXPECT_EQ(descrizioneFiltri(QStringLiteral("Cellulare"), QStringLiteral("Nokia")), "Tipo: Cellulare - Marca: Nokia");
    // The separator comes with the brand part, so a brand without a type starts with " - ".
    EXPECT_EQ(descrizioneFiltri(QString(), QStringLiteral("Nokia")), " - Marca: Nokia");
}

// --- On the database -----------------------------------------------------------------

class Schedario : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure inside the base only returns from the base's own function. Without this
        // check the inserts below would run on a database that was never set up.
        if (HasFatalFailure())
            return;
        nokia_ = db().insertGetId(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (1, 'Nokia')"));
        apple_ = db().insertGetId(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (2, 'Apple')"));
        // This type is read, not inserted, so the schema under test has to bring a row named
        // 'Cellulare'. The brands and the load document are inserted here, and their keys are kept
        // from the inserts so that no test relies on a fixed ID.
        cellulare_ = db().scalar(QStringLiteral("Select ID From TTipiApparecchi Where TipoApparecchio = 'Cellulare'")).toInt();
        carico_ = db().insertGetId(QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('1', 1)"));
    }

    // Only the three texts are filled. Prices, rates, minimum stock and the linked IDs stay at
    // zero unless the test sets them afterwards.
    Articolo articolo(const char* codice, const char* descrizione, const char* codBarre = "")
    {
        Articolo a;
        a.codice = QString::fromUtf8(codice);
        a.descrizione = QString::fromUtf8(descrizione);
        a.codBarre = QString::fromUtf8(codBarre);
        return a;
    }
    // ID 0 asks for a new row. A refusal is recorded with its messages but does not stop the test:
    // the fatal assertions return without a value, so they cannot be used in a function that
    // returns one.
    long long nuovo(const Articolo& a)
    {
        const EsitoSalva e = SalvaArticolo(db(), 0, a);
        EXPECT_TRUE(e.salvato) << e.controllo.messaggi.join(u'|').toStdString();
        return e.id;
    }
    // Writes the line directly, with no check that an article has the code, which lets tests
    // create lines without an article. The quantity is given as positive and eu carries the
    // direction: 1 adds to the stock, -1 takes away. All lines hang on the one document made in
    // SetUp.
    void riga(const char* codice, int qta, int eu)
    {
        db().execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, EU) Values (?, ?, ?, ?)"),
            {Value(carico_), Value(QString::fromUtf8(codice)), Value(qta), Value(eu)});
    }
    long long conta(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    long long articoli() { return conta(QStringLiteral("Select Count(*) From TPezziSchedario")); }
    // The comparison has to ignore case on both engines: the code change test counts 2 for one
    // line "VECCHIO" and one "vecchio".
    long long righeDi(const char* codice)
    {
        return conta(QStringLiteral("Select Count(*) From TRicambiMovim Where CodiceArticolo = ?"), {QString::fromUtf8(codice)});
    }

    std::unique_ptr<UtilFunctions> util = makeUtilFunctions();
    long long nokia_ = 0, apple_ = 0, cellulare_ = 0, carico_ = 0;
};

TEST_P(Schedario, TheStockIsTheSumOfTheLinesOfTheCodeIgnoringCase)
{
    // 5 + 3 - 2 = 6: the lower case line counts for the same code, and the line of ALTRO stays
    // out.
    riga("ABC-1", 5, 1);
    riga("abc-1", 3, 1);
    riga("ABC-1", 2, -1);
    riga("ALTRO", 7, 1);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("ABC-1")), 6);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("abc-1")), 6);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("NESSUNO")), 0);
    // 7 - 9 = -2: the stock may go below zero and is not cut off there.
    riga("ALTRO", 9, -1);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("ALTRO")), -2);
    // The same rule inside a statement.
    nuovo(articolo("ABC-1", "Vetro"));
    nuovo(articolo("ZZZ", "Senza righe"));
    // The fragment receives the outer query's column by name, so the stock is worked out for the
    // article of each row.
    const auto righe = database().rows(QStringLiteral("Select t1.Codice, ") + sqlGiacenza(QStringLiteral("t1.Codice"))
        + QStringLiteral(" From TPezziSchedario t1 Order By t1.Codice"));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][1].toInt(), 6);
    // An article without lines gives NULL in the statement, whereas Giacenza returns 0 for such a
    // code. Whoever reads this column has to handle the NULL.
    EXPECT_TRUE(righe[1][1].isNull());
}

TEST_P(Schedario, ANewArticleTakesItsKeyFromTheInsertWithEveryColumn)
{
    // The apostrophes in code, description and notes would break a statement that pasted texts in
    // unescaped. The five list prices all differ, so a price stored in the wrong column shows up
    // when it is read back.
    Articolo a = articolo("DSP'01", "Display d'epoca", "8001234567890");
    a.annotazioni = QStringLiteral("l'ultimo");
    a.posizioneMagazzino = QStringLiteral("A1");
    a.przList = {euro("10"), euro("9,5"), euro("9"), euro("8,5"), euro("8")};
    a.prezzoAcq = euro("4,25");
    a.prezzoUltAcq = euro("4,5");
    a.aliqIvaAcquisto = 22;
    a.aliqIvaVendita = 10;
    a.scortaMin = 3;
    a.idMarca = nokia_;
    a.idTipoApparecchio = cellulare_;
    a.idFornitore = 7;
    const long long id = nuovo(a);
    ASSERT_GT(id, 0);
    EXPECT_EQ(articoli(), 1);
    const std::optional<Articolo> letto = caricaArticolo(db(), id);
    ASSERT_TRUE(letto);
    EXPECT_EQ(letto->codice, "DSP'01");
    EXPECT_EQ(letto->descrizione, "Display d'epoca");
    EXPECT_EQ(letto->annotazioni, "l'ultimo");
    EXPECT_EQ(letto->codBarre, "8001234567890");
    EXPECT_EQ(letto->posizioneMagazzino, "A1");
    EXPECT_EQ(letto->przList[1], euro("9,5"));
    EXPECT_EQ(letto->przList[4], euro("8"));
    EXPECT_EQ(letto->prezzoAcq, euro("4,25"));
    EXPECT_EQ(letto->prezzoUltAcq, euro("4,5"));
    EXPECT_EQ(letto->aliqIvaAcquisto, 22);
    EXPECT_EQ(letto->aliqIvaVendita, 10);
    EXPECT_EQ(letto->scortaMin, 3);
    EXPECT_EQ(letto->idMarca, nokia_);
    EXPECT_EQ(letto->idTipoApparecchio, cellulare_);
    EXPECT_EQ(letto->idFornitore, 7);
    // The web-stock mark of a new article is the schema's.
    EXPECT_EQ(conta(QStringLiteral("Select GiacenzaSync From TPezziSchedario")), -1);
    EXPECT_EQ(idDelCodice(db(), QStringLiteral("DSP'01")), id);
    // The lookup ignores case but compares the whole code: "dsp'01" finds the article, while its
    // beginning "DSP" finds nothing and gives 0.
    EXPECT_EQ(idDelCodice(db(), QStringLiteral("dsp'01")), id);
    EXPECT_EQ(idDelCodice(db(), QStringLiteral("DSP")), 0);
}

TEST_P(Schedario, ACodeOrBarcodeOfAnotherArticleIsRefusedAndNothingIsWritten)
{
    const long long vetro = nuovo(articolo("VETRO", "Vetro iPhone", "111"));
    nuovo(articolo("BATT", "Batteria Nokia", "222"));
    struct Caso {
        const char* codice;
        const char* codBarre;
        long long id;
        QStringList messaggi;
    };
    const QString codice = MsgCodiceAssegnato, barre = MsgCodBarreAssegnato;
    // The code message comes before the barcode message, and each names the article that holds
    // that value: in the fourth row these are two different articles. A code of blanks counts as
    // empty and gives its message alone. The last row saves over an existing article, so the check
    // must also protect updates.
    const Caso casi[] = {
        {"BATT", "", 0, {codice + "Batteria Nokia"}},
        {"batt", "", 0, {codice + "Batteria Nokia"}},
        {"NUOVO", "222", 0, {barre + "Batteria Nokia"}},
        {"BATT", "111", 0, {codice + "Batteria Nokia", barre + "Vetro iPhone"}},
        {"  ", "", 0, {MsgCodiceVuoto}},
        {"BATT", "222", vetro, {codice + "Batteria Nokia", barre + "Batteria Nokia"}},
    };
    for (const Caso& c : casi) {
        const EsitoSalva e = SalvaArticolo(db(), c.id, articolo(c.codice, "Rifiutato", c.codBarre));
        EXPECT_FALSE(e.salvato) << c.codice;
        EXPECT_EQ(e.controllo.messaggi, c.messaggi) << c.codice;
    }
    // The count shows that no refused save inserted a row. The search for 'Rifiutato' also covers
    // the last case, where a wrong write would overwrite VETRO and leave the count at 2.
    EXPECT_EQ(articoli(), 2);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziSchedario Where Descrizione = 'Rifiutato'")), 0);
    // The article's own code and barcode never count against it; empty barcodes repeat.
    Articolo a = articolo("VETRO", "Vetro iPhone 12", "111");
    const EsitoSalva proprio = SalvaArticolo(db(), vetro, a);
    EXPECT_TRUE(proprio.salvato);
    EXPECT_EQ(proprio.id, vetro);
    nuovo(articolo("SENZA1", "Primo"));
    nuovo(articolo("SENZA2", "Secondo"));
    EXPECT_EQ(articoli(), 4);
    EXPECT_EQ(caricaArticolo(db(), vetro)->descrizione, "Vetro iPhone 12");
}

TEST_P(Schedario, AnArticleDeletedMeanwhileFailsItsSaveWithoutARow)
{
    const long long id = nuovo(articolo("VETRO", "Vetro"));
    // Stands in for another workstation deleting the article while it is open here. The save must
    // throw and not fall back to an insert, which would bring the deleted article back under a new
    // key.
    db().execute(QStringLiteral("Delete From TPezziSchedario"));
    EXPECT_THROW(SalvaArticolo(db(), id, articolo("VETRO", "Vetro")), db::DbError);
    EXPECT_EQ(articoli(), 0);
}

TEST_P(Schedario, ASavedCodeChangeTakesTheArticlesLinesAlong)
{
    const long long id = nuovo(articolo("VECCHIO", "Vetro"));
    riga("VECCHIO", 4, 1);
    // The save receives only the ID and the new code, so it has to take the old code from the
    // stored row to find the lines to move.
    ASSERT_TRUE(SalvaArticolo(db(), id, articolo("NUOVO", "Vetro")).salvato);
    EXPECT_EQ(righeDi("VECCHIO"), 0);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("NUOVO")), 4);
}

TEST_P(Schedario, TwoWorkstationsCreatingArticlesAtOnceGetTwoArticles)
{
    // Both threads raise these counters, so they are atomic. The checks on them wait until the
    // threads have ended.
    std::atomic<int> errori{0};
    std::atomic<int> rifiutati{0};
    std::vector<std::thread> postazioni;
    // p is captured by value because the loop changes it while the threads run. Everything else is
    // captured by reference, which holds because the threads are joined before those locals go out
    // of scope.
    for (int p = 0; p < 2; ++p)
        postazioni.emplace_back([&, p] {
            try {
                // Each thread works on its own connection, as two workstations would, so the saves
                // meet in the database and not inside one shared connection.
                auto cn = database().openAnother();
                for (int i = 0; i < 15; ++i) {
                    Articolo a;
                    a.codice = QStringLiteral("P%1-%2").arg(p).arg(i);
                    a.descrizione = QStringLiteral("Postazione %1").arg(p);
                    if (!SalvaArticolo(*cn, 0, a).salvato)
                        ++rifiutati;
                    // Both ask for the same code: only one may get it.
                    a.codice = QStringLiteral("COMUNE%1").arg(i);
                    if (!SalvaArticolo(*cn, 0, a).salvato)
                        ++rifiutati;
                }
            } catch (...) {
                // An exception that leaves a thread's function ends the whole program, so it is
                // counted here and makes the test fail below.
                ++errori;
            }
        });
    for (std::thread& t : postazioni) t.join();
    EXPECT_EQ(errori.load(), 0);
    // Two threads make 15 rounds of two saves, 60 in all. The 30 codes of their own are stored,
    // and each of the 15 shared codes is stored once and refused once: 30 + 15 = 45 articles and
    // 15 refusals.
    EXPECT_EQ(rifiutati.load(), 15);
    EXPECT_EQ(articoli(), 45);
    // As many distinct codes as articles means that no code was stored twice. The derived table is
    // named t because some engines demand a name there.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From (Select Distinct Codice From TPezziSchedario) t")), 45);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziSchedario Where Codice Like 'COMUNE%'")), 15);
}

TEST_P(Schedario, TheCodeChangeMovesArticleAndLinesTogether)
{
    const long long id = nuovo(articolo("VECCHIO", "Vetro"));
    nuovo(articolo("ALTRO", "Batteria"));
    riga("VECCHIO", 5, 1);
    riga("vecchio", 1, -1);
    // A line whose code belongs to no article. If an article could take this code, it would also
    // take over these 2 pieces.
    riga("ORFANO", 2, 1);

    struct Caso {
        const char* risposta;
        EsitoCambioCodice::Stato stato;
        QString messaggio;
    };
    // An empty answer and the article's own code are no error and show no message. The blank and
    // the apostrophe are refused as characters. "altro" and "orfano" match only when case is
    // ignored: the first is held by an article, whose description is shown, the second just by a
    // movement line.
    const Caso rifiuti[] = {
        {"", EsitoCambioCodice::Stato::Invariato, QString()},
        {"VECCHIO", EsitoCambioCodice::Stato::Invariato, QString()},
        {"nuovo codice", EsitoCambioCodice::Stato::NonValido, MsgCodiceNonValido},
        {"n'1", EsitoCambioCodice::Stato::NonValido, MsgCodiceNonValido},
        {"altro", EsitoCambioCodice::Stato::InUso, MsgCodiceAssegnato + QStringLiteral("Batteria")},
        {"orfano", EsitoCambioCodice::Stato::InUso, MsgCodiceNeiMovimenti},
    };
    for (const Caso& c : rifiuti) {
        const EsitoCambioCodice e = cambiaCodice(db(), *util, id, QString::fromUtf8(c.risposta));
        EXPECT_EQ(e.stato, c.stato) << c.risposta;
        EXPECT_EQ(e.messaggio, c.messaggio) << c.risposta;
    }
    EXPECT_EQ(caricaArticolo(db(), id)->codice, "VECCHIO");
    EXPECT_EQ(righeDi("VECCHIO"), 2);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("ORFANO")), 2);

    const EsitoCambioCodice e = cambiaCodice(db(), *util, id, QStringLiteral("nuovo-1"));
    EXPECT_EQ(e.stato, EsitoCambioCodice::Stato::Cambiato);
    EXPECT_EQ(e.codice, "NUOVO-1");
    EXPECT_EQ(e.messaggio, MsgCodiceCambiato);
    // Both lines move, the one stored in lower case too. The stock therefore stays 5 - 1 = 4 under
    // the new code, and ORFANO keeps its 2.
    EXPECT_EQ(e.righeSpostate, 2);
    EXPECT_EQ(caricaArticolo(db(), id)->codice, "NUOVO-1");
    EXPECT_EQ(righeDi("VECCHIO"), 0);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("NUOVO-1")), 4);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("ORFANO")), 2);
}

TEST_P(Schedario, TheCopyTakesANewUpperCaseCodeWithoutBarcodeOrStock)
{
    Articolo a = articolo("VETRO", "Vetro", "8001234567890");
    a.przList[0] = euro("12,5");
    a.prezzoAcq = euro("3");
    a.scortaMin = 2;
    a.idMarca = apple_;
    a.aliqIvaVendita = 22;
    const long long id = nuovo(a);
    // Sets the mark to a value other than the schema's -1, so that a copy which wrongly took it
    // over would show 8. The statement has no condition and touches every row, but at this point
    // VETRO is the only article.
    db().execute(QStringLiteral("Update TPezziSchedario Set GiacenzaSync = 8"));
    riga("VETRO", 5, 1);
    nuovo(articolo("ALTRO", "Batteria"));
    riga("ORFANO", 1, 1);

    struct Caso {
        const char* risposta;
        EsitoDuplica::Stato stato;
        QString messaggio;
    };
    // Unlike in the code change, the article's own code is an error here, since a copy must have a
    // different one; "vetro" shows that case makes no difference. Only the empty answer ends
    // without a message.
    const Caso rifiuti[] = {
        {"", EsitoDuplica::Stato::Annullato, QString()},
        {"vetro", EsitoDuplica::Stato::NonValido, MsgCodiceDuplicaNonValido},
        {"VETRO NUOVO", EsitoDuplica::Stato::NonValido, MsgCodiceDuplicaNonValido},
        {"Altro", EsitoDuplica::Stato::InUso, MsgCodiceAssegnato + QStringLiteral("Batteria")},
        {"orfano", EsitoDuplica::Stato::InUso, MsgCodiceNeiMovimenti},
    };
    for (const Caso& c : rifiuti) {
        const EsitoDuplica e = DuplicaArticolo(db(), *util, id, QString::fromUtf8(c.risposta));
        EXPECT_EQ(e.stato, c.stato) << c.risposta;
        EXPECT_EQ(e.messaggio, c.messaggio) << c.risposta;
    }
    EXPECT_EQ(articoli(), 2);

    const EsitoDuplica e = DuplicaArticolo(db(), *util, id, QStringLiteral("vetro_nuovo"));
    ASSERT_EQ(e.stato, EsitoDuplica::Stato::Duplicato);
    EXPECT_NE(e.id, id);
    const std::optional<Articolo> copia = caricaArticolo(db(), e.id);
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->codice, "VETRO_NUOVO");
    EXPECT_EQ(copia->codBarre, "");
    EXPECT_EQ(copia->descrizione, "Vetro");
    EXPECT_EQ(copia->przList[0], euro("12,5"));
    EXPECT_EQ(copia->prezzoAcq, euro("3"));
    EXPECT_EQ(copia->scortaMin, 2);
    EXPECT_EQ(copia->idMarca, apple_);
    EXPECT_EQ(copia->aliqIvaVendita, 22);
    EXPECT_EQ(conta(QStringLiteral("Select GiacenzaSync From TPezziSchedario Where ID = ?"), {Value(e.id)}), -1);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("VETRO_NUOVO")), 0);
    // The movement lines are not copied: the original keeps its stock of 5 and the copy starts at
    // 0.
    EXPECT_EQ(Giacenza(db(), QStringLiteral("VETRO")), 5);
}

TEST_P(Schedario, AnArticleWithLinesIsNeverDeleted)
{
    const long long usato = nuovo(articolo("USATO", "Usato"));
    const long long libero = nuovo(articolo("LIBERO", "Libero"));
    // The line names the code in lower case and still has to block the delete of USATO.
    riga("usato", 1, 1);
    EXPECT_EQ(EliminaArticolo(db(), usato), EsitoElimina::Usato);
    EXPECT_EQ(EliminaArticolo(db(), libero), EsitoElimina::Eliminato);
    // Deleting the same ID again reports that the row is gone and does not throw, unlike a save on
    // a missing row.
    EXPECT_EQ(EliminaArticolo(db(), libero), EsitoElimina::Inesistente);
    EXPECT_TRUE(caricaArticolo(db(), usato));
    EXPECT_FALSE(caricaArticolo(db(), libero));
    EXPECT_TRUE(haMovimenti(db(), QStringLiteral("USATO")));
    EXPECT_FALSE(haMovimenti(db(), QStringLiteral("LIBERO")));
}

TEST_P(Schedario, TheListFiltersOnTheSixBoxes)
{
    Articolo a = articolo("DSP01", "Display iPhone", "8001234567890");
    a.annotazioni = QStringLiteral("Originale");
    a.idMarca = apple_;
    a.idTipoApparecchio = cellulare_;
    nuovo(a);
    // Assigning a whole new article clears the brand and type set before. So BAT02 has a brand but
    // no type, and DSP03 has neither, which lets the brand and type filters single out one
    // article.
    a = articolo("BAT02", "Batteria Nokia", "8001234567891");
    a.annotazioni = QStringLiteral("Compatibile con Display");
    a.idMarca = nokia_;
    nuovo(a);
    a = articolo("DSP03", "Vetro d'iPhone");
    a.annotazioni = QStringLiteral("l'ultimo");
    nuovo(a);

    struct Caso {
        FiltriElenco f;
        QStringList codici;
    };
    // The values fill FiltriElenco by position, so their order must follow its fields. A brand or
    // type of 0 means no filter.
    const auto filtro = [](const char* d, const char* c, const char* b, const char* n, long long m = 0, long long t = 0) {
        return FiltriElenco{QString::fromUtf8(d), QString::fromUtf8(c), QString::fromUtf8(b), QString::fromUtf8(n), m, t};
    };
    // Texts match from the start and ignore case, so "display" finds DSP01 but not BAT02, which
    // has the word only in its notes. A typed % works as a wildcard. The barcode must be complete:
    // its first 12 digits find nothing. The text with quotes and "or" is searched for as plain
    // text. Results are expected in code order, not in insert order.
    const Caso casi[] = {
        {filtro("", "", "", ""), {"BAT02", "DSP01", "DSP03"}},
        {filtro("display", "", "", ""), {"DSP01"}},
        {filtro("%iphone%", "", "", ""), {"DSP01", "DSP03"}},
        {filtro("Vetro d'", "", "", ""), {"DSP03"}},
        {filtro("", "dsp", "", ""), {"DSP01", "DSP03"}},
        {filtro("", "", "800123456789", ""), {}},
        {filtro("", "", "8001234567891", ""), {"BAT02"}},
        {filtro("", "", "", "%display"), {"BAT02"}},
        {filtro("", "", "", "l'"), {"DSP03"}},
        {filtro("", "", "", "", apple_), {"DSP01"}},
        {filtro("", "", "", "", 0, cellulare_), {"DSP01"}},
        {filtro("", "DSP", "", "", nokia_), {}},
        {filtro("' or 1=1 or '", "", "", ""), {}},
    };
    for (const Caso& c : casi) {
        const db::Statement cond = condizioniElenco(c.f);
        QStringList codici;
        // The conditions contain placeholders, so their parameters must be passed along with the
        // statement built from them.
        for (const auto& r : database().rows(sqlElenco(cond), cond.params)) codici << r[1].toString();
        EXPECT_EQ(codici, c.codici) << cond.sql.toStdString();
    }
    const db::Statement tutte = condizioniElenco(filtro("a", "b", "c", "d", 4, 5));
    EXPECT_EQ(tutte.sql,
        " and t1.Descrizione Like ? and t1.Codice Like ? and t1.Annotazioni Like ? and t1.CodBarre = ?"
        " and t1.ID_Marca = 4 and t1.ID_TipoApparecchio = 5");
    // The parameters follow the placeholders, not the boxes: the notes come before the barcode,
    // hence "d%" before "c". The three Like texts get a trailing %, the barcode does not, and the
    // two IDs stand in the statement itself and add no parameter.
    EXPECT_EQ(tutte.params, (Params{"a%", "b%", "d%", "c"}));
}

TEST_P(Schedario, ARowIsReadAgainWhateverTheFilters)
{
    Articolo a = articolo("DSP01", "Display", "123");
    a.idMarca = apple_;
    a.idTipoApparecchio = cellulare_;
    a.przList[0] = euro("12,5");
    const long long id = nuovo(a);
    const std::optional<QString> r = rigaElenco(db(), id);
    ASSERT_TRUE(r);
    // The row is one text of fields separated by tabs, and the leading tab makes the first field
    // empty. Prices appear without padding, "12,5" and "0", so the two-decimal format used
    // elsewhere in these tests does not apply.
    EXPECT_EQ(*r, QStringLiteral("\t%1\tDSP01\t123\tDisplay\tCellulare\tApple\t12,5\t0\t0").arg(id));
    db().execute(QStringLiteral("Delete From TPezziSchedario"));
    EXPECT_FALSE(rigaElenco(db(), id));
}

TEST_P(Schedario, DefaultRatesAndSupplierNames)
{
    // An update, not an insert: the schema has to bring the settings row, otherwise nothing would
    // change and the rates read below would not be these.
    db().execute(QStringLiteral("Update TImpostazioni Set AliqIvaAcquistoPredef = 22, AliqIvaVenditaPredef = 10"));
    const AliquotePredefinite a = aliquotePredefinite(db());
    EXPECT_EQ(a.acquisto, 22);
    EXPECT_EQ(a.vendita, 10);
    const long long id = db().insertGetId(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values ('Ricambi Srl')"));
    EXPECT_EQ(ragioneSocialeFornitore(db(), id), QStringLiteral("Ricambi Srl"));
    // The supplier just inserted has the key id, so id + 1 stands for a supplier that does not
    // exist: the result is empty, not an empty name.
    EXPECT_FALSE(ragioneSocialeFornitore(db(), id + 1));
}

// Runs every test of Schedario once for each engine in the list, with the engine in the test's
// name. The tests above the fixture need no database and run once.
INSTANTIATE_TEST_SUITE_P(Motori, Schedario, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
