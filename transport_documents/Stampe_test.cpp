// The two prints read back from their PDF: the transport document (header picture,
// recipient block, lines, "Pagina n di N") and the summary grouped by principal.
#include "platform/db/Connection.h"
#include "platform/report/CutTexts.h"
#include "platform/report/Output.h"
#include "platform/report/Render.h"
#include "platform/report/ReportTestSupport.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"
#include "transport_documents/Elenco.h"
#include "transport_documents/Riepilogo.h"
#include "transport_documents/Salvataggio.h"
#include "transport_documents/rptApparatiCommittente.h"
#include "transport_documents/rptDocTrasporto.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace fx;
using namespace fx::bolle;

namespace {

// Fixture of the print tests. SetUp stores two principals and a service centre, documento() saves
// a document through the same salvaDocumento the program offers, and the tests compose it from the
// database and check it in two ways: texts are mostly read back from a written PDF through
// pagine(), while pictures, fills and positions are taken from the composed report::Document. Each
// test runs once for each database engine.
class Stampe : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a base SetUp that failed
        // still returns here. Without this check the inserts below would run on a database that
        // may not be ready.
        if (HasFatalFailure())
            return;
        // The key kept in centro_ is what a document stores as its service centre. The prints join
        // postcode, town and province into one line, "10100 Torino TO", so the tests look for them
        // together.
        centro_
            = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale, Indirizzo, Cap, Citta, Prov, PIVA) Values "
                                              "('Centro Nord', 'Via Po 1', '10100', 'Torino', 'TO', '01234567890')"));
        // Two different numbers lead to this principal: documents refer to the generated key kept
        // in alfa_, while the job cards of the summary refer to Codice, here 1. They must not be
        // swapped in a test.
        alfa_ = db().insertGetId(
            QStringLiteral("Insert Into TCommittenti (Codice, Committente, Indirizzo, Cap, Citta, Prov, PIVA) "
                           "Values (1, 'Alfa Srl', 'Corso Italia 5', '20100', 'Milano', 'MI', '09876543210')"));
        // Only the summary needs this one, and it reaches it through Codice 2, so the generated
        // key is not kept.
        db().execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (2, 'Beta SpA')"));
        // The folder is handed to componiDocTrasporto and one test saves a picture in it;
        // QImage::save does not create missing folders.
        QDir().mkpath(database().install().path(QStringLiteral("SP")));
    }

    QString cartellaSP() { return database().install().path(QStringLiteral("SP")); }

    // Stores a new document and returns its ID. A 0 for `centro` or `committente` means that
    // recipient is not given. A test that saves a second document passes another `num`, because
    // the save refuses a number already used.
    long long documento(long long centro, long long committente, const std::vector<RigaDDT>& righe, const char* num = "15")
    {
        TestataDDT t;
        t.dataDoc = QStringLiteral("10/03/2024");
        t.dataReg = t.dataDoc;
        // The fixture does not insert this reason: the test schema has to bring it.
        t.idCausale = QStringLiteral("1");
        t.tipoMovim = QStringLiteral("U");
        t.sigla = QStringLiteral("R");
        t.num = QString::fromLatin1(num);
        t.idCentroAss = QString::number(centro);
        t.idCommittente = QString::number(committente);
        t.numColli = QStringLiteral("3");
        t.dataOraInizio = QStringLiteral("11/03/2024 09.30");
        t.trasportoEseguitoDa = QStringLiteral("Corriere Veloce");
        t.destinazione = QStringLiteral("IDEM");
        t.causaleTrasporto = QStringLiteral("Riparazione");
        t.annotazioni = QStringLiteral("Maneggiare con cura");
        t.aspettoBeni = QStringLiteral("Scatola");
        t.peso = QStringLiteral("2kg");
        t.porto = QStringLiteral("Franco");
        // The last argument, 0, asks for a new document. EXPECT is used because GoogleTest's
        // ASSERT macros need a function returning void; after a refusal the test goes on with the
        // id it got.
        const EsitoSalvataggio e = salvaDocumento(db(), t, righe, 0);
        EXPECT_EQ(e.esito, Esito::Salvato);
        return e.id;
    }

    // Writes the document to a PDF and returns the text of each page, so a check covers what
    // really reached the file. The file name is the same at each call and the previous PDF is
    // overwritten, which is harmless since its text has already been read.
    QStringList pagine(const report::Document& doc)
    {
        const QString pdf = dir_.filePath(QStringLiteral("stampa.pdf"));
        report::writePdf(doc, pdf);
        return report::test::pdfPages(pdf);
    }

    // Counts the picture items of a composed page, which the text read back from the PDF could not
    // show.
    static int immagini(const report::Page& p)
    {
        return int(std::count_if(
            p.items.begin(), p.items.end(), [](const report::PageItem& i) { return i.kind == report::PageItem::Kind::Image; }));
    }

    // Puts a plain blue picture in the main program's folder, where the header picture is looked
    // for. The format is given explicitly, so it does not depend on the extension of `nome`. The
    // ASSERT ends only this helper, not the test that calls it.
    void intestazione(const QString& nome)
    {
        QImage logo(200, 60, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        ASSERT_TRUE(logo.save(database().install().path(nome), "PNG"));
    }

    // Holds the PDFs and is deleted with its content when the fixture is destroyed.
    QTemporaryDir dir_;
    // Keys of the rows SetUp inserts. Until then they are 0, the value that stands for no
    // recipient.
    long long centro_ = 0, alfa_ = 0;
};

