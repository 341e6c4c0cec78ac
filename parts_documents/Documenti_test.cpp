// The documents' core on both engines: the list's conditions, the proposal of a number, the
// save (exactly the editor's lines, one transaction, the shared unload counter, the last
// purchase price), the delete, and workstations saving unload documents at once.
#include "parts_documents/DocumentiDiProva.h"
#include "parts_documents/Righe.h"
#include "testsupport/BuildPaths.h"

#include "main/jobcard/modGestioneRicambi.h"
#include "parts_registry/Giacenza.h"
#include "platform/db/DbError.h"

#include <QProcess>

using namespace fx;
using namespace fx::documenti;

namespace {

// Builds documents in memory for the tests to save: those from carico and scarico have id 0, so
// SalvaDocumento inserts them unless a test sets the id of a stored one. The suite is
// parameterised by database engine, and each test runs once on each.
class MovimentiRicambi : public test::DocumentiDiProva {
protected:
    Documento carico(std::vector<RigaDocumento> righe, const char* data = "10/12/2026")
    {
        Documento d;
        d.tipoMov = Carico;
        d.dataMovim = QString::fromLatin1(data);
        d.numDoc = QStringLiteral("20261210103000");
        // Number and proposal are equal, the state of an editor whose number box was not touched.
        // This matters when a test turns the document into an unload, since the save then takes
        // the number from the counter.
        d.numeroProposto = d.numDoc;
        d.annotazione = QStringLiteral("Ordine dell'11");
        d.righe = std::move(righe);
        // A fixed total, not computed from the lines passed in. It fits two DSP01 at 10 with 22%
        // and one BAT02 at 2,25 with 10%: 24,40 + 2,475 = 26,875, rounded to 26,88.
        d.totaleDoc = euro("26,88");
        return d;
    }
    // The number typed and the number proposed are separate arguments because the save compares
    // them: equal means the operator left the proposal alone, different means the number was
    // chosen by hand.
    Documento scarico(const QString& numero, const QString& proposto)
    {
        Documento d;
        d.tipoMov = Scarico;
        d.dataMovim = QStringLiteral("12/12/2026");
        d.numDoc = numero;
        d.numeroProposto = proposto;
        d.righe = {{QStringLiteral("DSP01"), 1, euro("15"), 22}};
        return d;
    }
    QStringList numeri(const db::Statement& c)
    {
        QStringList n;
        // The statement text holds only placeholders for the typed values, so the parameters of
        // the same condition object must go with it. The numbers are collected in the order of the
        // recordset, which lets callers check the sorting too.
        const auto rs = db().openRecordset(sqlElencoDocumenti(c), db::CursorType::ForwardOnly, c.params);
        for (; !rs->eof(); rs->moveNext()) n << rs->value(QStringLiteral("Numero")).toString();
        return n;
    }
};

TEST_P(MovimentiRicambi, TheProposalIsTheHighestLeadingUnloadNumberPlusOne)
{
    const QDateTime adesso(QDate(2026, 12, 15), QTime(9, 5, 7));
    struct Caso {
        std::vector<const char*> scarichi;
        const char* atteso;
    };
    // Only the leading digits of a number count: "12bis" is worth 12, so 7, 12 and 12bis give 13.
    // "ABC" has none and is passed over, so 3 and ABC give 4.
    const Caso casi[] = {
        {{}, "1"},
        {{"7"}, "8"},
        {{"7", "12", "12bis"}, "13"},
        {{"3", "ABC"}, "4"},
    };
    for (const Caso& c : casi) {
        // Each case needs an empty table, or the numbers of the case before would raise the
        // maximum. The documents stored here have no lines, so deleting the headers is enough.
        db().execute(QStringLiteral("Delete From TPezziCarichi"));
        for (const char* n : c.scarichi) documento(n, Scarico, "01/12/2026");
        // Loads count for nothing, however high their numbers.
        documento("99999", Carico, "01/12/2026");
        EXPECT_EQ(proponiNumeroDoc(db(), Scarico, adesso), QString::fromLatin1(c.atteso)) << c.atteso;
        // A load's proposal comes from the clock passed in and not from the stored rows. Each part
        // is padded to two digits, so 09:05:07 ends the number as 090507.
        EXPECT_EQ(proponiNumeroDoc(db(), Carico, adesso), QStringLiteral("20261215090507"));
    }
    // The job card's unload documents share the counter.
    documento("40", Scarico, "01/12/2026", {}, scheda_);
    // The last case's rows are still stored, with 3 as their highest unload number, so 41 can only
    // come from the job card's 40.
    EXPECT_EQ(proponiNumeroDoc(db(), Scarico, adesso), QStringLiteral("41"));
}

// Saves one document twice, first as new and then under the id it received, to cover both the
// insert and the update of a header together with the rewriting of its lines.
TEST_P(MovimentiRicambi, ASavedLoadHoldsExactlyTheEditorsHeaderAndLines)
{
    const Documento d = carico({{QStringLiteral("DSP01"), 2, euro("10"), 22}, {QStringLiteral("BAT02"), 1, euro("2,25"), 10}});
    const EsitoSalvataggio e = SalvaDocumento(db(), d);
    ASSERT_TRUE(e.salvato());
    EXPECT_TRUE(e.avviso.isEmpty());
    const auto testata = database().rows(QStringLiteral("Select ID, NumDoc, DataMovim, TipoMov, Annotazione, ID_Fornitore, "
                                                        "ID_Scheda, TotaleDoc From TPezziCarichi"));
    ASSERT_EQ(testata.size(), 1u);
    EXPECT_EQ(testata[0][0].toInt(), e.id);
    EXPECT_EQ(testata[0][1].toString(), "20261210103000");
    EXPECT_EQ(testata[0][2].toDateTime().date(), QDate(2026, 12, 10));
    EXPECT_EQ(testata[0][3].toInt(), 1);
    EXPECT_EQ(testata[0][4].toString(), "Ordine dell'11");
    EXPECT_EQ(testata[0][5].toInt(), 0);
    EXPECT_EQ(testata[0][6].toInt(), 0);
    EXPECT_EQ(testata[0][7].toCurrency().rounded(2), euro("26,88"));
    // Ordering by ID returns the lines in the order they were inserted, which must be the editor's
    // order for the indexed checks below to hold.
    const auto righe = database().rows(QStringLiteral("Select ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU "
                                                      "From TRicambiMovim Order By ID"));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][1].toString(), "DSP01");
    EXPECT_EQ(righe[0][2].toInt(), 2);
    EXPECT_EQ(righe[0][3].toCurrency(), euro("10"));
    EXPECT_EQ(righe[0][4].toDouble(), 22);
    EXPECT_EQ(righe[1][1].toString(), "BAT02");
    EXPECT_EQ(righe[1][3].toCurrency(), euro("2,25"));
    for (const auto& r : righe) {
        EXPECT_EQ(r[0].toInt(), e.id);
        EXPECT_EQ(r[5].toInt(), 1);
    }
    // Neither article had any movement before, so the stock equals the quantities just loaded.
    EXPECT_EQ(registry::Giacenza(db(), QStringLiteral("DSP01")), 2);
    EXPECT_EQ(registry::Giacenza(db(), QStringLiteral("BAT02")), 1);
    EXPECT_EQ(ultimoAcquisto("DSP01"), euro("10"));

    // Saved again (a second Salva): the same header, the lines replaced.
    Documento di_nuovo = d;
    // A non-zero id makes the save update that header instead of inserting one. With 0 the count
    // of headers below would be 2.
    di_nuovo.id = e.id;
    di_nuovo.righe = {{QStringLiteral("BAT02"), 3, euro("2"), 10}};
    const EsitoSalvataggio e2 = SalvaDocumento(db(), di_nuovo);
    ASSERT_TRUE(e2.salvato());
    EXPECT_EQ(e2.id, e.id);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi")), 1);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim")), 1);
    EXPECT_EQ(registry::Giacenza(db(), QStringLiteral("DSP01")), 0);
    // BAT02 goes from 1 to 3, not to 4, and DSP01 falls back to 0: the old lines are removed
    // before the new ones count, not added to.
    EXPECT_EQ(registry::Giacenza(db(), QStringLiteral("BAT02")), 3);
}

