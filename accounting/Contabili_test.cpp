// The accounting class against the private MariaDB server: journal, balances, deletion,
// stock and lots, through the factory as a caller binds it.
#include "accounting/MariaFixture.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <map>

namespace fx::test {
namespace {

// Lets amounts be written as plain numbers. In the expected lines further down, a bare {} beside
// it is a default Currency, which stands for zero.
Currency eur(double v)
{
    return Currency::fromDouble(v);
}

// A chart of accounts with its level rows, the settings row and one customer.
class Contabilita : public MariaTest {
protected:
    // Builds the smallest set of books on which a document can be posted. The order matters:
    // accounts first, then the settings row and the party that refer to their IDs, and last the
    // recordset that reads the settings.
    void SetUp() override
    {
        MariaTest::SetUp();
        // A skip or a fatal assertion in the base SetUp only returns from that function, so it has
        // to be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Message boxes are recorded as "title: prompt" and answered at once with a default
        // answer, so no test waits for an operator. The hook captures this and must be taken out
        // again in TearDown.
        ui::setDialogHook([this](const ui::DialogRequest& r) {
            messages.push_back(r.title + QStringLiteral(": ") + r.prompt);
            return ui::DialogAnswer{};
        });
        // Level rows: group, ledger, account.
        for (const auto& [g, m, c] : std::vector<std::tuple<QString, int, int>>{{"A", 1, 0}, {"A", 10, 0}, {"A", 10, 1},
                 {"A", 20, 0}, {"A", 20, 1}, {"R", 1, 0}, {"R", 30, 0}, {"R", 30, 1}, {"P", 1, 0}, {"P", 40, 0}, {"P", 40, 1}})
            insert(QStringLiteral("Insert Into TConti (Gruppo, Mastro, Conto, SottoConto) Values (?, ?, ?, 0)"), {g, m, c});
        // A posting account has a SottoConto other than 0, which sets it apart from the level rows
        // above. The generated ID is returned because documents, settings and entry lines refer to
        // accounts by ID.
        auto leaf = [&](const char* g, int m, int c, int s) {
            return std::int32_t(
                insert(QStringLiteral("Insert Into TConti (Gruppo, Mastro, Conto, SottoConto) Values (?, ?, ?, ?)"),
                    {QString::fromLatin1(g), m, c, s}));
        };
        // These two sit under ledger 10 account 1 and ledger 40 account 1, the same pairs that the
        // settings row names as MastroCli, ContoCli, MastroForn and ContoForn.
        cliente = leaf("A", 10, 1, 1);
        fornitore = leaf("P", 40, 1, 1);
        merci = leaf("R", 30, 1, 1);
        iva = leaf("P", 40, 1, 2);
        sconti = leaf("R", 30, 1, 2);
        trasporto = leaf("R", 30, 1, 3);
        imballo = leaf("R", 30, 1, 4);
        varie = leaf("R", 30, 1, 5);
        costiOmaggi = leaf("R", 30, 1, 6);
        erarioOmaggi = leaf("A", 20, 1, 1);
        ritenute = leaf("A", 20, 1, 2);
        acquisti = leaf("R", 30, 1, 7);
        ivaAcquisti = leaf("A", 20, 1, 3);
        // The eleven bound IDs fill the first eleven columns by position, so a change in the
        // column list needs the same change in the value list. The reason codes 1 to 5 are
        // literals; the first of them is read back as IDCausale in the sales invoice test.
        insert(QStringLiteral("Insert Into TPuntatori (ScontiVendite, MerciVendite, IvaVendite, RimbSpeseTrasp, RimbSpeseImb, "
                              "RimbSpeseDiv, ContoCostiOmaggi, ContoErarioIvaOmaggi, ContoErarioRitenuteSubite, MerciAcquisti, "
                              "IvaAcquisti, CausaleFattEmesse, CausEmissAutoFattura, CausaleNCemessa, CausaleFattAcquisto, "
                              "CausaleNCricevuta, MastroCli, ContoCli, MastroForn, ContoForn) "
                              "Values (?,?,?,?,?,?,?,?,?,?,?,1,2,3,4,5,10,1,40,1)"),
            {sconti, merci, iva, trasporto, imballo, varie, costiOmaggi, erarioOmaggi, ritenute, acquisti, ivaAcquisti});
        // One party has both a customer and a supplier account, so the same ID serves sales and
        // purchase documents, and its totals must add up over the two.
        parte = std::int32_t(insert(QStringLiteral("Insert Into TAnagrafiche (RagioneSociale, ID_ContoCli, ID_ContoForn) "
                                                   "Values ('Rossi', ?, ?)"),
            {cliente, fornitore}));
        // AperturaDataBase has no connection string among its parameters, so the string is handed
        // over here first.
        bu->InitializeLibrary(cs());
        std::unique_ptr<db::Recordset> ditta;
        // The settings row must exist by now, since puntatori is opened on it. The company
        // recordset is not needed by the tests and ends with this function.
        bu->AperturaDataBase(conn, ditta, puntatori);
    }
    void TearDown() override
    {
        // The recordset goes before the connection it was opened with, and the hook goes before
        // the fixture whose messages list it writes to.
        puntatori.reset();
        conn.reset();
        ui::setDialogHook(nullptr);
        MariaTest::TearDown();
    }

    // A document head; the amounts not given are 0.
    std::int32_t documento(const QString& tipo, std::map<QString, Value> campi = {})
    {
        // emplace leaves a key alone that is already there, so what the test passes in wins over
        // these defaults. A test giving Num 7 keeps 7 and does not get 12.
        campi.emplace(QStringLiteral("TipoDoc"), tipo);
        campi.emplace(QStringLiteral("SiglaNum"), QStringLiteral("_"));
        campi.emplace(QStringLiteral("Num"), 12);
        // The document date and the registration date are one day apart on purpose of comparison:
        // a test can tell which of them ended up in a given column.
        campi.emplace(QStringLiteral("Data"), QStringLiteral("2024-03-05"));
        campi.emplace(QStringLiteral("DataReg"), QStringLiteral("2024-03-06"));
        campi.emplace(QStringLiteral("Anagr_ID"), parte);
        // Names, marks and values grow in the same pass over the map, so the nth question mark
        // belongs to the nth column whatever order the keys have.
        QStringList names, marks;
        Params values;
        for (const auto& [k, v] : campi) {
            names << k;
            marks << QStringLiteral("?");
            values.push_back(v);
        }
        // Column names cannot be bound and are put into the text; they are literals from the
        // tests. The amounts and texts themselves are bound.
        return std::int32_t(
            insert(QStringLiteral("Insert Into TDocTestate (%1) Values (%2)").arg(names.join(u','), marks.join(u',')), values));
    }