// Seventy numbered lines and a last one without card or quantity fill three pages, so the header,
// the recipient, the footer and the picture can be checked on each page and the order of the lines
// across the page breaks.
TEST_P(Stampe, TheDocumentPrintsItsDataRecipientAndLinesOnNumberedPages)
{
    intestazione(QStringLiteral("Intestazione.png"));
    // The setting holds a bare file name, which is resolved against the folder where
    // intestazione() has just saved the picture.
    db().execute(QStringLiteral("Update TImpostazioni Set FileIntestazioneDDT = 'Intestazione.png'"));
    std::vector<RigaDDT> righe;
    for (int i = 1; i <= 70; ++i)
        righe.push_back(
            {QString::number(100 + i), QString(), QStringLiteral("Apparecchio numero %1").arg(i), QStringLiteral("1")});
    righe.push_back({QString(), QString(), QStringLiteral("Solo descrizione"), QString()});
    const long long id = documento(centro_, 0, righe);
    const report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), id);
    EXPECT_EQ(doc.caption, "Documento di trasporto");
    const QStringList p = pagine(doc);
    // This has to be an ASSERT: the loop below uses the same index for the PDF's pages and for
    // doc.pages, so a wrong count must stop the test.
    ASSERT_EQ(p.size(), 3);
    for (int i = 0; i < p.size(); ++i) {
        const QString& t = p[i];
        // The caption, the page number and the count stand on one line of the header.
        EXPECT_TRUE(t.simplified().contains(QStringLiteral("Pagina %1 di 3").arg(i + 1))) << i;
        // All of these must be on each page, not just the first or the last. "R15" is the letter
        // and the number printed without a space, unlike the summary's "R 15".
        for (const char* atteso : {"DDT", "10/03/2024", "R15", "Cliente/Destinatario", "Centro Nord", "Via Po 1",
                 "10100 Torino TO", "P.IVA 01234567890", "Riparazione", "Scatola", "2kg", "Franco", "11/03/2024 09.30",
                 "Corriere Veloce", "Maneggiare con cura", "Firma conducente", "Firma destinatario"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << " a pagina " << i + 1;
        EXPECT_EQ(immagini(doc.pages[size_t(i)]), 1) << i;
    }
    // One string for all pages, so that positions can be compared wherever the page breaks fall.
    const QString tutto = p.join(u'\f');
    EXPECT_TRUE(tutto.contains(QStringLiteral("Apparecchio numero 1\n")));
    EXPECT_TRUE(tutto.contains(QStringLiteral("Apparecchio numero 70")));
    EXPECT_TRUE(tutto.indexOf(QStringLiteral("Apparecchio numero 70")) < tutto.indexOf(QStringLiteral("Solo descrizione")));
}

// Four lines cover both rules: the quantities 1, 0, 7 and empty show which are printed, and the
// positions of the grey fills show which lines are shaded.
TEST_P(Stampe, LinesAlternatePlainAndGreyAndAZeroQuantityPrintsEmpty)
{
    const long long id = documento(centro_, 0,
        {{QStringLiteral("1"), {}, QStringLiteral("Prima"), QStringLiteral("1")},
            {{}, {}, QStringLiteral("Seconda"), QStringLiteral("0")},
            {QStringLiteral("3"), {}, QStringLiteral("Terza"), QStringLiteral("7")}, {{}, {}, QStringLiteral("Quarta"), {}}});
    const report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), id);
    // The checks below look at the first page only, so everything has to be on it.
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList testi = doc.texts();
    // QStringList::contains compares whole texts, so the "0" refused in the next check is a text
    // of its own; the zeros inside "10/03/2024" do not count.
    EXPECT_TRUE(testi.contains(QStringLiteral("7")));
    EXPECT_FALSE(testi.contains(QStringLiteral("0")));
    // The grey fills of the lines, below the heading's own: the second and the fourth.
    std::vector<double> grigie;
    // Top of the "Descrizione" heading. The heading has a grey fill of its own, so fills are
    // counted only when they start more than 300 below this point.
    double intestazione = -1;
    for (const report::PageItem& i : doc.pages[0].items) {
        if (i.kind == report::PageItem::Kind::Text && i.text == QLatin1String("Descrizione"))
            intestazione = i.rect.top();
    }
    for (const report::PageItem& i : doc.pages[0].items)
        if (i.kind == report::PageItem::Kind::Fill && i.fill == QColor(224, 224, 224) && i.rect.top() > intestazione + 300)
            grigie.push_back(i.rect.top());
    // Top of the first text equal to `testo`, or -1 when it is not printed. The value is written
    // -1.0 because both returns of the lambda must have the same type, and a rectangle's top is a
    // double.
    auto cima = [&](const char* testo) {
        for (const report::PageItem& i : doc.pages[0].items)
            if (i.kind == report::PageItem::Kind::Text && i.text == QLatin1String(testo))
                return i.rect.top();
        return -1.0;
    };
    // Both entries are read by index below, so a different count must end the test here.
    ASSERT_EQ(grigie.size(), 2u);
    // Positions grow downwards. A fill that starts below the text of "Prima" but not below that of
    // "Seconda" belongs to the second line; the same pair of checks ties the other fill to the
    // fourth.
    EXPECT_LE(grigie[0], cima("Seconda"));
    EXPECT_GT(grigie[0], cima("Prima"));
    EXPECT_LE(grigie[1], cima("Quarta"));
    EXPECT_GT(grigie[1], cima("Terza"));
}

