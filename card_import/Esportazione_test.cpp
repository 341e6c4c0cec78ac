/*
 * Tests the export against a real database by writing workbooks to a temporary folder and reading
 * their XML back. The fixture inserts four cards and a mapping that between them cover joined
 * names, blank codes, dates at the limit, line breaks and unusable keys. Further tests cover cut
 * texts, ranges, replacement of an earlier workbook, and failed or cancelled runs. The database
 * tests repeat for each engine, while the parsing of the range boxes and of cell text is tested
 * without a database.
 */
#include "card_import/Esportazione.h"

#include "card_import/FoglioXlsx.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/types/Error.h"
#include "testsupport/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace fx::cardimport {
namespace {

// A worksheet read back from the workbook's XML: cells by reference ("B2") and the
// width of each column that has one (1-based, as the file counts them).
struct FoglioLetto {
    QString nome;
    std::map<QString, QString> celle;
    std::map<int, double> larghezze;
};

// Reads the sheet name from one member of the archive and the cells and widths from another. Only
// cells with a text element enter the map, so a blank cell is simply absent from it.
FoglioLetto leggiCartella(const QString& percorso)
{
    FoglioLetto f;
    QXmlStreamReader cartella(report::test::zipMember(percorso, "xl/workbook.xml"));
    // readNextStartElement also returns false at an end tag, so the loop goes on until atEnd and
    // the body checks that it stands on a start element.
    while (cartella.readNextStartElement() || !cartella.atEnd())
        if (cartella.isStartElement() && cartella.name() == QLatin1String("sheet"))
            f.nome = cartella.attributes().value("name").toString();
    QXmlStreamReader x(report::test::zipMember(percorso, "xl/worksheets/sheet1.xml"));
    // The text element is nested in its cell element, so the reference of the last cell opened is
    // kept until the text arrives.
    QString cella;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("col")) {
            const int da = x.attributes().value("min").toInt();
            const int a = x.attributes().value("max").toInt();
            // One element can cover a span of columns: min 1 and max 16 give sixteen entries.
            for (int c = da; c <= a; ++c) f.larghezze[c] = x.attributes().value("width").toDouble();
        } else if (x.name() == QLatin1String("c")) {
            cella = x.attributes().value("r").toString();
        } else if (x.name() == QLatin1String("t")) {
            f.celle[cella] = x.readElementText();
        }
    }
    return f;
}

// Shared data for the export tests: cards 10 to 13, the lookup rows they refer to and a mapping of
// eight columns.
class Esportazione : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        percorso = dir.filePath("Export_Lavorazioni.xlsx");
        database().exec("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')");
        database().exec("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')");
        const long long cliente = db().insertGetId("Insert Into TClienti (NomeCognome) Values ('Mario Rossi')");
        const long long stato = database().rows("Select ID From TStatoRip Order By ID")[0][0].toInt();
        statoDescrizione = database().rows("Select StatoRiparazione From TStatoRip Where ID = ?", {stato})[0][0].toString();
        // Card 10 fills every mapped field: its codes all match a row, the note holds a CR LF and
        // the card is marked as returned.
        db().execute("Insert Into TApparecchi (NumeroScheda, RifDocRic, ID_Cliente, Cod_Committente, Cod_Marca, ID_StatoRip, "
                     "DataDocAcquisto, NoteInterne, isRiconsegnato, DataRiconsegna, Modello) "
                     "Values (10, 'R10', ?, 7, 3, ?, #2020-03-15#, ?, True, #2021-06-02#, 'S3')",
            {cliente, stato, QString("prima riga\r\nseconda riga")});
        // Card 11 holds the cases that must come out blank: codes of 0 that match no row, a
        // purchase date exactly on the limit, and a return date without the returned flag.
        db().execute("Insert Into TApparecchi (NumeroScheda, RifDocRic, ID_Cliente, Cod_Committente, Cod_Marca, ID_StatoRip, "
                     "DataDocAcquisto, isRiconsegnato, DataRiconsegna) Values (11, 'R11', 0, 0, 0, 0, #2000-01-01#, False, "
                     "#2021-06-02#)");
        // Cards 12 and 13 have just a number and a reference, so their other cells stay blank.
        database().exec("Insert Into TApparecchi (NumeroScheda, RifDocRic) Values (12, 'R12')");
        database().exec("Insert Into TApparecchi (NumeroScheda, RifDocRic) Values (13, 'R13')");
        // The last two keys name no field of the export: their headings must appear, with nothing
        // beneath them.
        salvaMappatura(db(),
            {{"Rif", "RifDocRic"}, {"Cliente", "ID_Cliente"}, {"Comm", "Cod_Committente"}, {"Marca", "Cod_Marca"},
                {"Acquisto", "DataDocAcquisto"}, {"Note", "NoteInterne"}, {"Vuota", "NOIMPORT"},
                {"Strana", "ID From TClienti; Delete From TClienti --"}});
    }

    QTemporaryDir dir;
    QString percorso;
    QString statoDescrizione;
};