    // Every account's totals, for comparing before and after.
    std::vector<std::vector<Value>> totali()
    {
        // Rows are ordered by ID so that two results can be compared position by position. An
        // account or party inserted between two calls makes them differ, so the first call belongs
        // after such inserts.
        std::vector<std::vector<Value>> out;
        for (const QString& t : {QStringLiteral("TConti"), QStringLiteral("TAnagrafiche")}) {
            auto rs = db().openRecordset(QStringLiteral("Select ID, TotDare, TotAvere From %1 Order By ID").arg(t));
            for (; !rs->eof(); rs->moveNext()) out.push_back({rs->value(0), rs->value(1), rs->value(2)});
        }
        return out;
    }

    // account -> (debit, credit) summed over the entry's lines.
    std::map<std::int32_t, std::pair<Currency, Currency>> righe(std::int32_t mov)
    {
        // Several lines on one account are added together, so a comparison shows the amounts per
        // account and not how many lines carry them. An account with a zero line still appears as
        // a key, while an unknown entry gives an empty map.
        std::map<std::int32_t, std::pair<Currency, Currency>> out;
        auto rs = db().openRecordset(QStringLiteral("Select ID_Conto, Dare, Avere From TMovContDett Where ID_MovCont = ?"),
            db::CursorType::ForwardOnly, {mov});
        for (; !rs->eof(); rs->moveNext()) {
            auto& p = out[std::int32_t(rs->value(0).toInt())];
            p.first += rs->value(1).toCurrency();
            p.second += rs->value(2).toCurrency();
        }
        return out;
    }

    // Reads the first row without asking for the end, so the ID must be that of an existing
    // account.
    std::pair<Currency, Currency> conto(std::int32_t id)
    {
        auto rs = db().openRecordset(
            QStringLiteral("Select TotDare, TotAvere From TConti Where ID = ?"), db::CursorType::ForwardOnly, {id});
        return {rs->value(0).toCurrency(), rs->value(1).toCurrency()};
    }
    // SottoConto 0 selects a level row and never a posting account: A, 10, 1 is the account level,
    // A, 10, 0 the ledger and A, 1, 0 the group. The combination must be among those inserted in
    // SetUp.
    std::pair<Currency, Currency> livello(const char* g, int m, int c)
    {
        auto rs = db().openRecordset(QStringLiteral("Select TotDare, TotAvere From TConti Where Gruppo = ? and Mastro = ? "
                                                    "and Conto = ? and SottoConto = 0"),
            db::CursorType::ForwardOnly, {QString::fromLatin1(g), m, c});
        return {rs->value(0).toCurrency(), rs->value(1).toCurrency()};
    }