// The recipient block is tried with a principal alone, then with a principal and a centre
// together, where neither is printed. The picture is tried with no file at all, then with a file
// in the wrong folder.
TEST_P(Stampe, ThePrincipalsBlockOrNoneAndNoPictureWithoutItsFile)
{
    // The default setting names a picture that is not there.
    const long long comm = documento(0, alfa_, {{{}, {}, QStringLiteral("Riga"), {}}});
    const report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), comm);
    const QString t = pagine(doc).join(u'\f');
    for (const char* atteso : {"Alfa Srl", "Corso Italia 5", "20100 Milano MI", "P.IVA 09876543210"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(atteso))) << atteso;
    EXPECT_EQ(immagini(doc.pages[0]), 0);
    // A picture beside the program, not in the main program's folder, is not taken.
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The data is PNG although the name ends in .gif: Qt can read GIF but has no writer for it.
    ASSERT_TRUE(logo.save(cartellaSP() + QStringLiteral("/LogoDDT.gif"), "PNG"));
    // Number 16, since 15 was taken by the document saved above.
    const long long entrambi = documento(centro_, alfa_, {{{}, {}, QStringLiteral("Riga"), {}}}, "16");
    const report::Document d2 = componiDocTrasporto(database().connectionString(), cartellaSP(), entrambi);
    EXPECT_EQ(immagini(d2.pages[0]), 0);
    const QString t2 = pagine(d2).join(u'\f');
    // With both recipients set, neither name may appear, nor the "P.IVA" label that goes with a
    // block.
    EXPECT_FALSE(t2.contains(QStringLiteral("Alfa Srl")));
    EXPECT_FALSE(t2.contains(QStringLiteral("Centro Nord")));
    EXPECT_FALSE(t2.contains(QStringLiteral("P.IVA")));
}

