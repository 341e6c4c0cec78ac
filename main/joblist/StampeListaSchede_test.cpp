/*
 * Checks the job list's prints end to end on a small set of cards, once per database engine. The
 * fixture inserts the cards and remembers their generated IDs, and a helper builds from card
 * numbers the same input that the job list would hand over. Tests then compose a document and look
 * at it in two ways: as text read back from a written PDF, for wording and order, and as page
 * items, for the shading behind a row. Others go through the menu commands, with a hook standing
 * in for the preview and a script catching the error boxes.
 */
#include "main/joblist/StampeListaSchede.h"

#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/DialogScript.h"

#include "platform/types/ComError.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::joblist;
using fx::report::Document;
using fx::report::PageItem;

namespace {

// The shade sfondo() looks for, compared exactly. If the reports' row colour changes, this has to
// follow, otherwise every row looks plain to the tests.
const QColor Grigio(224, 224, 224);

// Rows are filled by position in SetUp, so a new field belongs at the end. A null date, a negative
// cost and a null description are stored as database nulls, which is how the tests get a card
// without an amount.
struct Scheda {
    int numero;
    const char* ingresso;
    const char* riconsegna = nullptr;
    int committente = 0; // TCommittenti.Codice, 0 = none
    int centro = 0; // index into the fixture's centres, 0 = none
    double costo = -1; // below 0: no amount
    QString descrizione;
    QString difetto;
    bool riconsegnato = false;
    QString note;
    const char* seriale2 = "";
};

// Cards of two principals, two service centres and one without either.
class StampeListe : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it is checked here
        // before anything is inserted.
        if (HasFatalFailure())
            return;
        db().execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Alfa Srl')"));
        db().execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (2, 'Beta SpA')"));
        centri_[1] = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        centri_[2] = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Sud')"));
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (10, 'Nokia')"));
        cliente_ = db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Mario Rossi')"));
        // The values are chosen for the totals and the sorting. Principal 1 has 101, 102 and 103,
        // whose intake dates run against their numbers, and 1000 + 200 + 50 = 1250. Centre 1 has
        // 101 and 103, so 1050; centre 2 has 102 and 105, so 200, because 105 has no amount. Card
        // 104 has no centre and 105 no principal, which gives each list a group without a name.
        const Scheda schede[] = {
            {101, "2024-03-01", "2024-03-20", 1, 1, 1000, QStringLiteral("Sostituito display\r\nTest superato"),
                QStringLiteral("Non si accende\r\nSchermo nero"), true, QStringLiteral("Cliente avvisato del ritardo"), ""},
            {102, "2024-02-01", nullptr, 1, 2, 200, QStringLiteral("Batteria nuova"), QStringLiteral("Batteria gonfia"), false,
                QString(), ""},
            {103, "2024-01-15", nullptr, 1, 1, 50, QStringLiteral("Pulizia connettore"), QStringLiteral("Non carica"), false,
                QString(), ""},
            {104, "2024-01-10", nullptr, 2, 0, 75.5, QStringLiteral("Tastiera"), QStringLiteral("Tasti bloccati"), false,
                QString(), ""},
            {105, "2024-01-05", nullptr, 0, 2, -1, QString(), QStringLiteral("Microfono muto"), false,
                QStringLiteral("Ricambio ordinato"), "SN2-105"},
        };
        for (const Scheda& s : schede) id_[s.numero] = QString::number(inserisci(s));
    }

    // Device type 1, brand 10 and state 3 are fixed in the statement, so the fourteen values below
    // must follow the order of the question marks alone. A card without a principal or centre
    // stores 0, which is meant to match no row, so the joins leave the name empty.
    long long inserisci(const Scheda& s)
    {
        return db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, NomeOperatore, DataIngresso, DataRiconsegna, "
                           "isRiconsegnato, Cod_TipoApparecchio, Cod_Marca, Modello, SerialNumber, SerialNumber2, "
                           "ID_StatoRip, Cod_Committente, ID_CentroAss, ID_Cliente, CostoAddebitato, "
                           "DescrizioneRiparazione, DifettoSegnalato, NoteSullaRiparazione) "
                           "Values (?, 'admin', ?, ?, ?, 1, 10, ?, ?, ?, 3, ?, ?, ?, ?, ?, ?, ?)"),
            {Value(s.numero), Value(QDate::fromString(QString::fromLatin1(s.ingresso), Qt::ISODate)),
                s.riconsegna ? Value(QDate::fromString(QString::fromLatin1(s.riconsegna), Qt::ISODate)) : Value::null(),
                Value(s.riconsegnato), Value(QStringLiteral("Mod%1").arg(s.numero)), Value(QStringLiteral("SN%1").arg(s.numero)),
                Value(QString::fromLatin1(s.seriale2)), Value(s.committente), Value(s.centro ? centri_[s.centro] : 0LL),
                Value(cliente_), s.costo >= 0 ? Value(s.costo) : Value::null(),
                s.descrizione.isNull() ? Value::null() : Value(s.descrizione), Value(s.difetto), Value(s.note)});
    }

    // Takes card numbers and keeps their order, as the grid would. A number that SetUp did not
    // insert makes at() throw. The state index stays at 0, so the notes line reads "Tutti" unless
    // a test sets it.
    ElencoDaStampare elenco(const QList<int>& numeri) const
    {
        ElencoDaStampare e;
        e.strConn = const_cast<StampeListe*>(this)->database().connectionString();
        for (int n : numeri) e.idSchede << id_.at(n);
        e.strTitoloStampa = QStringLiteral("Parametri di stampa: Dal 01/01/2024 al 31/12/2024");
        e.txtDataIngressoDal = QStringLiteral("01/01/2024");
        e.txtDataIngressoAl = QStringLiteral("31/12/2024");
        return e;
    }

    // Goes through a real PDF, so the tests see the text as it is on paper, one string per page.
    // The temporary directory removes the file on return.
    static QStringList pagine(const Document& doc)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
        report::writePdf(doc, pdf);
        return report::test::pdfPages(pdf);
    }

    // Card number to generated card ID, as text because the job list passes the texts of its grid
    // cells.
    std::map<int, QString> id_;
    // Entry 0 stays unused, since Scheda::centro uses 0 for no centre.
    long long centri_[3] = {0, 0, 0};
    long long cliente_ = 0;
};