    // Zero until SetUp has inserted the rows; expected values that use these IDs must therefore be
    // built inside a test body.
    std::int32_t cliente = 0, fornitore = 0, merci = 0, iva = 0, sconti = 0, trasporto = 0, imballo = 0, varie = 0,
                 costiOmaggi = 0, erarioOmaggi = 0, ritenute = 0, acquisti = 0, ivaAcquisti = 0, parte = 0;
    // Declared ahead of puntatori, and members are destroyed in reverse order, so the recordset is
    // released first even when TearDown does not reset them.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Recordset> puntatori;
    // In the order in which the boxes were shown; a test that looks at a second call clears it in
    // between.
    QStringList messages;
};

using Lines = std::map<std::int32_t, std::pair<Currency, Currency>>;

// Follows one invoice through the whole posting: the entry's lines, its head, the link back from
// the document, the totals on the levels above and the totals of the party.
TEST_F(Contabilita, ASalesInvoiceBecomesOneEntryWithItsTotalsOnEveryLevel)
{
    // Net 100 and VAT 22 make the 122 to be paid, so debit and credit of the entry both come to
    // 122.
    const std::int32_t doc
        = documento(QStringLiteral("FV"), {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}, {"TotDaPagare", eur(122)}});
    const std::int32_t mov = bu->RegFattInPrimaNota(doc, cs(), *puntatori);
    ASSERT_GT(mov, 0);
    EXPECT_EQ(righe(mov), (Lines{{cliente, {eur(122), eur(0)}}, {merci, {eur(0), eur(100)}}, {iva, {eur(0), eur(22)}}}));
    auto head = db().openRecordset(QStringLiteral("Select DataMovimento, IDCausale, Sigla, Descrizione, DataDocumento, NDoc, "
                                                  "ID_Testata, Importo, TipoReg From TMovCont Where ID = ?"),
        db::CursorType::ForwardOnly, {mov});
    // The movement takes the registration date, 6 March, while the document date below stays 5
    // March.
    EXPECT_EQ(head->value(0).toDateTime().date(), QDate(2024, 3, 6));
    EXPECT_EQ(head->value(1).toInt(), 1);
    // C marks the customer side; the purchase invoice test finds F in the same column.
    EXPECT_EQ(head->value(2).toString(), QStringLiteral("C"));
    // The series "_" does not show in the number. A real series does, as in B/7 for the purchase
    // invoice.
    EXPECT_EQ(head->value(3).toString(), QStringLiteral("NS. FV N. 12 del 05/03/2024"));
    EXPECT_EQ(head->value(4).toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(head->value(5).toString(), QStringLiteral("12"));
    EXPECT_EQ(head->value(6).toInt(), doc);
    EXPECT_EQ(head->value(7).toCurrency(), eur(122));
    EXPECT_EQ(head->value(8).toInt(), 1);
    // The document keeps the ID of its entry, which is how the two are tied together in both
    // directions.
    EXPECT_EQ(one(QStringLiteral("Select ID_MovCont From TDocTestate Where ID = ?"), {doc}).toInt(), mov);

    // The 122 is added to the posting account and to three level rows above it: account, ledger
    // and group. Missing one of them would leave the chart's levels in disagreement.
    EXPECT_EQ(conto(cliente), std::make_pair(eur(122), eur(0)));
    EXPECT_EQ(livello("A", 10, 1), std::make_pair(eur(122), eur(0)));
    EXPECT_EQ(livello("A", 10, 0), std::make_pair(eur(122), eur(0)));
    EXPECT_EQ(livello("A", 1, 0), std::make_pair(eur(122), eur(0)));
    EXPECT_EQ(conto(merci), std::make_pair(eur(0), eur(100)));
    // The credit side climbs in the same way in its own group. Only the goods account was touched
    // in R, so the group shows exactly 100.
    EXPECT_EQ(livello("R", 1, 0), std::make_pair(eur(0), eur(100)));
    // The party's totals are the sums over its customer and supplier accounts.
    EXPECT_EQ(one(QStringLiteral("Select TotDare From TAnagrafiche Where ID = ?"), {parte}).toCurrency(), eur(122));
    // The supplier account has not moved and the customer account has no credit, so the sum is 0.
    EXPECT_EQ(one(QStringLiteral("Select TotAvere From TAnagrafiche Where ID = ?"), {parte}).toCurrency(), eur(0));
}

// Checks the double entry for each kind by the lines it writes. In each case the debits equal the
// credits, which is a quick test for a new row in the table.
TEST_F(Contabilita, EachKindOfDocumentGetsItsLines)
{
    struct Case {
        const char* name;
        QString tipo;
        std::map<QString, Value> campi;
        // Called after the posting. The lambdas reach the fixture's account IDs through the
        // captured this.
        std::function<Lines()> expected;
    };
    // The sales cases leave TotDaPagare at 0 and still expect the full customer debit, so that
    // amount comes from net plus VAT and not from the document's total to pay.
    const std::vector<Case> cases{
        {"discount and transport", "FV",
            {{"ImportoNetto", eur(100)}, {"ImportoScontoEffettivo", eur(10)}, {"SpeseTrasp", eur(5)}, {"TotIva", eur(22)}},
            [&] {
                // The goods line is the net with the discount put back and the transport taken
                // out: 100 + 10 - 5 = 105. Debits 122 + 10 and credits 105 + 5 + 22 both give 132.
                return Lines{{cliente, {eur(122), {}}}, {sconti, {eur(10), {}}}, {merci, {{}, eur(105)}},
                    {trasporto, {{}, eur(5)}}, {iva, {{}, eur(22)}}};
            }},
        {"packing and sundry", "FI",
            {{"ImportoNetto", eur(100)}, {"SpeseImballo", eur(3)}, {"SpeseVarie", eur(2)}, {"TotIva", eur(22)}},
            [&] {
                // Packing and sundry costs are part of the net and get accounts of their own,
                // leaving 100 - 3 - 2 = 95 for goods.
                return Lines{{cliente, {eur(122), {}}}, {merci, {{}, eur(95)}}, {imballo, {{}, eur(3)}}, {varie, {{}, eur(2)}},
                    {iva, {{}, eur(22)}}};
            }},
        {"withholding rounded to cents", "FD",
            {{"ImportoNetto", eur(1000.005)}, {"CodRitAcconto", "A1"}, {"PercRitAcconto", 20.0}},
            [&] {
                // 20 percent of 1000.005 is 200.001, which is posted as 200. The net itself keeps
                // its third decimal, and the VAT line is written even though it is zero.
                return Lines{{cliente, {eur(1000.005), eur(200)}}, {merci, {{}, eur(1000.005)}}, {iva, {{}, {}}},
                    {ritenute, {eur(200), {}}}};
            }},
        {"agent's contribution on half the net", "FC",
            {{"ImportoNetto", eur(1000)}, {"ApplicaEnasarco", 1}, {"AliqEnasarco", 8.5}},
            [&] {
                // Half of 1000 is 500, and 8.5 percent of that is 42.5. It is credited to the
                // customer and debited to the same account as a withholding.
                return Lines{
                    {cliente, {eur(1000), eur(42.5)}}, {merci, {{}, eur(1000)}}, {iva, {{}, {}}}, {ritenute, {eur(42.5), {}}}};
            }},
        {"free goods without VAT recharge", "FV",
            {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}, {"TotImpOmaggi", eur(10)}, {"TotIvaOmaggi", eur(2.2)}},
            [&] {
                // The customer is relieved of goods and VAT, 10 + 2.2 = 12.2, which becomes a
                // cost. The 2.2 also moves from the VAT account to the one for VAT on free goods,
                // so both sides total 136.4.
                return Lines{{cliente, {eur(122), eur(12.2)}}, {merci, {{}, eur(100)}}, {iva, {eur(2.2), eur(22)}},
                    {costiOmaggi, {eur(12.2), {}}}, {erarioOmaggi, {{}, eur(2.2)}}};
            }},
        {"free goods with VAT recharge", "AF",
            {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}, {"TotImpOmaggi", eur(10)}, {"TotIvaOmaggi", eur(2.2)},
                {"RivalsaIvaOmaggio", 1}},
            [&] {
                // With the recharge the customer still owes the 2.2 of VAT, so only the 10 of
                // goods is credited and the account for VAT on free goods gets no line.
                return Lines{
                    {cliente, {eur(122), eur(10)}}, {merci, {{}, eur(100)}}, {iva, {{}, eur(22)}}, {costiOmaggi, {eur(10), {}}}};
            }},
        {"credit note issued", "NC", {{"ImportoNetto", eur(50)}, {"TotIva", eur(11)}, {"TotDaPagare", eur(61)}},
            [&] {
                // The mirror image of a sale: the customer is credited with 50 + 11 = 61, and
                // goods and VAT are debited.
                return Lines{{cliente, {{}, eur(61)}}, {merci, {eur(50), {}}}, {iva, {eur(11), {}}}};
            }},
        {"credit note received", "NR", {{"ImportoNetto", eur(50)}, {"TotIva", eur(11)}, {"TotDaPagare", eur(61)}},
            [&] {
                // Uses the supplier and purchase accounts, with the supplier debited because the
                // note lowers what is owed to it.
                return Lines{{fornitore, {eur(61), {}}}, {acquisti, {{}, eur(50)}}, {ivaAcquisti, {{}, eur(11)}}};
            }},
    };
    // The cases share one database and one party, so account totals pile up from case to case.
    // Reading the lines by entry ID keeps the cases apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t doc = documento(c.tipo, c.campi);
        const std::int32_t mov = bu->RegFattInPrimaNota(doc, cs(), *puntatori);
        // A failure here ends the whole test and not just the case, since the later comparison
        // would have no entry to read.
        ASSERT_GT(mov, 0);
        EXPECT_EQ(righe(mov), c.expected());
    }
}

// One article line with a split payment VAT code is enough to turn the whole document, even with
// ordinary lines beside it.
TEST_F(Contabilita, SplitPaymentTakesTheVatBackFromTheCustomer)
{
    // Only 22S carries the flag. The document also gets a line with XX, which has no row in TIva,
    // to show that an unknown code does not disturb the posting.
    db().execute(QStringLiteral("Insert Into TIva (CodIva, SplitPayment) Values ('22', 0), ('22S', 1)"));
    const std::int32_t doc = documento(QStringLiteral("FV"), {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}});
    db().execute(QStringLiteral("Insert Into TDocRighe (ID_DocTestata, CodArt, CodIva) Values (?, 'A', '22'), (?, 'B', '22S'), "
                                "(?, 'C', 'XX')"),
        {doc, doc, doc});
    const std::int32_t mov = bu->RegFattInPrimaNota(doc, cs(), *puntatori);
    // The full 22 is credited to the customer again and debited to VAT, not a share for the one
    // flagged line of three. The customer is left owing the net of 100, and the VAT account
    // balances out.
    EXPECT_EQ(righe(mov), (Lines{{cliente, {eur(122), eur(22)}}, {merci, {{}, eur(100)}}, {iva, {eur(22), eur(22)}}}));
}