// Breaks the save at each of its steps, for a load and for an unload, and checks after each
// attempt that the row counts and the purchase price are what they were before.
TEST_P(MovimentiRicambi, AFailureAtAnyStepStoresNothing)
{
    documento("5", Scarico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}});
    const long long documenti = conta(QStringLiteral("Select Count(*) From TPezziCarichi"));
    const long long righe = conta(QStringLiteral("Select Count(*) From TRicambiMovim"));
    for (Passo guasto : {Passo::Numero, Passo::Testata, Passo::Righe, Passo::Prezzi, Passo::Commit}) {
        for (int tipo : {Carico, Scarico}) {
            // The price of 11 differs from the 10 on the article, so an update of the last
            // purchase price that survived the rollback would show.
            Documento d = carico({{QStringLiteral("DSP01"), 2, euro("11"), 22}});
            d.tipoMov = tipo;
            // The callback throws when the save announces the chosen step. The expectation also
            // fails if that step is never announced, so a save has to report all five, Prezzi
            // included for an unload, even though an unload sets no purchase price.
            EXPECT_THROW(SalvaDocumento(db(), d,
                             [guasto](Passo p) {
                                 if (p == guasto)
                                     throw db::DbError(3022, QStringLiteral("guasto"));
                             }),
                db::DbError);
            // A transaction left open would also take in the queries below and the writes of the
            // next round, so its end is checked before anything is counted.
            EXPECT_FALSE(db().inTransaction());
            EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi")), documenti);
            EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim")), righe);
            EXPECT_EQ(ultimoAcquisto("DSP01"), euro("10"));
        }
    }
}