// The text item of a page, nullptr when absent.
const PageItem* testo(const report::Page& page, const QString& text)
{
    // Matches the whole text of an item, not a part of it, and returns the first hit. The pointer
    // belongs to the page, so the document must outlive it.
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

// The grey background drawn behind the line holding the text, nullptr when the line is plain.
const PageItem* sfondo(const report::Page& page, const QString& text)
{
    const PageItem* t = testo(page, text);
    if (!t)
        return nullptr;
    // Only the vertical extent is compared, with one unit of slack: for a text from 1000 to 1200,
    // a fill from 1001 to 1199 still counts as its background. A text that is not on the page also
    // gives nullptr, just like a plain row.
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Fill && item.fill == Grigio && item.rect.top() <= t->rect.top() + 1
            && item.rect.bottom() >= t->rect.bottom() - 1)
            return &item;
    return nullptr;
}

// Positions of the texts in a page's text, -1 for one that is missing.
std::vector<qsizetype> posizioni(const QString& page, const QStringList& texts)
{
    // Gives the first occurrence of each text. Callers check that the first position is at least 0
    // and that the positions rise, which also proves that none of them is missing.
    std::vector<qsizetype> out;
    for (const QString& t : texts) out.push_back(page.indexOf(t));
    return out;
}

TEST_P(StampeListe, ByPrincipalOneGroupPerPrincipalEachOnItsPages)
{
    // The cards are handed over out of order, so the order on the pages can only come from the
    // query's sorting.
    StampeListaSchede stampe(elenco({105, 101, 104, 102, 103}));
    const Document doc = stampe.ComponiListaApparecchi(StampeListaSchede::Committente);
    EXPECT_EQ(doc.caption, QStringLiteral("Lista apparecchi per committente"));
    EXPECT_EQ(doc.documentName, QStringLiteral("Lista apparecchi per committente"));
    // The group without a principal first, then Alfa and Beta; no empty page at the end.
    const QStringList p = pagine(doc);
    ASSERT_EQ(p.size(), 3);
    for (const QString& page : p) {
        EXPECT_TRUE(page.contains(QStringLiteral("Elenco Apparecchiature per Committente")));
        EXPECT_TRUE(page.contains(QStringLiteral("Parametri di stampa: Dal 01/01/2024 al 31/12/2024")));
    }
    EXPECT_TRUE(p[0].contains(QStringLiteral("105")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Nr. di apparecchiature elencate: 1")));
    // Card 105 has a null amount, and the group total still prints as zero.
    EXPECT_TRUE(p[0].contains(QStringLiteral("0,00")));
    EXPECT_FALSE(p[0].contains(QStringLiteral("Alfa Srl")));

    EXPECT_TRUE(p[1].contains(QStringLiteral("Alfa Srl")));
    // By intake date: 103 (January), 102 (February), 101 (March).
    const auto pos = posizioni(p[1], {QStringLiteral("103"), QStringLiteral("102"), QStringLiteral("101")});
    EXPECT_TRUE(pos[0] >= 0 && pos[0] < pos[1] && pos[1] < pos[2]) << p[1].toStdString();
    EXPECT_TRUE(p[1].contains(QStringLiteral("Nr. di apparecchiature elencate: 3")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("1.250,00"))); // 1000 + 200 + 50
    EXPECT_TRUE(p[1].contains(QStringLiteral("1.000,00")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("01/03/2024")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("20/03/2024")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Nokia Mod101")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("RIPARATO")));
    // The list by principal prints each card's repair description, its lines joined.
    EXPECT_TRUE(p[1].contains(QStringLiteral("Sostituito display . Test superato")));
    // The defect belongs to the list by centre; here only the repair description may appear.
    EXPECT_FALSE(p[1].contains(QStringLiteral("Non si accende")));

    EXPECT_TRUE(p[2].contains(QStringLiteral("Beta SpA")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("Nr. di apparecchiature elencate: 1")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("75,50")));
    // Blanks and line breaks are removed first, because the text extraction may split the pieces
    // of the page number.
    const QString piede = QString(p[2]).remove(u' ').remove(u'\n');
    EXPECT_TRUE(piede.contains(QStringLiteral("Pag.3/3")));
    // The print time differs on every run, so only its shape is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")).match(p[2]).hasMatch());
}

TEST_P(StampeListe, ByServiceCentreGroupsByCentreAndPrintsTheDefect)
{
    StampeListaSchede stampe(elenco({101, 102, 103, 104, 105}));
    const Document doc = stampe.ComponiListaApparecchi(StampeListaSchede::CentroAssistenza);
    // Unlike the list by principal, caption and document name equal the printed title here.
    EXPECT_EQ(doc.caption, QStringLiteral("Elenco Apparecchiature per Centro di Assistenza"));
    EXPECT_EQ(doc.documentName, QStringLiteral("Elenco Apparecchiature per Centro di Assistenza"));
    const QStringList p = pagine(doc);
    ASSERT_EQ(p.size(), 3);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Elenco Apparecchiature per Centro di Assistenza")));
    // No centre: 104 alone.
    EXPECT_TRUE(p[0].contains(QStringLiteral("104")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Nr. di apparecchiature elencate: 1")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Centro Nord")));
    // By intake date again: 103 came in on 15 January, 101 on 1 March.
    const auto nord = posizioni(p[1], {QStringLiteral("103"), QStringLiteral("101")});
    EXPECT_TRUE(nord[0] >= 0 && nord[0] < nord[1]);
    EXPECT_TRUE(p[1].contains(QStringLiteral("Nr. di apparecchiature elencate: 2")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("1.050,00")));
    // The list by centre prints the reported defect.
    EXPECT_TRUE(p[1].contains(QStringLiteral("Non si accende . Schermo nero")));
    EXPECT_FALSE(p[1].contains(QStringLiteral("Sostituito display")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("Centro Sud")));
    // Card 105 came in on 5 January, 102 on 1 February. The total below is 200,00 because 105 adds
    // no amount.
    const auto sud = posizioni(p[2], {QStringLiteral("105"), QStringLiteral("102")});
    EXPECT_TRUE(sud[0] >= 0 && sud[0] < sud[1]);
    EXPECT_TRUE(p[2].contains(QStringLiteral("200,00")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("Microfono muto")));
}

// Card 101 with every column the lists print at its full size by the schema description
// (texts in words), and so the rows it names: customer, brand, device type, state, principal
// and service centre. The lists keep a line a card: their text columns cut what they cannot
// hold, the notes take the lines they need, and the numbers, dates, headings and totals show
// whole.
TEST_P(StampeListe, AtFullSizeTheListsCutOnlyTheirOneLineColumns)
{
    // Overwrites one existing row with values at the limits of its columns. The exceptions name
    // the columns that need a particular value, each with its reason.
    const auto pieni = [&](const char* tabella, long long id, const std::vector<test::Eccezione>& eccezioni) {
        test::scriviValori(db(), QString::fromLatin1(tabella), id,
            test::valoriAlLimite(QString::fromLatin1(tabella), eccezioni, test::Testi::AParole));
    };
    // Brand, device type and principal are referred to by Codice, but the rows are written by ID,
    // so the ID is looked up first. State and centre are referred to by ID and need no lookup.
    const auto idDi = [&](const char* tabella, int codice) {
        return db()
            .scalar(QStringLiteral("Select ID From %1 Where Codice = ?").arg(QString::fromLatin1(tabella)), {Value(codice)})
            .toInt();
    };
    // The keys keep their values; otherwise card 101 would no longer join to the customer, brand,
    // type, state, principal and centre rows filled below, and their long texts would not be
    // printed.
    pieni("TApparecchi", id_.at(101).toLongLong(),
        {{QStringLiteral("NumeroScheda"), QStringLiteral("a counter"), Value(test::Contatore9Cifre)},
            {QStringLiteral("ID_Cliente"), QStringLiteral("the card's customer"), Value(cliente_)},
            {QStringLiteral("Cod_Marca"), QStringLiteral("the card's brand"), Value(10)},
            {QStringLiteral("Cod_TipoApparecchio"), QStringLiteral("the card's device type"), Value(1)},
            {QStringLiteral("ID_StatoRip"), QStringLiteral("the card's state"), Value(3)},
            {QStringLiteral("Cod_Committente"), QStringLiteral("the card's principal"), Value(1)},
            {QStringLiteral("ID_CentroAss"), QStringLiteral("the card's service centre"), Value(centri_[1])},
            {QStringLiteral("CodiceBarreEtich"), QStringLiteral("an EAN-13 code"), Value(QStringLiteral("8001234000017"))}});
    pieni("TClienti", cliente_, {});
    pieni("TMarche", idDi("TMarche", 10), {{QStringLiteral("Codice"), QStringLiteral("the card's brand"), Value(10)}});
    pieni("TTipiApparecchi", idDi("TTipiApparecchi", 1),
        {{QStringLiteral("Codice"), QStringLiteral("the card's device type"), Value(1)}});
    pieni("TStatoRip", 3, {});
    pieni("TCommittenti", idDi("TCommittenti", 1),
        {{QStringLiteral("Codice"), QStringLiteral("the card's principal"), Value(1)},
            {QStringLiteral("ListinoVendita"), QStringLiteral("the price list applied: 1 to 5"), Value(5)}});
    pieni("TCentriAss", centri_[1], {});
    QTemporaryDir dir;
    int n = 0;
    // The counter gives each document a file of its own: intera1.pdf and intera2.pdf for the two
    // lists, intera3.pdf for the notes.
    const auto tagliati
        = [&](const Document& d) { return test::testiTagliati(d, dir.filePath(QStringLiteral("intera%1.pdf").arg(++n))); };
    for (const QString& tipo : {StampeListaSchede::Committente, StampeListaSchede::CentroAssistenza}) {
        StampeListaSchede stampe(elenco({101, 102}));
        const QStringList t = tagliati(stampe.ComponiListaApparecchi(tipo));
        // The whole set is compared, so the test fails both when another control starts to cut its
        // text and when one of these no longer does.
        EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"fldDifetto", "fldMarcaModello", "fldSerialNumber"}))
            << tipo.toStdString() << "\n"
            << t.join(u'\n').toStdString();
    }
    StampeListaSchede stampe(elenco({101, 102}));
    const QStringList t = tagliati(stampe.ComponiAnnotazioniSullaRiparazione());
    EXPECT_EQ(test::controlliTagliati(t),
        (std::set<std::string>{"fldCliente", "fldCommittente", "fldMarcaModello", "fldSerialNumber", "fldSerialNumber2"}))
        << t.join(u'\n').toStdString();
}