// Cards and lines are given out of order, so the grouping and sorting seen in the print cannot
// come from the order of insertion.
TEST_P(Stampe, TheSummaryGroupsTheCardsByPrincipal)
{
    // Card number and principal's code. Sorted, they give card 11 with no principal, then 10 and
    // 13 for Alfa, then 12 for Beta.
    const struct {
        int numero;
        int committente;
    } schede[] = {{12, 2}, {10, 1}, {11, 0}, {13, 1}};
    for (const auto& s : schede)
        db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Cod_Committente) Values (?, ?)"),
            {Value(s.numero), Value(s.committente)});
    // One connection serves both calls below. The composition receives no lines, only the
    // connection and the reference, so it depends on what preparaRiepilogo has left there and must
    // come after it.
    auto cn = db::Connection::open(database().connectionString());
    preparaRiepilogo(*cn,
        {{QStringLiteral("12"), {}, QStringLiteral("Beta uno"), {}}, {QStringLiteral("13"), {}, QStringLiteral("Alfa due"), {}},
            {{}, {}, QStringLiteral("Solo testo"), {}}, {QStringLiteral("10"), {}, QStringLiteral("L'Alfa uno"), {}},
            {QStringLiteral("11"), {}, QStringLiteral("Senza committente"), {}}});
    const report::Document doc = componiApparatiCommittente(
        *cn, riferimentoRiepilogo(QStringLiteral("R"), QStringLiteral("15"), QStringLiteral("10/03/2024")));
    EXPECT_EQ(doc.caption, "Stampa elenco apparati per committente");
    const QStringList p = pagine(doc);
    ASSERT_EQ(p.size(), 1);
    const QString t = p[0];
    EXPECT_TRUE(t.contains(QStringLiteral("Elenco apparecchiature per committente")));
    EXPECT_TRUE(t.contains(QStringLiteral("Riferimento DDT")));
    EXPECT_TRUE(t.contains(QStringLiteral("R 15 del 10/03/2024")));
    EXPECT_TRUE(t.simplified().contains(QStringLiteral("Pag. 1 di 1")));
    // A line without a card number has no principal to be grouped under and is left out.
    EXPECT_FALSE(t.contains(QStringLiteral("Solo testo")));
    // There are four cards but three headings, because the heading is printed once for a group: no
    // principal, Alfa and Beta.
    EXPECT_EQ(t.count(QStringLiteral("N. Scheda")), 3);
    // The card without a principal first, then by name, each group by card number.
    const QStringList ordine = {"Senza committente", "Alfa Srl", "L`Alfa uno", "Alfa due", "Beta SpA", "Beta uno"};
    // Starting at -1 accepts a text at position 0. A missing text gives -1 from indexOf, which is
    // never greater than the last position, so it fails as well as one out of order.
    int posizione = -1;
    for (const QString& atteso : ordine) {
        const int i = int(t.indexOf(atteso));
        EXPECT_GT(i, posizione) << atteso.toStdString();
        posizione = i;
    }
}