// For a purchase invoice the accounts and amounts are not worked out from the head: they are
// copied from the rows prepared in TContiFattura.
TEST_F(Contabilita, PurchaseInvoiceTakesItsPreparedLinesAndSeriesNumbers)
{
    const std::int32_t doc = documento(QStringLiteral("FA"), {{"SiglaNum", "B"}, {"Num", 7}, {"TotDaPagare", eur(61)}});
    // The supplier's credit of 61 equals the debits of 50 and 11. These rows have to be there
    // before the posting, which reads them.
    db().execute(QStringLiteral("Insert Into TContiFattura (ID_Fattura, ID_Conto, Dare, Avere) Values "
                                "(?, ?, 0, 61), (?, ?, 50, 0), (?, ?, 11, 0)"),
        {doc, fornitore, doc, acquisti, doc, ivaAcquisti});
    const std::int32_t mov = bu->RegFattInPrimaNota(doc, cs(), *puntatori);
    EXPECT_EQ(righe(mov), (Lines{{fornitore, {{}, eur(61)}}, {acquisti, {eur(50), {}}}, {ivaAcquisti, {eur(11), {}}}}));
    // The series other than "_" goes before the number with a slash, and the text starts with VS.
    // where the sales invoice has NS.
    EXPECT_EQ(one(QStringLiteral("Select Descrizione From TMovCont Where ID = ?"), {mov}).toString(),
        QStringLiteral("VS. Fattura N.B/7 del 05/03/2024"));
    EXPECT_EQ(one(QStringLiteral("Select Sigla From TMovCont Where ID = ?"), {mov}).toString(), QStringLiteral("F"));
}

TEST_F(Contabilita, AnOtherKindGetsNoEntry)
{
    // Starts with a stale entry number, so that the 0 found afterwards must have been written by
    // the call and cannot be the column's old content.
    const std::int32_t doc = documento(QStringLiteral("DT"), {{"ID_MovCont", 99}});
    // 0 is a normal answer here and not an error; callers must not take it for an entry's ID.
    EXPECT_EQ(bu->RegFattInPrimaNota(doc, cs(), *puntatori), 0);
    EXPECT_EQ(one(QStringLiteral("Select ID_MovCont From TDocTestate Where ID = ?"), {doc}).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovCont")).toInt(), 0);
}

// Posting does not look whether the document already has an entry. Preventing a double posting is
// up to the caller.
TEST_F(Contabilita, RegisteringTwiceWritesASecondEntryThatTheDocumentKeeps)
{
    const std::int32_t doc = documento(QStringLiteral("FV"), {{"ImportoNetto", eur(100)}});
    const std::int32_t first = bu->RegFattInPrimaNota(doc, cs(), *puntatori);
    const std::int32_t second = bu->RegFattInPrimaNota(doc, cs(), *puntatori);
    EXPECT_NE(first, second);
    // The link is overwritten, so the first entry can no longer be reached from the document's
    // ID_MovCont, although its own row still names the document.
    EXPECT_EQ(one(QStringLiteral("Select ID_MovCont From TDocTestate Where ID = ?"), {doc}).toInt(), second);
    // Both entries count in the totals: 100 + 100 = 200.
    EXPECT_EQ(conto(merci).second, eur(200));
}

TEST_F(Contabilita, ReversingTheEntriesBringsEveryTotalBack)
{
    // Taken once the accounts and the party exist. Inserting the documents does not alter it, only
    // posting does.
    const auto before = totali();
    const std::int32_t fv = documento(QStringLiteral("FV"),
        {{"ImportoNetto", eur(100)}, {"ImportoScontoEffettivo", eur(10)}, {"SpeseTrasp", eur(5)}, {"TotIva", eur(22)},
            {"TotDaPagare", eur(122)}});
    // The note moves the opposite sides of the same accounts, so a reversal that mixed up debit
    // and credit would not come back to the start.
    const std::int32_t nc
        = documento(QStringLiteral("NC"), {{"ImportoNetto", eur(50)}, {"TotIva", eur(11)}, {"TotDaPagare", eur(61)}});
    const std::int32_t m1 = bu->RegFattInPrimaNota(fv, cs(), *puntatori);
    const std::int32_t m2 = bu->RegFattInPrimaNota(nc, cs(), *puntatori);
    // Makes sure that posting changed something; otherwise the equality at the end would hold even
    // if neither call did any work.
    EXPECT_NE(totali(), before);
    bu->CancMovCont(m1, cs());
    bu->CancMovCont(m2, cs());
    // Covers posting accounts, level rows and the party's totals at once, as totali reads both
    // tables in full.
    EXPECT_EQ(totali(), before);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovCont")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovContDett")).toInt(), 0);
}

// The server's warnings on the reversal's statements reach the operator in one box; a clean
// reversal shows none.
TEST_F(Contabilita, TheServersWarningsOnAReversalAreShown)
{
    // Writes an entry with one debit line by hand and without adding it to the totals, so a
    // reversal takes the account below zero. The amount goes in as text and keeps its decimals as
    // written.
    auto voce = [&](const char* dare) {
        const long long mov = insert(QStringLiteral("Insert Into TMovCont (Importo) Values (0)"));
        insert(QStringLiteral("Insert Into TMovContDett (ID_MovCont, ID_Conto, Dare, Avere) Values (?, ?, ?, 0)"),
            {mov, merci, QString::fromLatin1(dare)});
        return std::int32_t(mov);
    };
    bu->CancMovCont(voce("12.50"), cs());
    // Asked before the column is changed, to show that an ordinary reversal gives no box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // The reversal subtracts what the line says without checking that it was ever added: 0 - 12.5
    // = -12.5.
    EXPECT_EQ(conto(merci).first, eur(-12.5));

    // Totals kept to the cent: a line of four decimals is truncated by the column.
    db().execute(QStringLiteral("ALTER TABLE TConti MODIFY TotDare DECIMAL(19,2) DEFAULT 0"));
    // The account stands at -12.50, and taking off 1.2345 gives -13.7345, which a column of two
    // decimals cannot hold.
    bu->CancMovCont(voce("1.2345"), cs());
    // Fatal on failure, since the next check reads the first element.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    // The expected line ends in a space and a line break; trimming it makes the search independent
    // of how the box ends its text.
    const QString riga = QStringLiteral("CancMovCont_1265 Data truncated for column 'TotDare' at row 1 \n");
    EXPECT_TRUE(messages[0].contains(riga.trimmed())) << messages[0].toStdString();
    // The warning informs and does not stop the work: the lines of both entries are gone.
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovContDett")).toInt(), 0) << "the reversal itself is done";
}