TEST_P(StampeListe, RowsShadeAlternatelyFromEveryGroupsSecondRow)
{
    StampeListaSchede stampe(elenco({101, 102, 103, 104, 105}));
    const Document doc = stampe.ComponiListaApparecchi(StampeListaSchede::Committente);
    ASSERT_EQ(doc.pageCount(), 3);
    // Page 0 is the group without a principal, so Alfa is on page 1. Its rows are 103, 102, 101 by
    // intake date, hence plain, grey, plain.
    const report::Page& alfa = doc.pages[1];
    EXPECT_EQ(sfondo(alfa, QStringLiteral("103")), nullptr);
    // An ASSERT, because the height check below dereferences the same result.
    ASSERT_NE(sfondo(alfa, QStringLiteral("102")), nullptr);
    EXPECT_EQ(sfondo(alfa, QStringLiteral("101")), nullptr);
    // The designed band: 500 twips.
    EXPECT_DOUBLE_EQ(sfondo(alfa, QStringLiteral("102"))->rect.height(), 500);
    // One-card groups start plain again.
    EXPECT_EQ(sfondo(doc.pages[0], QStringLiteral("105")), nullptr);
    EXPECT_EQ(sfondo(doc.pages[2], QStringLiteral("104")), nullptr);
}

TEST_P(StampeListe, DefectSettingMakesTheDetailBand520Twips)
{
    // The setting is read each time a list is composed, so changing it between two prints of the
    // same object is enough. All three cards belong to Alfa, which keeps everything on one page.
    db().execute(QStringLiteral("Update TImpostazioni Set isStampaRiparatiConDifetto = True"));
    StampeListaSchede stampe(elenco({101, 102, 103}));
    const Document doc = stampe.ComponiListaApparecchi(StampeListaSchede::Committente);
    ASSERT_EQ(doc.pageCount(), 1);
    ASSERT_NE(sfondo(doc.pages[0], QStringLiteral("102")), nullptr);
    EXPECT_DOUBLE_EQ(sfondo(doc.pages[0], QStringLiteral("102"))->rect.height(), 520);
    // A fresh report for the next print: back to the designed height.
    db().execute(QStringLiteral("Update TImpostazioni Set isStampaRiparatiConDifetto = False"));
    const Document dopo = stampe.ComponiListaApparecchi(StampeListaSchede::Committente);
    EXPECT_DOUBLE_EQ(sfondo(dopo.pages[0], QStringLiteral("102"))->rect.height(), 500);
}