// Every column the document prints at its full size, texts in words: the recipient a service
// centre, the destination and the carrier the blocks their lookups write from rows at their
// full size, the note as long as its box takes (300), three lines.
class StampeIntere : public Stampe {
protected:
    // The destination and the carrier as their lookups write them, or typed in their boxes.
    struct Blocchi {
        // An empty optional leaves the default: the block built by the lookup, or a note of 300
        // characters. A value replaces it as it is.
        std::optional<QString> destinazione, trasportoEseguitoDa, annotazioni;
    };
    // Builds the document by writing the rows directly instead of calling salvaDocumento, so that
    // each column can be set to its limit. Returns the key of a document with a centre as
    // recipient and three lines.
    long long documentoPieno(const Blocchi& scritti = {})
    {
        // Fills a row that already exists with the limit values of its table. An exception gives a
        // column, the reason it is exempt and the value to use instead, mostly keys that must
        // point to real rows.
        const auto pieni = [&](const char* tabella, long long id, const std::vector<test::Eccezione>& eccezioni = {}) {
            test::scriviValori(db(), QString::fromLatin1(tabella), id,
                test::valoriAlLimite(QString::fromLatin1(tabella), eccezioni, test::Testi::AParole));
        };
        // Replaces the short values SetUp gave the centre, so texts such as "Centro Nord" are no
        // longer there in these tests.
        pieni("TCentriAss", centro_);
        // The 'x' only makes the insert possible and yields a key; pieni then overwrites it. The
        // destination and the lines below are made in the same way.
        const long long vettore = db().insertGetId(QStringLiteral("Insert Into TVettori (RagioneSociale) Values ('x')"));
        pieni("TVettori", vettore);
        const long long destinazione = db().insertGetId(QStringLiteral("Insert Into TDestinazioni (Nome) Values ('x')"));
        pieni("TDestinazioni", destinazione,
            {{QStringLiteral("ID_CentroAssistenza"), QStringLiteral("the centre's"), Value(centro_)},
                {QStringLiteral("ID_Committente"), QStringLiteral("a centre's"), Value(0)}});
        // The lookups must run after the rows are filled, because the blocks they return are made
        // from those columns.
        const auto carrier = leggiScelta(db(), Scelta::Vettore, QString::number(vettore));
        const auto luogo = leggiDestinazione(db(), destinazione);
        // The function returns a value, so this cannot be an ASSERT. That is why the values below
        // fall back to an empty text when a lookup finds nothing.
        EXPECT_TRUE(carrier && luogo);
        const long long id = db().insertGetId(QStringLiteral("Insert Into TDocTrasporto (Sigla) Values ('R')"));
        pieni("TDocTrasporto", id,
            {{QStringLiteral("ID_Causale"), QStringLiteral("chosen from the reasons"), Value(1)},
                {QStringLiteral("TipoMovim"), QStringLiteral("the reason's direction"), Value(QStringLiteral("U"))},
                {QStringLiteral("Sigla"), QStringLiteral("the numbering's letter"), Value(QStringLiteral("R"))},
                {QStringLiteral("ID_CentroAss"), QStringLiteral("chosen from the service centres"), Value(centro_)},
                {QStringLiteral("ID_Committente"), QStringLiteral("a centre's document"), Value(0)},
                {QStringLiteral("AggiornaSchedaXUscita"), QStringLiteral("a yes or no"), Value(0)},
                {QStringLiteral("TrasportoEseguitoDa"), QStringLiteral("the carrier's block"),
                    Value(scritti.trasportoEseguitoDa.value_or(carrier ? carrier->blocco : QString()))},
                {QStringLiteral("Destinazione"), QStringLiteral("the destination's block"),
                    Value(scritti.destinazione.value_or(luogo.value_or(QString())))},
                {QStringLiteral("Annotazioni"), QStringLiteral("as long as the editor's box takes"),
                    Value(scritti.annotazioni.value_or(test::testoAParole(QStringLiteral("Annotazioni"), 300)))}});
        // Each line must keep the document's key, or it would not belong to this document, and the
        // same direction "U" as the header.
        for (int i = 0; i < 3; ++i) {
            const long long riga = db().insertGetId(
                QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, Descrizione) Values (?, 'x')"), {Value(id)});
            pieni("TDocTrasportoRighe", riga,
                {{QStringLiteral("ID_DocTrasporto"), QStringLiteral("the document's key"), Value(id)},
                    {QStringLiteral("EU"), QStringLiteral("the document's direction"), Value(QStringLiteral("U"))}});
        }
        return id;
    }
    // Lists the texts that do not print whole; an empty list means that nothing was cut. Each call
    // writes its own PDF, the first being intera1.pdf.
    QStringList tagliati(const report::Document& d)
    {
        return test::testiTagliati(d, dir_.filePath(QStringLiteral("intera%1.pdf").arg(++stampe_)));
    }
    int stampe_ = 0;
};

TEST_P(StampeIntere, AFullSizeDocumentPrintsEveryTextWhole)
{
    const report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), documentoPieno());
    const QStringList t = tagliati(doc);
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
}

// A destination and a carrier typed as long as their boxes take (1,024 characters each): the
// header and the footer take what they need without being drawn over each other.
TEST_P(StampeIntere, TypedBlocksAsLongAsTheirBoxesTakeKeepEveryBoxClearOfTheOthers)
{
    // The fields are in the order destination, carrier, note. The empty note keeps the default of
    // 300 characters, so all three boxes are near their most at once.
    const Blocchi scritti{test::testoAParole(QStringLiteral("Destinazione"), 1024),
        test::testoAParole(QStringLiteral("TrasportoEseguitoDa"), 1024), std::nullopt};
    const report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), documentoPieno(scritti));
    const QStringList t = tagliati(doc);
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
    // Both printed, and the three lines between the header and the footer.
    const QStringList testi = doc.texts();
    // The comparison is with a whole text item, so a block that was shortened or split would not
    // be found.
    EXPECT_TRUE(testi.contains(*scritti.destinazione));
    EXPECT_TRUE(testi.contains(*scritti.trasportoEseguitoDa));
    int righe = 0;
    // A line gives one fldDescrizione item, so counting them over all pages finds the three lines
    // wherever the breaks fall.
    for (const report::Page& p : doc.pages)
        righe += int(std::count_if(p.items.begin(), p.items.end(),
            [](const report::PageItem& i) { return i.control == QLatin1String("fldDescrizione"); }));
    EXPECT_EQ(righe, 3);
}