TEST_P(Esportazione, TheWorkbookHoldsTheHeadingsTheNamesTheDatesAndTheWidths)
{
    const EsitoEsportazione e = esportaPratiche(db(), std::nullopt, percorso, apriFoglioXlsx);
    EXPECT_EQ(e.schede, 4);
    const FoglioLetto f = leggiCartella(percorso);
    EXPECT_EQ(f.nome, "Lavorazioni");
    // The whole map is compared, so cells not listed must hold no text: E3 for the date on the
    // limit, J3 for the card not returned, and columns G and H below their headings.
    const std::map<QString, QString> attese = {
        {"A1", "Rif"},
        {"B1", "Cliente"},
        {"C1", "Comm"},
        {"D1", "Marca"},
        {"E1", "Acquisto"},
        {"F1", "Note"},
        {"G1", "Vuota"},
        {"H1", "Strana"},
        {"I1", "Stato"},
        {"J1", "Riconsegna"},
        {"A2", "R10"},
        {"B2", "Mario Rossi"},
        {"C2", "Acme"},
        {"D2", "Nokia"},
        {"E2", "15-03-2020"},
        {"F2", "prima riga seconda riga"},
        {"I2", statoDescrizione},
        {"J2", "02-06-2021"},
        {"A3", "R11"},
        {"A4", "R12"},
        {"A5", "R13"},
    };
    EXPECT_EQ(f.celle, attese);
    // Columns 1 to 16 of the file (0 to 15) take the width, the others keep the default.
    ASSERT_EQ(f.larghezze.size(), 16u);
    EXPECT_EQ(f.larghezze.begin()->first, 1);
    EXPECT_EQ(f.larghezze.rbegin()->first, 16);
    for (const auto& [colonna, larghezza] : f.larghezze) {
        // The stored width includes cell padding, so the 2000 / 256 = 7.8125 characters asked for
        // read back as about 8.57.
        EXPECT_NEAR(larghezza, 8.57, 0.01) << colonna;
    }
    // The mapping's odd key reached no statement.
    EXPECT_EQ(database().rows("Select Count(*) From TClienti")[0][0].toInt(), 1);
}

TEST_P(Esportazione, ATextLongerThanACellHoldsIsCutAndItsCardNamed)
{
    // The note has 40004 characters, so the cut drops its last 7237, the closing "fine" among
    // them.
    db().execute(
        "Insert Into TApparecchi (NumeroScheda, RifDocRic, NoteInterne) Values (14, 'R14', ?)", {QString(40000, u'n') + "fine"});
    const EsitoEsportazione e = esportaPratiche(db(), std::nullopt, percorso, apriFoglioXlsx);
    EXPECT_EQ(e.schede, 5);
    EXPECT_EQ(e.schedeTagliate, std::vector<long long>{14});
    // Card 14 has the highest number and comes after four others, which puts it on row 6 of the
    // file.
    const FoglioLetto f = leggiCartella(percorso);
    EXPECT_EQ(f.celle.at("F6"), QString(int(MassimoCaratteriCella), u'n'));
    EXPECT_EQ(f.celle.at("A6"), "R14");
    EXPECT_EQ(f.celle.at("F2"), "prima riga seconda riga");
    const QString fine = messaggioFine(e);
    EXPECT_TRUE(fine.startsWith("Esportazione completata")) << fine.toStdString();
    EXPECT_TRUE(fine.contains("schede: 14")) << fine.toStdString();
    EXPECT_EQ(messaggioFine(EsitoEsportazione{}), "Esportazione completata");
}