TEST_P(StampeListe, EmptyGridAndCardsDeletedAfterTheSearch)
{
    // With no rows there is no group and so no count line, but the document still has one page.
    StampeListaSchede vuota(elenco({}));
    const Document nessuna = vuota.ComponiListaApparecchi(StampeListaSchede::Committente);
    ASSERT_EQ(nessuna.pageCount(), 1);
    EXPECT_FALSE(nessuna.texts().join(u'|').contains(QStringLiteral("Nr. di apparecchiature")));

    // A card deleted after the search prints as an empty row in the group without a principal.
    ElencoDaStampare e = elenco({104});
    // An ID that no card has. Its row survives the left join with every card column empty, so it
    // is counted, adds nothing to the total and comes before Beta.
    e.idSchede.prepend(QStringLiteral("999999"));
    StampeListaSchede stampe(e);
    const QStringList p = pagine(stampe.ComponiListaApparecchi(StampeListaSchede::Committente));
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Nr. di apparecchiature elencate: 1")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("0,00")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Beta SpA")));
}

TEST_P(StampeListe, CardCellThatIsNoWholeNumberStopsThePrint)
{
    ElencoDaStampare e = elenco({101, 102});
    // Placed between two good cells, so the conversion fails after a row has already been written.
    e.idSchede.insert(1, QStringLiteral("12a"));
    StampeListaSchede stampe(e);
    EXPECT_THROW(stampe.ComponiListaApparecchi(StampeListaSchede::Committente), fx::ComError);

    int anteprime = 0;
    // Counts previews and accepts any that opens, so a modal window could not stall the test run.
    report::setPreviewHook([&](report::Preview& p) {
        ++anteprime;
        p.accept();
    });
    ui::DialogScript script;
    EXPECT_FALSE(stampe.StampaListaApparecchi(StampeListaSchede::CentroAssistenza));
    EXPECT_FALSE(stampe.StampaAnnotazioniSullaRiparazione());
    // The hook captures a local by reference and stays installed until replaced, so it is removed
    // before the function ends.
    report::setPreviewHook({});
    EXPECT_EQ(anteprime, 0);
    // One error box for each of the two failed commands; the direct call above throws and shows
    // none.
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_TRUE(script.messages()[0].contains(QStringLiteral("Tipo non corrispondente")));
    EXPECT_TRUE(script.requests()[0].style & ui::Critical);
}