// An entry can be a payment, a deposit or the invoice itself, and reversing it must not reopen a
// document that it did not settle.
TEST_F(Contabilita, ReversalSetsBackToUnpaidOnlyWhatItPaid)
{
    struct Case {
        int tipoReg, acconto;
        bool unpaid;
    };
    // Type 2 reopens the document without the deposit flag, and type 1 does so only with it. Type
    // 3 leaves it paid even with the flag, so the flag alone does not decide.
    for (const Case c : {Case{2, 0, true}, Case{1, 1, true}, Case{3, 1, false}, Case{1, 0, false}}) {
        SCOPED_TRACE(QStringLiteral("TipoReg %1 Acconto %2").arg(c.tipoReg).arg(c.acconto).toStdString());
        const std::int32_t doc = documento(QStringLiteral("FV"), {{"Saldata", 1}});
        // Document and due date both start as paid, so a 0 afterwards comes from the reversal.
        const long long due = insert(QStringLiteral("Insert Into TScadenziario (ID_Doc, Saldata) Values (?, 1)"), {doc});
        // The entry has no lines, which keeps the account totals out of this test.
        const long long mov = insert(QStringLiteral("Insert Into TMovCont (ID_Testata, ID_Scadenza, TipoReg, Acconto, Importo) "
                                                    "Values (?, ?, ?, ?, 30)"),
            {doc, due, c.tipoReg, c.acconto});
        bu->CancMovCont(std::int32_t(mov), cs());
        EXPECT_EQ(one(QStringLiteral("Select Saldata From TDocTestate Where ID = ?"), {doc}).toInt(), c.unpaid ? 0 : 1);
        // The due date named by the entry is reopened in all four cases, also where the document
        // itself stays paid.
        EXPECT_EQ(one(QStringLiteral("Select Saldata From TScadenziario Where ID = ?"), {due}).toInt(), 0);
        EXPECT_TRUE(one(QStringLiteral("Select ID From TMovCont Where ID = ?"), {mov}).isNull());
    }
}

TEST_F(Contabilita, AnAccountZeroIsRefusedBeforeAnythingIsWritten)
{
    // Only the VAT account is missing while the customer and goods accounts are valid, so a
    // posting that wrote its lines one by one would leave some of them behind.
    db().execute(QStringLiteral("Update TPuntatori Set IvaVendite = 0"));
    std::unique_ptr<db::Recordset> ditta, fresh;
    std::unique_ptr<db::Connection> c2;
    // The fixture's puntatori was opened before the change, so the settings are opened again for
    // the 0 to be seen.
    bu->AperturaDataBase(c2, ditta, fresh);
    const auto before = totali();
    const std::int32_t doc = documento(QStringLiteral("FV"), {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}});
    EXPECT_THROW(bu->RegFattInPrimaNota(doc, cs(), *fresh), ComError);
    // Two boxes in a fixed order: first the cause, then the consequence that the accounts were not
    // updated.
    EXPECT_EQ(messages,
        (QStringList{QStringLiteral("Errore: Errore. Il codice conto è 0"),
            QStringLiteral("Errore: I conti non sono stati aggiornati.")}));
    // Neither head nor lines remain, and the totals are as before, so the refusal leaves no half
    // entry.
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovCont")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovContDett")).toInt(), 0);
    EXPECT_EQ(totali(), before);

    messages.clear();
    // Called directly, the same zero account is reported with two boxes but without an exception.
    // A caller of AumentaConto cannot learn of the refusal from the call itself.
    bu->AumentaConto(0, eur(5), eur(5), cs());
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(totali(), before);
}

// One set of documents is read by each balance method, so that the differences between their rules
// show in the numbers.
TEST_F(Contabilita, BalancesAndTurnoverAsTheyAreComputed)
{
    const std::int32_t altra = std::int32_t(insert(QStringLiteral("Insert Into TAnagrafiche (RagioneSociale) Values ('Vuota')")));
    // 100 unpaid and dated on the first day of the range used below; it is also the document that
    // the deposit belongs to.
    const std::int32_t f1 = documento(QStringLiteral("FV"), {{"TotDaPagare", eur(100)}, {"ID_Rappr", 7}, {"Data", "2024-01-10"}});
    documento(QStringLiteral("FI"), {{"TotDaPagare", eur(50)}, {"ID_Rappr", 7}, {"Data", "2024-01-31"}});
    // Saldata 3 makes this amount count against the balance: the 20 is subtracted and not added.
    // Its date lies one day after the range.
    documento(QStringLiteral("FV"), {{"TotDaPagare", eur(20)}, {"Saldata", 3}, {"ID_Rappr", 7}, {"Data", "2024-02-01"}});
    // Paid, so it is absent from the balances, but it is part of the turnover.
    documento(QStringLiteral("FV"), {{"TotDaPagare", eur(1000)}, {"Saldata", 1}, {"ID_Rappr", 7}, {"Data", "2024-01-15"}});
    // Paid and of kind FC: its 7 appears neither in the customer balance nor in the customer
    // turnover of 1170.
    documento(QStringLiteral("FC"), {{"TotDaPagare", eur(7)}, {"Saldata", 1}});
    documento(QStringLiteral("NC"), {{"TotDaPagare", eur(15)}, {"Saldata", 1}});
    documento(QStringLiteral("FA"), {{"TotDaPagare", eur(80)}});
    // A missing amount in a sum is passed over; the party's results are the same as if this
    // document were not there.
    documento(QStringLiteral("FV"), {{"TotDaPagare", Value::null()}});
    // Only the 30 has the deposit flag. The 99 must not lower a balance.
    insert(QStringLiteral("Insert Into TMovCont (ID_Testata, Importo, Acconto) Values (?, 30, 1), (?, 99, 0)"), {f1, f1});

    struct Case {
        const char* what;
        std::function<Currency()> call;
        Currency expected;
    };
    // Both ends are midnight of days on which a document is dated, which puts the limits
    // themselves to the test.
    const QDateTime jan10(QDate(2024, 1, 10), QTime(0, 0)), jan31(QDate(2024, 1, 31), QTime(0, 0));
    // The customer's 100 is 100 + 50 unpaid, less the 20 with Saldata 3 and the 30 deposit.
    // Turnover adds the paid 1000 and the 20, giving 1170, and takes off the credit note of 15.
    // The flag is case sensitive: "c" is treated as a supplier, and its 80 is lowered by the same
    // 20 and 30.
    const std::vector<Case> cases{
        {"customer still due", [&] { return bu->CalcResiduoAnagrafica(parte, "C", cs()); }, eur(100)},
        {"lower-case flag is a supplier", [&] { return bu->CalcResiduoAnagrafica(parte, "c", cs()); }, eur(80 - 20 - 30)},
        {"party without documents", [&] { return bu->CalcResiduoAnagrafica(altra, "C", cs()); }, eur(0)},
        {"customer turnover", [&] { return bu->CalcFatturatoAnagrafica(parte, "C", cs()); }, eur(1170 - 15)},
        {"supplier turnover", [&] { return bu->CalcFatturatoAnagrafica(parte, "F", cs()); }, eur(80 - 15)},
        {"document less its deposits", [&] { return bu->CalcResiduoFattura(f1, cs()); }, eur(70)},
        {"missing document", [&] { return bu->CalcResiduoFattura(99999, cs()); }, eur(0)},
        {"agent", [&] { return bu->CalcResiduoRappr(7, cs()); }, eur(150 - 20 - 30)},
        {"agent, both ends included", [&] { return bu->CalcResiduoRapprPerData(7, cs(), jan10, jan31); }, eur(150 - 30)},
        {"agent, a range with nothing",
            [&] {
                // The deposit of 30 does not make this negative: it counts only when its document
                // falls in the range.
                return bu->CalcResiduoRapprPerData(
                    7, cs(), QDateTime(QDate(2023, 1, 1), QTime()), QDateTime(QDate(2023, 2, 1), QTime()));
            },
            eur(0)},
        {"not used", [&] { return bu->CalcResiduoCliente(parte, nullptr); }, eur(0)},
    };
    // The methods only read, so the cases do not depend on their order. The one marked not used
    // answers 0 without needing a connection, even for a party with open documents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.expected);
    }
}