// A caption put into the next box of the layout, where it overlaps no other text: a box drawn
// inside another that is not its own, found all the same.
TEST_P(StampeIntere, ACaptionMovedIntoAnotherBoxIsFound)
{
    const struct {
        const char* didascalia;
        // Shift to the right and down; a negative x moves the caption left.
        QPointF spostamento;
        const char* casella;
    } casi[] = {
        {"lblFirmaDestinatario", QPointF(-5300, 400), "ShapeFirmaConducente"}, // below the driver's caption
        {"lblPesoDidascalia", QPointF(-1500, 0), "lblAspettoBeneBox"}, // beside "Aspetto beni"
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.didascalia);
        report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), documentoPieno());
        // The untouched document must have no overlaps, so that whatever is found afterwards comes
        // from the move.
        ASSERT_TRUE(report::overlappingBoxes(doc).empty());
        // The caption is moved on each page where it is printed, hence one finding for each page
        // is expected below.
        for (report::Page& p : doc.pages)
            for (report::PageItem& i : p.items)
                if (i.control == QLatin1String(c.didascalia))
                    i.rect.translate(c.spostamento);
        const std::vector<report::OverlappingBoxes> trovati = report::overlappingBoxes(doc);
        ASSERT_EQ(trovati.size(), size_t(doc.pageCount()));
        for (const report::OverlappingBoxes& o : trovati) {
            EXPECT_EQ(o.first.toStdString(), c.casella);
            EXPECT_EQ(o.second.toStdString(), c.didascalia);
        }
    }
}