TEST_P(StampeListe, PrintTableIsPrivateToThePrint)
{
    // Another workstation in the middle of its own print, with its own table of that name.
    auto altra = database().openAnother();
    // Filled before the print starts, so both tables of the same name exist at the same time, each
    // on its own connection.
    StampeListaSchede::CreaTabellaSchedeElencate(*altra, {id_.at(104)});
    StampeListaSchede stampe(elenco({101}));
    const QString testi = stampe.ComponiListaApparecchi(StampeListaSchede::Committente).texts().join(u'|');
    EXPECT_TRUE(testi.contains(QStringLiteral("101")));
    EXPECT_FALSE(testi.contains(QStringLiteral("104")));
    EXPECT_TRUE(testi.contains(QStringLiteral("Nr. di apparecchiature elencate: 1")));
    // Its rows are untouched, and nobody else sees either table.
    auto righe = altra->openRecordset(QStringLiteral("Select ID_Scheda From tmp_StampaSelCommittente"));
    ASSERT_FALSE(righe->eof());
    // Still the one row with card 104: the print neither dropped this table nor added to it.
    EXPECT_EQ(righe->value(0).toString(), id_.at(104));
    righe->moveNext();
    EXPECT_TRUE(righe->eof());
    EXPECT_THROW(db().openRecordset(QStringLiteral("Select ID_Scheda From tmp_StampaSelCommittente")), db::DbError);
}