// A single document has no sum to hide a missing amount in, so the call raises ComError, unlike
// the party balances, which pass over it.
TEST_F(Contabilita, ADocumentWithoutAmountFailsItsBalance)
{
    const std::int32_t doc = documento(QStringLiteral("FV"), {{"TotDaPagare", Value::null()}});
    EXPECT_THROW(bu->CalcResiduoFattura(doc, cs()), ComError);
}

// The balance at a date comes from the posted entries up to and including that day, joined by
// certain documents that count whatever the day.
TEST_F(Contabilita, AccountBalanceOfAPartyAtADate)
{
    const std::int32_t fv = documento(QStringLiteral("FV"),
        {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}, {"TotDaPagare", eur(122)}, {"Data", "2024-03-05"}});
    bu->RegFattInPrimaNota(fv, cs(), *puntatori);
    // Dated 1 April but registered on 6 March like the others, which shows that the document date
    // is the one compared.
    const std::int32_t nr = documento(
        QStringLiteral("NR"), {{"ImportoNetto", eur(50)}, {"TotIva", eur(11)}, {"TotDaPagare", eur(61)}, {"Data", "2024-04-01"}});
    bu->RegFattInPrimaNota(nr, cs(), *puntatori);
    // Never posted, and still its 9 is found in all three results because of Saldata 6.
    documento(QStringLiteral("FV"), {{"TotDaPagare", eur(9)}, {"Saldata", 6}});
    // Party ID and connection string, ready for the date to be appended as the third field.
    const QString base = QString::number(parte) + QStringLiteral("||") + cs() + QStringLiteral("||");
    // The day itself is included: 122 from the invoice of 5 March plus 9. Its registration on 6
    // March does not keep it out.
    EXPECT_EQ(bu->GetResiduoAnag(base + QStringLiteral("05/03/2024")), eur(122 + 9));
    // The supplier account's debit of 61 lowers the credit balance taken off.
    EXPECT_EQ(bu->GetResiduoAnag(base + QStringLiteral("01/04/2024")), eur(122 + 61 + 9));
    // One day earlier the invoice is not yet counted. The 9 is, although its document is dated 5
    // March.
    EXPECT_EQ(bu->GetResiduoAnag(base + QStringLiteral("04/03/2024")), eur(9));
    // The date may not be left empty; there is no fallback to the current day.
    EXPECT_THROW(bu->GetResiduoAnag(base), ComError);
    EXPECT_THROW(bu->GetResiduoAnag(QStringLiteral("x||") + cs() + QStringLiteral("||05/03/2024")), ComError);
}

TEST_F(Contabilita, CategoryPathRunsFromTheTopLevelDown)
{
    // A code grows by four characters per level, so 000100020003 lies under 00010002, which lies
    // under 0001. The parent 0005 of the last row is left out on purpose of the third case.
    db().execute(QStringLiteral("Insert Into TCategorieArticoli Values ('0001', 'Telefonia'), ('00010002', 'Cellulari'), "
                                "('000100020003', 'Smartphone'), ('00050001', 'Orfana')"));
    // A parent without a row is left out of the path and does not break it. An unknown code, an
    // empty one and one shorter than a level give an empty text and no error.
    const std::vector<std::pair<QString, QString>> cases{
        {"000100020003", "Telefonia->Cellulari->Smartphone"},
        {"0001", "Telefonia"},
        {"00050001", "Orfana"},
        {"9999", ""},
        {"", ""},
        {"0", ""},
    };
    for (const auto& [code, path] : cases) EXPECT_EQ(bu->StringaPosizioneCategoria2(code, cs()), path) << code.toStdString();
    // This one and the next answer with an empty text even for a category that exists, and the
    // null connection shows that they do not use it.
    EXPECT_EQ(bu->SubCategorieStrSql(QStringLiteral("0001"), nullptr), QString());
    EXPECT_EQ(bu->StringaPosizioneCategoria(QStringLiteral("0001"), nullptr), QString());
}