TEST_P(MovimentiRicambi, AnEmptyNumberOrABadDateIsRefusedWithoutWriting)
{
    Documento d = carico({{QStringLiteral("DSP01"), 1, euro("1"), 22}});
    // The date is still valid here, and the number is filled in again before the date is spoiled,
    // so each refusal has a single cause.
    d.numDoc.clear();
    EXPECT_EQ(SalvaDocumento(db(), d).stato, EsitoSalvataggio::Stato::NumeroVuoto);
    d.numDoc = QStringLiteral("1");
    // Well formed but not in the calendar: February 2026 has 28 days. The check therefore has to
    // parse the date and not just look at its shape.
    d.dataMovim = QStringLiteral("31/02/2026");
    EXPECT_EQ(SalvaDocumento(db(), d).stato, EsitoSalvataggio::Stato::DataErrata);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi")), 0);
}

// The rule covers a pair, number and supplier. These are loads, so a duplicate is refused
// outright; an unload whose number is already used by another unload is given a new one instead.
TEST_P(MovimentiRicambi, ANumberOfTheSameSupplierIsRefusedAnotherSupplierOrNoneIsAccepted)
{
    const long long altro = db().insertGetId(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values ('Altri Srl')"));
    // The apostrophe would end a quoted SQL text early, so the number also shows that the
    // duplicate check and the insert pass it as a parameter.
    const long long esistente = documento("F'12", Carico, "01/12/2026", {}, 0, fornitore_);
    Documento d = carico({{QStringLiteral("DSP01"), 1, euro("1"), 22}});
    d.numDoc = QStringLiteral("F'12");
    d.idFornitore = fornitore_;
    EXPECT_EQ(SalvaDocumento(db(), d).stato, EsitoSalvataggio::Stato::NumeroDuplicato);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi")), 1);
    // The existing document was stored without lines, so a single line here would mean that the
    // refused save had written part of itself.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim")), 0);
    d.idFornitore = altro;
    EXPECT_TRUE(SalvaDocumento(db(), d).salvato());
    // An id of 0 means no supplier, and then no duplicate check applies, although two documents
    // already carry this number.
    d.idFornitore = 0;
    EXPECT_TRUE(SalvaDocumento(db(), d).salvato());
    // The document itself, saved again with its own number.
    Documento stesso = d;
    // The same number and the same supplier as in the refused case, but under the id of the
    // document that holds them: the check has to leave out the document being saved, or no stored
    // document could be saved again.
    stesso.id = esistente;
    stesso.idFornitore = fornitore_;
    EXPECT_TRUE(SalvaDocumento(db(), stesso).salvato());
}

TEST_P(MovimentiRicambi, AnUnloadTakesTheNextFreeNumberWhenItsOwnIsUntouchedOrUsed)
{
    documento("7", Scarico, "01/12/2026");
    struct Caso {
        const char* digitato;
        const char* proposto;
        const char* salvato;
        bool avviso;
    };
    // The cases run in order on one table and each leaves its row for the next, so they cannot be
    // reordered. Starting from 7, the first two saves store 8 and 9. The third asks for 7, which
    // is used, and gets the highest plus one, 10. The fourth keeps the free 50.
    const Caso casi[] = {
        {"8", "8", "8", false}, // the proposal still free
        {"8", "8", "9", true}, // the proposal taken meanwhile by another workstation
        {"7", "10", "10", true}, // a typed number already used
        {"50", "10", "50", false}, // a typed number free
    };
    for (const Caso& c : casi) {
        const EsitoSalvataggio e
            = SalvaDocumento(db(), scarico(QString::fromLatin1(c.digitato), QString::fromLatin1(c.proposto)));
        ASSERT_TRUE(e.salvato());
        EXPECT_EQ(e.numDoc, QString::fromLatin1(c.salvato)) << c.digitato;
        EXPECT_EQ(db().scalar(QStringLiteral("Select NumDoc From TPezziCarichi Where ID = ?"), {Value(e.id)}).toString(),
            QString::fromLatin1(c.salvato));
        // The notice appears only when the stored number differs from the one shown. In the first
        // case the number is taken again under the lock but comes out as 8, so the operator is
        // told nothing.
        EXPECT_EQ(!e.avviso.isEmpty(), c.avviso) << c.digitato;
    }
    // Saved again, a document keeps its own number.
    const long long id = conta(QStringLiteral("Select ID From TPezziCarichi Where NumDoc = '50'"));
    // Number and proposal are equal and 50 is already stored, which for a new document would lead
    // to 51. The id set below is what makes the save keep 50.
    Documento d = scarico(QStringLiteral("50"), QStringLiteral("50"));
    d.id = id;
    const EsitoSalvataggio e = SalvaDocumento(db(), d);
    EXPECT_EQ(e.numDoc, "50");
    EXPECT_TRUE(e.avviso.isEmpty());
}

// A load sets an article's last purchase price only if no load line of that article has a later
// date. The load saved first is dated 10/12/2026, by default, and the rows stored before it
// 20/12/2026.
TEST_P(MovimentiRicambi, OnlyTheLatestDatedLoadLineSetsTheLastPurchasePrice)
{
    // A later load of DSP01 at 12; a later unload of BAT02 at a sale price of 9.
    documento("L1", Carico, "20/12/2026", {{QStringLiteral("DSP01"), 1, euro("12"), 22}});
    documento("U1", Scarico, "20/12/2026", {{QStringLiteral("BAT02"), 1, euro("9"), 10}});
    ASSERT_TRUE(
        SalvaDocumento(db(), carico({{QStringLiteral("DSP01"), 1, euro("11"), 22}, {QStringLiteral("BAT02"), 1, euro("3"), 10}}))
            .salvato());
    EXPECT_EQ(ultimoAcquisto("DSP01"), euro("12")); // the later load's price, not this one's
    EXPECT_EQ(ultimoAcquisto("BAT02"), euro("3")); // an unload's price is no purchase price

    // A line at price 0 changes nothing; neither does an unload.
    db().execute(QStringLiteral("Delete From TRicambiMovim"));
    // This is now the only load line of BAT02, so the price stays at 3 because 0 is skipped and
    // not because a later load wins. The load repeats the number of the first one, which is
    // accepted since neither has a supplier.
    ASSERT_TRUE(SalvaDocumento(db(), carico({{QStringLiteral("BAT02"), 1, Currency(), 10}})).salvato());
    EXPECT_EQ(ultimoAcquisto("BAT02"), euro("3"));
    // The stored unload "U1" has no leading digits, so the next number is 1 and the proposal
    // stands. The line sells DSP01 at 15, which must not reach the purchase price.
    ASSERT_TRUE(SalvaDocumento(db(), scarico(QStringLiteral("1"), QStringLiteral("1"))).salvato());
    EXPECT_EQ(ultimoAcquisto("DSP01"), euro("12"));
    // Dated after every other document and the only load line left for DSP01, so its price
    // replaces 12.
    ASSERT_TRUE(SalvaDocumento(db(), carico({{QStringLiteral("DSP01"), 1, euro("13,5"), 22}}, "21/12/2026")).salvato());
    EXPECT_EQ(ultimoAcquisto("DSP01"), euro("13,5"));
}

TEST_P(MovimentiRicambi, AJobCardsDocumentKeepsItsCardWhenSavedAgain)
{
    const long long id = documento("3", Scarico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}}, scheda_);
    const auto t = caricaTestata(db(), id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->idScheda, scheda_);
    EXPECT_EQ(t->riferimentoScheda, "321 del 02/11/2026");
    // Documento has no field for the job card, so the save cannot pass one on. The card survives
    // only because updating a header leaves ID_Scheda alone.
    Documento d = scarico(QStringLiteral("3"), QStringLiteral("3"));
    d.id = id;
    d.righe.push_back({QStringLiteral("BAT02"), 2, euro("4"), 10});
    ASSERT_TRUE(SalvaDocumento(db(), d).salvato());
    EXPECT_EQ(conta(QStringLiteral("Select ID_Scheda From TPezziCarichi Where ID = ?"), {Value(id)}), scheda_);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim Where ID_PezziCarichi = ? and EU = -1"), {Value(id)}), 2);
    // The card's own references of its lines survive a save here.
    db().execute(QStringLiteral("Update TRicambiMovim Set RifDocNum = 'FT12', RifDocData = ? Where CodiceArticolo = 'DSP01'"),
        {Value(QDate(2026, 11, 5))});
    // Takes the lines the way the editor does: read by caricaRighe, held by RigheDocumento, handed
    // back by daSalvare. The save rewrites the lines whole, so a reference dropped at any of these
    // points would be lost from the database.
    RigheDocumento righe(*util);
    righe.carica(caricaRighe(db(), id));
    d.righe = righe.daSalvare();
    ASSERT_EQ(d.righe.size(), 2u);
    EXPECT_EQ(d.righe[0].rifDocNum, "FT12");
    EXPECT_EQ(d.righe[0].rifDocData, "05/11/2026");
    ASSERT_TRUE(SalvaDocumento(db(), d).salvato());
    // Read back as a date: the editor carries it as the text "05/11/2026", and the save has to
    // turn it into 5 November, not 11 May.
    const auto rif
        = database().rows(QStringLiteral("Select RifDocNum, RifDocData From TRicambiMovim Where CodiceArticolo = 'DSP01'"));
    ASSERT_EQ(rif.size(), 1u);
    EXPECT_EQ(rif[0][0].toString(), "FT12");
    EXPECT_EQ(rif[0][1].toDateTime().date(), QDate(2026, 11, 5));

    // A card deleted meanwhile leaves no reference.
    db().execute(QStringLiteral("Delete From TApparecchi"));
    // The header still holds the key of the deleted card, so the document must load all the same,
    // with an empty reference text.
    EXPECT_TRUE(caricaTestata(db(), id)->riferimentoScheda.isEmpty());
    // No document has this key, and the answer is nullopt rather than a header with default
    // values, so a caller can tell a deleted document from an empty one.
    EXPECT_FALSE(caricaTestata(db(), id + 100));
}