// Both ends of the range are included: cards 10 and 11 are written, 12 and 13 are not.
TEST_P(Esportazione, TheRangeLimitsTheCards)
{
    esportaPratiche(db(), intervalloSchede("10", "11"), percorso, apriFoglioXlsx);
    const FoglioLetto f = leggiCartella(percorso);
    EXPECT_EQ(f.celle.at("A2"), "R10");
    EXPECT_EQ(f.celle.at("A3"), "R11");
    EXPECT_EQ(f.celle.count("A4"), 0u);
}

TEST_P(Esportazione, ExportingAgainReplacesTheWorkbookAndLeavesNoTemporaryFile)
{
    esportaPratiche(db(), std::nullopt, percorso, apriFoglioXlsx);
    // The second export is shorter than the first, so a row left over from the first would show up
    // in A3.
    esportaPratiche(db(), intervalloSchede("12", "12"), percorso, apriFoglioXlsx);
    const FoglioLetto f = leggiCartella(percorso);
    EXPECT_EQ(f.celle.at("A2"), "R12");
    EXPECT_EQ(f.celle.count("A3"), 0u);
    // The temporary name begins with a dot, so hidden files must be listed for a leftover to be
    // seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Export_Lavorazioni.xlsx"});
}

// A writer that fails at its n-th cell.
class FoglioCheCede : public FoglioDiLavoro {
public:
    explicit FoglioCheCede(int dopo) : dopo_(dopo) { }
    void larghezzaColonna(int, double) override { }
    void scrivi(int, int, const QString&) override
    {
        // The first dopo cells succeed and the next one throws: with 15, the counter reaches 0 at
        // the fifteenth cell and -1 at the sixteenth.
        if (--dopo_ < 0)
            throw Error(61, "Prova", "Disco pieno");
    }
    void chiudi() override { }

private:
    int dopo_;
};

TEST_P(Esportazione, AFailedOrCancelledExportKeepsTheOldWorkbook)
{
    QFile vecchio(percorso);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchia cartella");
    vecchio.close();
    // The ten headings use up ten cells, so the failure comes at the sixth cell of the first card,
    // with the export well under way.
    const auto cedente = [](const QString&, const QString&) { return std::make_unique<FoglioCheCede>(15); };
    EXPECT_THROW(esportaPratiche(db(), std::nullopt, percorso, cedente), Error);
    // The callback accepts the first card and answers false at the second, so the run stops with
    // rows already written.
    const EsitoEsportazione e
        = esportaPratiche(db(), std::nullopt, percorso, apriFoglioXlsx, [](qsizetype fatte, qsizetype) { return fatte < 2; });
    EXPECT_TRUE(e.annullata);
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchio.readAll(), "vecchia cartella");
    // Neither the failed nor the cancelled run may leave its temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Export_Lavorazioni.xlsx"});
}

// The temporary file is created in the target's folder, so a missing folder fails before any sheet
// is opened.
TEST_P(Esportazione, AFolderThatDoesNotExistIsAnError)
{
    EXPECT_THROW(esportaPratiche(db(), std::nullopt, dir.filePath("manca/uno.xlsx"), apriFoglioXlsx), Error);
}

INSTANTIATE_TEST_SUITE_P(Motori, Esportazione, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST(IntervalloSchede, BothBoxesMustHoldWholeNumbers)
{
    const auto i = intervalloSchede("10", "12");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->dal, 10);
    EXPECT_EQ(i->al, 12);
    // A box without a number means no range at all, whereas the numbers further down that are not
    // whole or too large throw.
    EXPECT_FALSE(intervalloSchede("a", "12"));
    EXPECT_FALSE(intervalloSchede("10", ""));
    EXPECT_THROW(intervalloSchede("10,5", "12"), Error);
    EXPECT_THROW(intervalloSchede("1", "1e20"), Error);
}

// Three kinds of line end, each giving exactly one blank; the CR LF must not give two.
TEST(TestoCella, LineBreaksBecomeBlanks)
{
    EXPECT_EQ(testoCella("a\r\nb\nc\rd"), "a b c d");
}

} // namespace
} // namespace fx::cardimport