// Builds an invoice with something in each table that refers to it, and a credit note, to see that
// deletion clears or resets all of it and moves the stock the opposite way for the two kinds.
TEST_F(Contabilita, DeletingAnInvoiceTakesAwayWhatHangsOnItAndRestoresTheStock)
{
    const auto before = totali();
    // Both articles start with the same figures, 20 loaded less 10 taken out, so a difference at
    // the end is due to the kind of document alone.
    db().execute(QStringLiteral("Insert Into TArticoli (CodArt, Giac, TotQtaCaricata, TotQtaScaricata) Values "
                                "('ART1', 10, 20, 10), ('ART2', 10, 20, 10)"));
    // ScaricoMag 1 says that the document moved stock; without it the deletion leaves the articles
    // alone, as the next test shows.
    const std::int32_t fv = documento(
        QStringLiteral("FV"), {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}, {"TotDaPagare", eur(122)}, {"ScaricoMag", 1}});
    const std::int32_t nc = documento(QStringLiteral("NC"), {{"ScaricoMag", 1}});
    db().execute(
        QStringLiteral("Insert Into TDocRighe (ID_DocTestata, CodArt, Qta) Values (?, 'ART1', 3), (?, 'ART2', 3)"), {fv, nc});
    // Two prices for the same article, one of this party and one of another, so that a deletion by
    // article alone would be noticed.
    db().execute(QStringLiteral("Insert Into TRubPrezzi (CodArt, ID_Anag) Values ('ART1', ?), ('ART1', 999)"), {parte});
    bu->RegFattInPrimaNota(fv, cs(), *puntatori);
    // A deposit entry of the calling program, two transport documents billed, the schedule,
    // lots and serials, statistics and a load document.
    insert(QStringLiteral("Insert Into TMovCont (ID_Testata, Importo, Acconto) Values (?, 10, 1)"), {fv});
    // Billed transport documents have to become billable again. Two of them show that the reset is
    // not limited to the first.
    const std::int32_t ddt1 = documento(QStringLiteral("DT"), {{"Fatturata", 1}, {"ID_FattDDT", fv}});
    const std::int32_t ddt2 = documento(QStringLiteral("DT"), {{"Fatturata", 1}, {"ID_FattDDT", fv}});
    insert(QStringLiteral("Insert Into TScadenziario (ID_Doc) Values (?)"), {fv});
    // The first row is the serial's entry, marked as gone out, and the second is its exit with
    // this invoice. Deleting has to remove the second and clear the mark on the first.
    db().execute(QStringLiteral("Insert Into TMovimLoMa (CodLottoMatricola, Qta, EU, UscitaDaMag, ID_DocCarico, ID_DocTestata) "
                                "Values ('SN1', 1, 'E', 1, 5, 5), ('SN1', 1, 'U', 1, 0, ?)"),
        {fv});
    insert(QStringLiteral("Insert Into TMovimLotti (ID_DocTestata) Values (?)"), {fv});
    insert(QStringLiteral("Insert Into TStatis (ID_Doc, CodArt) Values (?, 'ART1')"), {fv});
    const long long carico = insert(QStringLiteral("Insert Into TDocumentiCarico (ID_DocTestataFattura) Values (?)"), {fv});

    // Only the invoice was posted; the credit note is deleted without having an entry.
    bu->CancellaFattura(fv, cs());
    bu->CancellaFattura(nc, cs());

    EXPECT_EQ(totali(), before);
    // The deposit entry goes as well, although the document's ID_MovCont names only the posted
    // one.
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovCont")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocTestate Where ID IN (?, ?)"), {fv, nc}).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocRighe")).toInt(), 0);
    // The 3 pieces come back to the store, 10 + 3 = 13, and leave the quantity taken out, 10 - 3 =
    // 7.
    EXPECT_EQ(one(QStringLiteral("Select Giac From TArticoli Where CodArt = 'ART1'")).toCurrency(), eur(13));
    EXPECT_EQ(one(QStringLiteral("Select TotQtaScaricata From TArticoli Where CodArt = 'ART1'")).toCurrency(), eur(7));
    // A credit note had brought goods in, so its deletion takes them out: 10 - 3 = 7 in stock and
    // 20 - 3 = 17 loaded.
    EXPECT_EQ(one(QStringLiteral("Select Giac From TArticoli Where CodArt = 'ART2'")).toCurrency(), eur(7));
    EXPECT_EQ(one(QStringLiteral("Select TotQtaCaricata From TArticoli Where CodArt = 'ART2'")).toCurrency(), eur(17));
    EXPECT_FALSE(one(QStringLiteral("Select DataAggRecord From TArticoli Where CodArt = 'ART1'")).isNull());
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TRubPrezzi")).toInt(), 1);
    // The transport documents themselves stay; only the billed mark and the link to the invoice
    // are cleared.
    for (std::int32_t d : {ddt1, ddt2}) {
        EXPECT_EQ(one(QStringLiteral("Select Fatturata From TDocTestate Where ID = ?"), {d}).toInt(), 0);
        EXPECT_EQ(one(QStringLiteral("Select ID_FattDDT From TDocTestate Where ID = ?"), {d}).toInt(), 0);
    }
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TScadenziario")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovimLotti")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TStatis")).toInt(), 0);
    // The serial this invoice took out is back in the store, on its entry row.
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovimLoMa")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("Select UscitaDaMag From TMovimLoMa")).toInt(), 0);
    // Checks the same thing through the class: -1 means that the serial number can be sold again.
    EXPECT_EQ(bu->VerificaDispoMatricola(QStringLiteral("SN1"), cs()), -1);
    // The load document is kept and only loses its link to the deleted invoice.
    EXPECT_EQ(one(QStringLiteral("Select ID_DocTestataFattura From TDocumentiCarico Where ID = ?"), {carico}).toInt(), 0);
}

TEST_F(Contabilita, DeletingWithoutStockEffectLeavesTheArticlesAlone)
{
    db().execute(QStringLiteral("Insert Into TArticoli (CodArt, Giac) Values ('ART1', 10)"));
    // ScaricoMag is not given and so is 0, while the article line and its quantity are there as
    // before.
    const std::int32_t fv = documento(QStringLiteral("FV"));
    db().execute(QStringLiteral("Insert Into TDocRighe (ID_DocTestata, CodArt, Qta) Values (?, 'ART1', 3)"), {fv});
    db().execute(QStringLiteral("Insert Into TRubPrezzi (CodArt, ID_Anag) Values ('ART1', ?)"), {parte});
    bu->CancellaFattura(fv, cs());
    EXPECT_EQ(one(QStringLiteral("Select Giac From TArticoli")).toCurrency(), eur(10));
    // The party's price is kept too, so removing it belongs to the stock part of the deletion.
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TRubPrezzi")).toInt(), 1);
}

TEST_F(Contabilita, DeletingASelfInvoiceDeletesItsPurchaseInvoiceFirst)
{
    const std::int32_t af = documento(QStringLiteral("AF"), {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}});
    // The purchase invoice is tied to the self-invoice only through this text, "AF" and the ID,
    // and not through a column of its own.
    const std::int32_t fa = documento(QStringLiteral("FA"), {{"RifOrdine", QStringLiteral("AF %1").arg(af)}});
    // Guards against matching by prefix: with an ID of 1 this text is "AF 101", which begins with
    // "AF 1" but belongs to another document.
    const std::int32_t other = documento(QStringLiteral("FA"), {{"RifOrdine", QStringLiteral("AF %1").arg(af + 100)}});
    // Gives the purchase invoice prepared lines, so that it has an entry whose reversal can be
    // seen in the totals.
    db().execute(
        QStringLiteral("Insert Into TContiFattura (ID_Fattura, ID_Conto, Dare, Avere) Values (?, ?, 0, 5), (?, ?, 5, 0)"),
        {fa, fornitore, fa, acquisti});
    db().execute(QStringLiteral("Insert Into TDocRighe (ID_DocTestata, CodArt) Values (?, 'X')"), {fa});
    const auto before = totali();
    bu->RegFattInPrimaNota(af, cs(), *puntatori);
    bu->RegFattInPrimaNota(fa, cs(), *puntatori);
    // Only the self-invoice is named; the checks below show that the purchase invoice, its lines
    // and its entry went with it.
    bu->CancellaFattura(af, cs());
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocTestate Where ID IN (?, ?)"), {af, fa}).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocTestate Where ID = ?"), {other}).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocRighe")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TMovCont")).toInt(), 0);
    EXPECT_EQ(totali(), before);
}