TEST_P(MovimentiRicambi, TheDeleteTakesTheHeaderAndItsLinesOnly)
{
    const long long uno = documento("1", Carico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("1"), 22}});
    const long long due = documento("2", Carico, "01/12/2026", {{QStringLiteral("BAT02"), 1, euro("1"), 22}});
    EliminaDocumento(db(), uno);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi")), 1);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim")), 1);
    // One line is left, so the single value read here identifies its document: it must belong to
    // the second one.
    EXPECT_EQ(conta(QStringLiteral("Select ID_PezziCarichi From TRicambiMovim")), due);
}

// Four documents are enough to tell the filters apart. A2 is stored after U1 with the same date
// and is expected before it, so the order has to settle equal dates as well.
TEST_P(MovimentiRicambi, TheListsFiltersSelectTheirDocumentsNewestFirst)
{
    documento("A1", Carico, "01/09/2026", {{QStringLiteral("DSP01"), 2, euro("10"), 22}}, 0, fornitore_, "Primo ordine");
    documento("U1", Scarico, "05/10/2026", {{QStringLiteral("BAT02"), 2, euro("2,25"), 10}}, scheda_, 0, "Riparazione");
    documento("A2", Carico, "05/10/2026", {}, 0, 0, "ordine urgente");
    documento("O'1", Carico, "20/11/2026", {{QStringLiteral("DSP01"), 1, euro("5"), 22}});
    struct Caso {
        FiltriDocumenti f;
        QStringList attesi;
    };
    // Starts from the default filters, which select everything, and lets each case set only what
    // it is about.
    const auto filtri = [](auto&& imposta) {
        FiltriDocumenti f;
        imposta(f);
        return f;
    };
    // The period includes both ends, so 05/10/2026 is still selected, and one invalid date drops
    // the whole period instead of emptying the list. Annotations match anywhere in the text:
    // "ordine" finds "Primo ordine" and "ordine urgente". In a number "%" works as a wildcard. The
    // apostrophes in "O'1" and "D'SP" must give a match and an empty list, not an SQL error.
    const Caso casi[] = {
        {filtri([](FiltriDocumenti&) {}), {"O'1", "A2", "U1", "A1"}},
        {filtri([](FiltriDocumenti& f) { f.tipo = u'E'; }), {"O'1", "A2", "A1"}},
        {filtri([](FiltriDocumenti& f) { f.tipo = u'U'; }), {"U1"}},
        {filtri([](FiltriDocumenti& f) { f.dataDal = "01/10/2026", f.dataAl = "05/10/2026"; }), {"A2", "U1"}},
        {filtri([](FiltriDocumenti& f) { f.dataDal = "01/10/2026", f.dataAl = "non data"; }), {"O'1", "A2", "U1", "A1"}},
        {filtri([](FiltriDocumenti& f) { f.numDoc = "A%"; }), {"A2", "A1"}},
        {filtri([](FiltriDocumenti& f) { f.numDoc = "O'1"; }), {"O'1"}},
        {filtri([](FiltriDocumenti& f) { f.annotazioni = "ordine"; }), {"A2", "A1"}},
        {filtri([](FiltriDocumenti& f) { f.annotazioni = "urgente"; }), {"A2"}},
        {filtri([&](FiltriDocumenti& f) { f.idFornitore = fornitore_; }), {"A1"}},
        {filtri([](FiltriDocumenti& f) { f.codArt = "DSP01"; }), {"O'1", "A1"}},
        {filtri([](FiltriDocumenti& f) { f.codArt = "D'SP"; }), {}},
    };
    for (const Caso& c : casi) EXPECT_EQ(numeri(condizioniDocumenti(c.f)), c.attesi) << c.attesi.join(u',').toStdString();

    // One row as the grid shows it: type letter, card number and total.
    const db::Statement tutti = condizioniDocumenti(FiltriDocumenti());
    const long long u1 = conta(QStringLiteral("Select ID From TPezziCarichi Where NumDoc = 'U1'"));
    // The total comes from the lines, since the document was stored without one: 2 x 2,25 = 4,50,
    // plus 10% VAT = 4,95. The two tabs after the type letter enclose the empty supplier.
    EXPECT_EQ(rigaDocumento(db(), tutti, u1), QStringLiteral("\t%1\t05/10/2026\tU1\tU\t\t321\tRiparazione\t4,95").arg(u1));
    const long long a2 = conta(QStringLiteral("Select ID From TPezziCarichi Where NumDoc = 'A2'"));
    // A document without lines ends with an empty total cell and not with "0,00".
    EXPECT_TRUE(rigaDocumento(db(), tutti, a2)->endsWith(QStringLiteral("\tordine urgente\t")));
    FiltriDocumenti soloScarichi;
    soloScarichi.tipo = u'U';
    // The document exists but is a load, so it fails the condition and gives nullopt, just as a
    // deleted one would.
    EXPECT_FALSE(rigaDocumento(db(), condizioniDocumenti(soloScarichi), a2));
}