TEST_P(StampeListe, PrintTableHoldsTheGridRowsInOrder)
{
    // Three rows first, with one card twice, then two rows with other cards. Anything left over
    // from the first call would show up in the comparison.
    StampeListaSchede::CreaTabellaSchedeElencate(db(), {id_.at(103), id_.at(101), id_.at(103)});
    // Again on the same connection: dropped and written anew.
    StampeListaSchede::CreaTabellaSchedeElencate(db(), {id_.at(105), id_.at(102)});
    QStringList got;
    auto rs = db().openRecordset(QStringLiteral("Select ID_Scheda From tmp_StampaSelCommittente Order By ID"));
    for (; !rs->eof(); rs->moveNext()) got << rs->value(0).toString();
    EXPECT_EQ(got, (QStringList{id_.at(105), id_.at(102)}));
}

TEST_P(StampeListe, NotesPrintIsLandscapeWithItsNotesLineAndParameters)
{
    // An order that is neither by number (101, 103, 105) nor by intake date (105, 103, 101), so
    // only the grid order can give the expected result.
    ElencoDaStampare e = elenco({103, 101, 105});
    StampeListaSchede stampe(e);
    const Document doc = stampe.ComponiAnnotazioniSullaRiparazione();
    EXPECT_TRUE(doc.page.landscape());
    EXPECT_GT(doc.pageWidth(), doc.pageHeight());
    // Composing replaced the parameters line in the object, and the page below must carry the same
    // text.
    EXPECT_EQ(stampe.strTitoloStampa(), QStringLiteral("Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: Tutti"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    report::writePdf(doc, pdf);
    // A4 on its side, in PDF points.
    EXPECT_EQ(report::test::pdfPageSize(pdf), QStringLiteral("842 x 595 pts"));
    const QStringList p = report::test::pdfPages(pdf);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Lista Apparecchiature Con Annotazioni Sulla Riparazione")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: Tutti")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Cliente avvisato del ritardo")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Ricambio ordinato")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Mario Rossi")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Alfa Srl")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("SN2-105")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Nr. di apparecchiature elencate: 3")));
    // In grid order, shaded over the whole list: plain, grey, plain.
    const auto pos = posizioni(p[0], {QStringLiteral("103"), QStringLiteral("101"), QStringLiteral("105")});
    EXPECT_TRUE(pos[0] >= 0 && pos[0] < pos[1] && pos[1] < pos[2]) << p[0].toStdString();
    EXPECT_EQ(sfondo(doc.pages[0], QStringLiteral("103")), nullptr);
    EXPECT_NE(sfondo(doc.pages[0], QStringLiteral("101")), nullptr);
    EXPECT_EQ(sfondo(doc.pages[0], QStringLiteral("105")), nullptr);
}