// Deletion runs over many tables and has to be all or nothing, for the documents as well as for
// the account totals.
TEST_F(Contabilita, ADeletionThatFailsPartWayLeavesTheDocumentWhole)
{
    const std::int32_t fv = documento(QStringLiteral("FV"), {{"ImportoNetto", eur(100)}, {"TotIva", eur(22)}});
    db().execute(QStringLiteral("Insert Into TDocRighe (ID_DocTestata, CodArt) Values (?, 'X')"), {fv});
    const std::int32_t mov = bu->RegFattInPrimaNota(fv, cs(), *puntatori);
    const auto registered = totali();
    // A missing table makes the deletion fail at a statement in the middle of its work. The drop
    // comes before the call because in MariaDB such a statement commits on its own.
    db().execute(QStringLiteral("Drop Table TStatis"));
    EXPECT_THROW(bu->CancellaFattura(fv, cs()), db::DbError);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocTestate Where ID = ?"), {fv}).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TDocRighe")).toInt(), 1);
    // Customer, goods and VAT are all still there, so the reversal of the entry was undone
    // together with the rest.
    EXPECT_EQ(righe(mov).size(), 3u);
    EXPECT_EQ(totali(), registered);
    // An ID without a document raises an error here, whereas CalcResiduoFattura answers 0 for one.
    EXPECT_THROW(bu->CancellaFattura(99999, cs()), db::DbError);
}

TEST_F(Contabilita, TakingGoodsOutConvertsTheSecondUnit)
{
    // Two rows share the code and differ in CX and in the factor. The row with CX 0 is the one
    // that counts; using the other would take out 2 x 99 = 198 pieces.
    db().execute(QStringLiteral("Insert Into TArticoli (CodArt, UM2, CoeffTrasf, CX, Giac) Values "
                                "('BOX', 'CF', 12, 0, 100), ('BOX', 'CF', 99, 1, 100)"));
    const QDateTime when(QDate(2024, 5, 2), QTime(10, 0));
    // The unit CF is the article's second one, so 2 of them are 2 x 12 = 24 pieces, and 100 - 24
    // leaves 76.
    bu->ScaricaArticolo(4, QStringLiteral("BOX"), 2, QStringLiteral("CF"), eur(1.5), QStringLiteral("FV"), QStringLiteral("A/9"),
        Value(31), when, parte, cs());
    EXPECT_EQ(one(QStringLiteral("Select Giac From TArticoli Where CX = 0")).toCurrency(), eur(76));
    EXPECT_EQ(one(QStringLiteral("Select TotQtaScaricata From TArticoli Where CX = 0")).toCurrency(), eur(24));
    EXPECT_EQ(one(QStringLiteral("Select DataUltScarico From TArticoli Where CX = 0")).toDateTime().date(), when.date());
    // PZ is not the second unit, so the quantity is taken as it is: 76 - 2 = 74.
    bu->ScaricaArticolo(4, QStringLiteral("BOX"), 2, QStringLiteral("PZ"), eur(1.5), QStringLiteral("FV"), QStringLiteral("A/9"),
        Value(31), when, parte, cs());
    EXPECT_EQ(one(QStringLiteral("Select Giac From TArticoli Where CX = 0")).toCurrency(), eur(74));
    auto rs = db().openRecordset(QStringLiteral("Select IDArt, CodArt, Qta, Prz, EU, Causale, ID_Doc, Doc, Data, ID_Anag "
                                                "From TStatis Order By ID"),
        db::CursorType::Static);
    ASSERT_EQ(rs->recordCount(), 2);
    // The statistics row holds the converted 24 pieces but the unit price as it was passed in, and
    // the date without its time of day.
    const std::vector<Value> first{4, "BOX", eur(24), eur(1.5), "U", "FV", 31, "A/9", QDateTime(when.date(), QTime(0, 0)), parte};
    // Compared as text, so that a number coming back from the server in another type than the
    // literal does not count as a difference.
    for (int i = 0; i < int(first.size()); ++i) EXPECT_EQ(rs->value(i).toString(), first[size_t(i)].toString()) << i;
    rs->moveNext();
    EXPECT_EQ(rs->value(2).toCurrency(), eur(2));
    // An article that does not exist is an error and not a movement of nothing.
    EXPECT_THROW(bu->ScaricaArticolo(4, QStringLiteral("NONE"), 1, QString(), eur(1), QStringLiteral("FV"), QString(), Value(1),
                     when, parte, cs()),
        db::DbError);
}

TEST_F(Contabilita, LotsAndSerialNumbersInTheStore)
{
    // Lot L1 has two loads and one exit. Each serial differs from SN-IN in one column: SN-OUT is
    // marked as gone out, and SN-NOLOAD has no load document.
    db().execute(QStringLiteral("Insert Into TMovimLoMa (CodLottoMatricola, Qta, EU, UscitaDaMag, ID_DocCarico) Values "
                                "('L1', 10, 'E', 0, 1), ('L1', 5, 'E', 0, 2), ('L1', 4, 'U', 0, 0), "
                                "('SN-IN', 1, 'E', 0, 3), ('SN-OUT', 1, 'E', 1, 3), ('SN-NOLOAD', 1, 'E', 0, 0)"));
    // VerificaDispoLoMa takes an open connection where its counterpart for serials takes a string,
    // so the test opens one of its own.
    auto other = db::Connection::open(cs());
    // 10 + 5 - 4 = 11, over all loads of the lot.
    EXPECT_EQ(bu->VerificaDispoLoMa(QStringLiteral("L1"), *other), 11);
    EXPECT_EQ(bu->VerificaDispoLoMa(QStringLiteral("L-NONE"), *other), 0);
    // A serial counts as available only with an entry row that is not marked as gone out and names
    // a load document. One without any row is simply not available.
    const std::vector<std::pair<const char*, std::int32_t>> serials{
        {"SN-IN", -1}, {"SN-OUT", 0}, {"SN-NOLOAD", 0}, {"SN-NEVER", 0}};
    for (const auto& [sn, expected] : serials)
        EXPECT_EQ(bu->VerificaDispoMatricola(QString::fromLatin1(sn), cs()), expected) << sn;
    // The view's text runs as the server's own statement and lists the codes gone out.
    db().execute(bu->CodiceVistaMatricoleScaricate());
    // Inserted after the view was created, since the view reads the table at each query. L1 has an
    // exit row too, of quantity 4, and is still not listed.
    db().execute(QStringLiteral("Insert Into TMovimLoMa (CodLottoMatricola, Qta, EU) Values ('SN-OUT', 1, 'U')"));
    EXPECT_EQ(one(QStringLiteral("Select Group_Concat(Matricola) From MatricoleScaricate")).toString(), QStringLiteral("SN-OUT"));
}

// The method is kept for its callers but does nothing except report that it has been withdrawn;
// stock and statistics must stay as they were.
TEST_F(Contabilita, LoadingGoodsIsWithdrawn)
{
    db().execute(QStringLiteral("Insert Into TArticoli (CodArt, Giac) Values ('ART1', 10)"));
    bu->CaricaArticolo(1, QStringLiteral("ART1"), 5, QString(), eur(1), QStringLiteral("FA"), QString(), Value(1),
        QDateTime::currentDateTime(), parte, cs());
    // The refusal reaches the operator as a box and not the caller as an exception.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Errore grave: Funzione abolita! Nulla di caricato!")});
    EXPECT_EQ(one(QStringLiteral("Select Giac From TArticoli")).toCurrency(), eur(10));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From TStatis")).toInt(), 0);
}

} // namespace
} // namespace fx::test