// Real processes are used, each given the connection string, so numbers can stay unique only
// through a lock in the database; one held in a program's memory would not reach the others.
TEST_P(MovimentiRicambi, EightWorkstationsSavingUnloadsAtOnceNeverShareANumber)
{
    constexpr int Ciascuna = 15;
    std::vector<std::unique_ptr<QProcess>> postazioni;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        // Half save as the documents program does, half as the job card does.
        const bool scheda = i % 2 == 1;
        p->start(test::buildPath(DOCUMENTS_TEST_WORKER),
            {database().connectionString(), QString::number(Ciascuna),
                scheda ? QStringLiteral("scheda") : QStringLiteral("documenti"), QString::number(1000 * (i + 1))});
        // If a worker does not start, the assertion leaves the test and the vector destroys the
        // processes already running, which QProcess kills in its destructor.
        ASSERT_TRUE(p->waitForStarted(10000));
        postazioni.push_back(std::move(p));
    }
    for (auto& p : postazioni) {
        // The limit is ten minutes for each worker, in place of Qt's default of 30 seconds,
        // because the workers wait for one another's lock. All must have ended before the rows are
        // counted.
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi Where TipoMov = -1")), 8 * Ciascuna);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From (Select Distinct NumDoc From TPezziCarichi Where TipoMov = -1) t")),
        8 * Ciascuna);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi Where ID_Scheda <> 0")), 4 * Ciascuna);
    // 120 unloads with 120 different numbers and a highest of 120 leave no gaps: the numbers are 1
    // to 120, shared between the two kinds of program.
    EXPECT_EQ(conta(QStringLiteral("Select Max(Val(NumDoc)) From TPezziCarichi Where TipoMov = -1")), 8 * Ciascuna);
}

// The TEST_P bodies above run only through this line, once for each engine that engines() returns;
// the last argument puts the engine into the test's name.
INSTANTIATE_TEST_SUITE_P(Motori, MovimentiRicambi, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