// A text moved into the empty room of a box after it in the drawing (the document's type beside
// the date, the weight's caption beside the carriage's) or a frameless line moved into a box
// (the credit into the notes' room below a short note), where it overlaps no other text: the
// check names the text and the box it was put in.
TEST_P(StampeIntere, ATextMovedIntoTheEmptyRoomOfABoxIsFound)
{
    // The first item of the page with that control name, or null. It points into the page's own
    // list, so moving it changes the document, and it stays valid only while no item is added or
    // removed. The return type is written out because an address and nullptr would not agree.
    const auto voce = [](report::Page& p, const char* nome) -> report::PageItem* {
        for (report::PageItem& i : p.items)
            if (i.control == QLatin1String(nome))
                return &i;
        return nullptr;
    };
    // Where the moved text goes: beside the text already in the box, or in the box's middle.
    const struct {
        const char* testo;
        const char* accanto; // the text it is put beside; none: the box's middle
        const char* casella;
    } casi[] = {
        {"lblTipoDoc", "lblDataDoc", "lblDataDocBox"},
        {"lblPesoDidascalia", "lblPortoDidascalia", "lblPortoBox"},
        {"Image2", nullptr, "fldAnnotazioniBox"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        // The one-word note leaves most of its box empty, which the case of "Image2" needs: with a
        // full note the line would land on text.
        report::Document doc = componiDocTrasporto(
            database().connectionString(), cartellaSP(), documentoPieno({std::nullopt, std::nullopt, QStringLiteral("Fragile")}));
        ASSERT_TRUE(report::overlappingBoxes(doc).empty());
        for (report::Page& p : doc.pages) {
            const report::PageItem* casella = voce(p, c.casella);
            const report::PageItem* accanto = c.accanto ? voce(p, c.accanto) : nullptr;
            report::PageItem* testo = voce(p, c.testo);
            // The text to stand beside is required only in the cases that name one.
            ASSERT_TRUE(casella && testo && (accanto || !c.accanto));
            // The new left edge is where the neighbouring text ends, its left plus its measured
            // width, with 100 more as a gap. In this way the two texts do not touch and the box is
            // the only thing overlapped. Without a neighbour only the height changes.
            if (accanto)
                testo->rect.moveTopLeft(
                    {accanto->rect.left() + report::textWidth(accanto->text, accanto->font) + 100, accanto->rect.top()});
            else
                testo->rect.moveTop(casella->rect.top() + 250);
        }
        const std::vector<report::OverlappingBoxes> trovati = report::overlappingBoxes(doc);
        EXPECT_EQ(trovati.size(), size_t(doc.pageCount()));
        // Compared as sets, since which of the two is reported first does not matter here.
        for (const report::OverlappingBoxes& o : trovati)
            EXPECT_EQ((std::set<std::string>{o.first.toStdString(), o.second.toStdString()}),
                (std::set<std::string>{c.testo, c.casella}));
    }
}

// A line a character, as far as the boxes take: the typed boxes keep their most and cut what
// they cannot hold, and still no box is drawn over another.
TEST_P(StampeIntere, TypedBlocksOfALineACharacterAreCutInTheirBoxesNotDrawnOverTheOthers)
{
    // "Riga" and its line break are 5 characters, so 204 of them make 1,020, just within the 1,024
    // of those boxes; 150 times "x" and a break makes exactly the note's 300.
    const Blocchi scritti{
        QStringLiteral("Riga\n").repeated(204), QStringLiteral("Riga\n").repeated(204), QStringLiteral("x\n").repeated(150)};
    const report::Document doc = componiDocTrasporto(database().connectionString(), cartellaSP(), documentoPieno(scritti));
    const QStringList t = tagliati(doc);
    // The set must match exactly: these three are cut and no other control is. A control cut on
    // several pages counts once.
    EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"fldAnnotazioni", "fldTrasportoEseguito", "lblDestinazione"}))
        << t.join(u'\n').toStdString();
    EXPECT_TRUE(report::overlappingBoxes(doc).empty()) << t.join(u'\n').toStdString();
    int righe = 0;
    for (const report::Page& p : doc.pages)
        righe += int(std::count_if(p.items.begin(), p.items.end(),
            [](const report::PageItem& i) { return i.control == QLatin1String("fldDescrizione"); }));
    EXPECT_EQ(righe, 3);
}

// The summary of a principal at its full size (its name, a line's description, a nine-digit
// card and the document's reference with its number at its full size) shows every text whole.
TEST_P(StampeIntere, AFullSizeSummaryPrintsEveryTextWhole)
{
    // Codice stays 1 because the card inserted below finds its principal through it; a limit value
    // there would break the link.
    test::scriviValori(db(), QStringLiteral("TCommittenti"), alfa_,
        test::valoriAlLimite(QStringLiteral("TCommittenti"),
            {{QStringLiteral("Codice"), QStringLiteral("the card's principal"), Value(1)},
                {QStringLiteral("ListinoVendita"), QStringLiteral("the price list applied: 1 to 5"), Value(5)}},
            test::Testi::AParole));
    db().execute(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, Cod_Committente) Values (?, 1)"), {Value(test::Contatore9Cifre)});
    // These limit values are not stored: the description goes straight to preparaRiepilogo, and
    // the letter and number of `testata` into the reference.
    const auto riga = test::valoriAlLimite(QStringLiteral("TDocTrasportoRighe"), {}, test::Testi::AParole);
    const auto testo = [](const std::vector<test::ValoreAlLimite>& v, const char* c) {
        return test::valoreDi(v, QString::fromLatin1(c)).pieno.toString();
    };
    const auto testata = test::valoriAlLimite(QStringLiteral("TDocTrasporto"), {}, test::Testi::AParole);
    auto cn = db::Connection::open(database().connectionString());
    preparaRiepilogo(*cn, {{QString::number(test::Contatore9Cifre), {}, testo(riga, "Descrizione"), {}}});
    const QStringList t = tagliati(componiApparatiCommittente(
        *cn, riferimentoRiepilogo(testo(testata, "Sigla"), testo(testata, "Num"), QStringLiteral("31/12/9999"))));
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
}

// Parameterized tests run only for a suite that is instantiated, and a derived fixture does not
// take over its base's instantiation, so each of the two classes needs its own.
INSTANTIATE_TEST_SUITE_P(Engines, StampeIntere, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

INSTANTIATE_TEST_SUITE_P(Engines, Stampe, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