TEST_P(StampeListe, NotesOfSeveralLinesAreAllPrinted)
{
    // The line breaks are stored as carriage return and line feed, and each of the three lines
    // must reach the page.
    db().execute(QStringLiteral("Update TApparecchi Set NoteSullaRiparazione = ? Where NumeroScheda = 101"),
        {Value(QStringLiteral("Prima riga della nota\r\nSeconda riga della nota\r\nTerza riga della nota"))});
    StampeListaSchede stampe(elenco({101, 102}));
    const QStringList p = pagine(stampe.ComponiAnnotazioniSullaRiparazione());
    ASSERT_EQ(p.size(), 1);
    for (const char* riga : {"Prima riga della nota", "Seconda riga della nota", "Terza riga della nota"})
        EXPECT_TRUE(p[0].contains(QString::fromLatin1(riga))) << riga;
}

// Needs no database, since the title is built by a static function from its arguments alone.
TEST(StampeListaSchedeTitolo, NotesLineNamesTheState)
{
    const struct {
        int index;
        const char* item;
        const char* expected;
    } cases[] = {
        {0, "0 - TUTTI - TUTTI", "Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: Tutti"},
        {3, "3 - RIPARATO - Riparato, pronto per il ritiro", "Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: RIPARATO"},
        {5, "5 - NON RIP. - Non riparabile", "Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: NON RIP."},
        {6, "6 - ", "Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StampeListaSchede::TitoloAnnotazioni(
                      QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"), c.index, QString::fromUtf8(c.item)),
            QString::fromUtf8(c.expected))
            << c.item;
}

TEST_P(StampeListe, MenuCommandsShowAModalPreviewAndKeepTheNotesLine)
{
    QStringList titoli;
    std::vector<bool> modali;
    std::vector<int> pagineViste;
    // Records what each preview was given and closes it at once, so the three commands run one
    // after the other without a user.
    report::setPreviewHook([&](report::Preview& p) {
        titoli << p.windowTitle();
        modali.push_back(p.isModal());
        pagineViste.push_back(p.document().pageCount());
        p.accept();
    });
    ElencoDaStampare e = elenco({101, 102, 103, 104, 105});
    e.cboStatoRipListIndex = 3;
    e.cboStatoRipText = QStringLiteral("3 - RIPARATO - Riparato, pronto per il ritiro");
    StampeListaSchede stampe(e);
    EXPECT_TRUE(stampe.StampaListaApparecchi(StampeListaSchede::Committente));
    // The list prints leave the parameters line as it was received; only the notes print, further
    // down, replaces it.
    EXPECT_EQ(stampe.strTitoloStampa(), e.strTitoloStampa);
    EXPECT_TRUE(stampe.StampaListaApparecchi(StampeListaSchede::CentroAssistenza));
    EXPECT_TRUE(stampe.StampaAnnotazioniSullaRiparazione());
    report::setPreviewHook({});
    EXPECT_EQ(titoli,
        (QStringList{QStringLiteral("Lista apparecchi per committente"),
            QStringLiteral("Elenco Apparecchiature per Centro di Assistenza"),
            QStringLiteral("Lista Apparecchiature Con Annotazioni Sulla Riparazione")}));
    EXPECT_EQ(modali, (std::vector<bool>{true, true, true}));
    // Three groups give three pages in both lists; the notes print is not grouped and fits all
    // five cards on one page.
    EXPECT_EQ(pagineViste, (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(stampe.strTitoloStampa(), QStringLiteral("Dal 01/01/2024 al 31/12/2024 - Stato Riparazione: RIPARATO"));
}

// Runs each TEST_P above once per engine that the test database offers, with the engine in the
// test name. Without this line they would not run at all.
INSTANTIATE_TEST_SUITE_P(Engines, StampeListe, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
