/*
 * Runs whole imports against a real test database and compares what they leave there: the cards,
 * the customers, the status text and the thrown error's description. Most tests hand bytes to
 * `importa`, which decodes them, calls `importaPratiche` and appends the status to `stato`;
 * `schede()` and `clienti()` then read the tables back as plain strings. SetUp supplies principal
 * 'Acme' with code 7, brand 'Nokia' with code 3 and default repair state 2, on which the expected
 * values rest. Runs that meet another workstation are held at a stop through `affianca` or write
 * from the progress callback, so that the order of events is fixed.
 */
#include "card_import/ImportazioneDiProva.h"
#include "platform/db/PgConnection.h"

#include "card_import/FileCsv.h"
#include "card_import/Mappatura.h"
#include "card_import/Turno.h"
#include "main/frame/Clienti.h"
#include "platform/db/LockWait.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/Error.h"
#include "shared/NumeroScheda.h"
#include "testsupport/SchemaTest.h"

#include <QFile>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fx::cardimport {
namespace {

using prova::Importazione;
using prova::ImportazioneSqlite;
using prova::Mappatura;
using prova::Oggi;

// Thirteen headings in the order of `Mappatura`, so a data line under it needs twelve semicolons.
// A shorter one such as "R1;Acme;Mario Rossi;S3" has four fields and is expected in the status as
// a discarded line.
const QByteArray Intestazione = "Rif;Comm;Cliente;Modello;Marca;Seriale;Seriale2;Difetto;Note;Accessori;DDT;Acquisto;Altro\r\n";

// One file and everything it must leave behind. Expected cards show the import's fallbacks: a
// purchase date that is missing or impossible, such as 31/02/2019, becomes 2000-01-01, and an
// unknown principal or brand becomes code 0. Customers' names are matched trimmed and without
// regard to case, so "Lu", " Lu " and "LU" give one customer, while the one-letter "M" gives none.
struct CasoImportazione {
    // Shown by SCOPED_TRACE when a check of this case fails, so it should differ from case to
    // case.
    const char* nome;
    // Raw bytes, not text: the cases cover a BOM, Windows-1252, a bad UTF-8 byte and CR, LF or
    // CRLF line ends, which decoding has to tell apart.
    QByteArray file;
    // In the format of `schede()`, ordered by card number. The length of the list is also the
    // count of inserted cards that the run must report.
    QStringList schede;
    // Ordered by ID, hence by creation; a name met only on a duplicate line still has its place
    // here.
    QStringList clienti;
    // The complete status text, compared character by character, so a changed message or line end
    // in the import fails the case.
    QString stato;
};

// clang-format off
const CasoImportazione CasiImportazione[] = {
    {"TwoCardsCrLf",
     Intestazione + "R1;Acme;Mario Rossi;S3;Nokia;111;222;Rotto;n;cover;D9;31/12/2019;x\r\n"
                    "R2;Acme;Mario Rossi;S4;Nokia;;;;;;;;\r\n",
     {"1|R1|7|3|Mario Rossi|S3|2019-12-31", "2|R2|7|3|Mario Rossi|S4|2000-01-01"}, {"Mario Rossi"},
     "Totale righe importate: 2\r\n"},
    {"FieldCountMismatch",
     Intestazione + "R1;Acme;Mario Rossi;S3\r\nR2;Acme;;S4;;;;;;;;;\r\n",
     {"1|R2|7|0||S4|2000-01-01"}, {},
     "Riga Scartata: R1;Acme;Mario Rossi;S3\r\n\r\nTotale righe importate: 1\r\n"},
    {"EmptyFirstOrSecondField",
     Intestazione + ";Acme;Mario;S3;;;;;;;;;\r\nR2;;Mario;S4;;;;;;;;;\r\nR3;Acme;;S5;;;;;;;;;\r\n",
     {"1|R3|7|0||S5|2000-01-01"}, {},
     "Riga Scartata: ;Acme;Mario;S3;;;;;;;;;\r\n\r\nRiga Scartata: R2;;Mario;S4;;;;;;;;;\r\n\r\nTotale righe importate: 1\r\n"},
    {"EmptyLineInTheMiddle",
     Intestazione + "R1;Acme;;A;;;;;;;;;\r\n\r\nR2;Acme;;B;;;;;;;;;\r\n",
     {"1|R1|7|0||A|2000-01-01", "2|R2|7|0||B|2000-01-01"}, {},
     "Riga Scartata: \r\n\r\nTotale righe importate: 2\r\n"},
    {"NoLastLineEndAndLf",
     "Rif;Comm;Modello\nR1;Acme;A\nR2;Acme;B",
     {"1|R1|7|0||A|2000-01-01", "2|R2|7|0||B|2000-01-01"}, {}, "Totale righe importate: 2\r\n"},
    {"Utf8WithBom",
     "\xEF\xBB\xBFRif;Comm;Cliente\r\nR1;Acme;Nicol\xC3\xB2 Bianchi\r\n",
     {"1|R1|7|0|" + QString::fromUtf8("Nicolò Bianchi") + "||2000-01-01"}, {QString::fromUtf8("Nicolò Bianchi")},
     "Totale righe importate: 1\r\n"},
    {"Windows1252",
     "Rif;Comm;Cliente\r\nR1;Acme;Nicol\xF2 Bianchi\r\n",
     {"1|R1|7|0|" + QString::fromUtf8("Nicolò Bianchi") + "||2000-01-01"}, {QString::fromUtf8("Nicolò Bianchi")},
     "Totale righe importate: 1\r\n"},
    {"PurchaseDates",
     "Rif;Comm;Acquisto\r\nR1;Acme;31/12/2019\r\nR2;Acme;31/02/2019\r\nR3;Acme;domani\r\nR4;Acme; 15/03/2020 \r\n",
     {"1|R1|7|0|||2019-12-31", "2|R2|7|0|||2000-01-01", "3|R3|7|0|||2000-01-01", "4|R4|7|0|||2020-03-15"}, {},
     "Totale righe importate: 4\r\n"},
    {"DuplicateBySenderReference",
     "Rif;Comm;Modello\r\nR1;Acme;A\r\nR1;Acme;B\r\nR1;Ignoto;C\r\nR1;Ignoto;D\r\nr1;Acme;E\r\n",
     {"1|R1|7|0||A|2000-01-01", "2|R1|0|0||C|2000-01-01", "3|R1|0|0||D|2000-01-01"}, {},
     "Non importata: Rif R1 già esiste\r\n"
     "Riga 4: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Riga 5: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Non importata: Rif r1 già esiste\r\nTotale righe importate: 3\r\n"},
    {"CustomersByName",
     "Rif;Comm;Cliente\r\nR1;Acme;M\r\nR2;Acme;Lu\r\nR3;Acme; Lu \r\nR4;Acme;LU\r\n",
     {"1|R1|7|0|||2000-01-01", "2|R2|7|0|Lu||2000-01-01", "3|R3|7|0|Lu||2000-01-01", "4|R4|7|0|Lu||2000-01-01"}, {"Lu"},
     "Totale righe importate: 4\r\n"},
    {"ApostrophesBecomeBackquotes",
     "Rif;Comm;Cliente;Modello\r\nR'1;Acme;D'Amico;Let's\r\n",
     {"1|R`1|7|0|D`Amico|Let`s|2000-01-01"}, {"D`Amico"}, "Totale righe importate: 1\r\n"},
    {"UnknownBrandAndPrincipalWithBlanks",
     "Rif;Comm;Marca\r\nR1; Acme;Nokia \r\nR2;acme;nokia\r\nR3;Acme;\r\n",
     {"1|R1|0|0|||2000-01-01", "2|R2|7|3|||2000-01-01", "3|R3|7|0|||2000-01-01"}, {},
     "Riga 2: committente \" Acme\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Riga 2: marca \"Nokia \" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"
     "Totale righe importate: 3\r\n"},
    {"LoneCrLineEnds",
     "Rif;Comm;Modello\rR1;Acme;A\rR2;Acme;B\r",
     {"1|R1|7|0||A|2000-01-01", "2|R2|7|0||B|2000-01-01"}, {}, "Totale righe importate: 2\r\n"},
    {"LineWithNoneOfTheMappedValues",
     "Altro;X;Modello;Cliente\r\na;b;;\r\nc;d; ; \r\ne;f;M1;\r\n",
     {"1||0|0||M1|2000-01-01"}, {},
     "Riga 2 senza valori da importare, non importata: a;b;;\r\n"
     "Riga 3 senza valori da importare, non importata: c;d; ; \r\n"
     "Totale righe importate: 1\r\n"},
    {"Utf8WithOneBadByte",
     "Rif;Comm;Cliente;Modello\r\nR1;Acme;Nicol\xC3\xB2 Bianchi;A\r\nR2;Acme;Citt\xC3\xA0 \xE0;B\r\n",
     {"1|R1|7|0|" + QString::fromUtf8("Nicolò Bianchi") + "|A|2000-01-01", "2|R2|7|0|" + QString::fromUtf8("Città \uFFFD") + "|B|2000-01-01"},
     {QString::fromUtf8("Nicolò Bianchi"), QString::fromUtf8("Città \uFFFD")},
     "Riga 3: un byte non valido in UTF-8 è stato letto come \"\uFFFD\"\r\nTotale righe importate: 2\r\n"},
    {"HeadingsThatMatchNoRow",
     "Riferimento;Comm;Modello\r\nR1;Acme;A\r\n",
     {"1||7|0||A|2000-01-01"}, {}, "Totale righe importate: 1\r\n"},
    {"ThirtyOneColumns",
     "Rif;Comm;Modello" + QByteArray(";c").repeated(28) + "\r\nR1;Acme;A" + QByteArray(";v").repeated(28) + "\r\n",
     {"1|R1|7|0||A|2000-01-01"}, {}, "Totale righe importate: 1\r\n"},
    {"HeaderOnly", Intestazione, {}, {}, "Totale righe importate: 0\r\n"},
    {"ValuesRepeatedOnTheNextLine",
     "Rif;Comm;Marca;Modello\r\nR1;Acme;Nokia;S3\r\nR2;Acme;Nokia;S3\r\nR3;Acme ;Nokia;S3 \r\nR4;Acme;nokia;S'3\r\n"
     "R5;Acme;Nokia;S3\r\n",
     {"1|R1|7|3||S3|2000-01-01", "2|R2|7|3||S3|2000-01-01", "3|R3|0|3||S3|2000-01-01", "4|R4|7|3||S`3|2000-01-01",
      "5|R5|7|3||S3|2000-01-01"},
     {},
     "Riga 4: committente \"Acme \" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Totale righe importate: 5\r\n"},
    {"DatesAndCustomersMetAgain",
     "Rif;Comm;Cliente;Acquisto\r\nR1;Acme;Anna;01/02/2020\r\nR2;Acme;Bruno;01/02/2020\r\nR1;Acme;Dario;03/03/2021\r\n"
     "R3;Acme;anna; 01/02/2020\r\nR4;Acme;Carla;1/2/20\r\nR5;Acme;Bruno;31/02/2020\r\nR6;Acme;Anna;\r\n"
     "R7;Acme;Carla;01/02/2020\r\nR8;Acme;Bruno;31/02/2020\r\nR9;Acme;Dario;2021-03-03\r\n",
     {"1|R1|7|0|Anna||2020-02-01", "2|R2|7|0|Bruno||2020-02-01", "3|R3|7|0|Anna||2020-02-01", "4|R4|7|0|Carla||2020-02-01",
      "5|R5|7|0|Bruno||2000-01-01", "6|R6|7|0|Anna||2000-01-01", "7|R7|7|0|Carla||2020-02-01", "8|R8|7|0|Bruno||2000-01-01",
      "9|R9|7|0|Dario||2021-03-03"},
     {"Anna", "Bruno", "Dario", "Carla"},
     "Non importata: Rif R1 già esiste\r\nTotale righe importate: 9\r\n"},
    {"ACustomerMetOnlyOnADuplicateLineIsStillCreated",
     "Rif;Comm;Cliente\r\nR1;Acme;Anna\r\nR1;Acme;Zeno\r\nR2;Acme;Bea\r\n",
     {"1|R1|7|0|Anna||2000-01-01", "2|R2|7|0|Bea||2000-01-01"}, {"Anna", "Zeno", "Bea"},
     "Non importata: Rif R1 già esiste\r\nTotale righe importate: 2\r\n"},
};
// clang-format on

TEST_P(Importazione, EachFixtureFileGivesTheExpectedCardsCustomersAndStatus)
{
    // The cases share one database and one `stato`, so each begins by undoing what the one before
    // it left.
    for (const CasoImportazione& c : CasiImportazione) {
        SCOPED_TRACE(c.nome);
        // With no card left, numbering starts from 1 again, which the expected strings count on.
        // Principals and brands from SetUp stay.
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        // `importa` appends to `stato`; without this the previous case's lines would precede the
        // expected ones.
        stato.clear();
        const EsitoImportazione e = importa(c.file);
        EXPECT_FALSE(e.annullata);
        // Counts stored cards, not lines read. In DuplicateBySenderReference five lines give 3:
        // the second "R1;Acme" and "r1;Acme" repeat the first, while the two R1 lines with the
        // unknown principal are both stored.
        EXPECT_EQ(e.inserite, c.schede.size());
        // Joined to one string so that a failure prints the lists readably, one card per line.
        EXPECT_EQ(schede().join('\n').toStdString(), c.schede.join('\n').toStdString());
        // The order matters as well as the names: in DatesAndCustomersMetAgain Dario comes before
        // Carla, although his first line is a duplicate and makes no card.
        EXPECT_EQ(clienti(), c.clienti);
        EXPECT_EQ(stato.toStdString(), c.stato.toStdString());
    }
}

// Cards must point at the right customer even when the name is spelled in another case, and only
// names not yet in the table may create a row.
TEST_P(Importazione, CustomersAlreadyThereAreTakenAndNewOnesNumberedInTheOrderOfTheirFirstCard)
{
    database().exec("Insert Into TClienti (NomeCognome) Values ('Gia Noto')");
    // The ID is read back rather than assumed, as the engine assigns it.
    const long long noto = database().rows("Select ID From TClienti")[0][0].toInt();
    importa("Rif;Comm;Cliente\r\nR1;Acme;Zeta\r\nR2;Acme;GIA NOTO\r\nR3;Acme;Alfa\r\nR4;Acme;zeta\r\nR5;Acme;Gia Noto\r\n");
    const auto c = database().rows("Select ID, NomeCognome From TClienti Order By ID");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1][1].toString(), "Zeta");
    EXPECT_EQ(c[2][1].toString(), "Alfa");
    // Only the order of the new IDs is checked, not their exact values, so gaps in the engine's
    // counter do no harm.
    EXPECT_GT(c[1][0].toInt(), noto);
    EXPECT_GT(c[2][0].toInt(), c[1][0].toInt());
    const auto s = database().rows("Select ID_Cliente From TApparecchi Order By NumeroScheda");
    ASSERT_EQ(s.size(), 5u);
    // By card: R1 Zeta, R2 the known customer, R3 Alfa, R4 Zeta again, R5 the known customer
    // again.
    const long long attesi[] = {c[1][0].toInt(), noto, c[2][0].toInt(), c[1][0].toInt(), noto};
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i][0].toInt(), attesi[i]) << i;
}

TEST_P(Importazione, CardsAreNumberedAfterTheHighestAndTakeTheDefaultsOfTheRun)
{
    // This card sets the highest number to 41 and also holds reference R1 for principal 7, so the
    // file's first line is a duplicate of a stored card rather than of another line.
    database().exec("Insert Into TApparecchi (NumeroScheda, RifDocRic, Cod_Committente) Values (41, 'R1', 7)");
    importa("Rif;Comm;Modello\r\nR1;Acme;gia\r\nR2;Acme;nuova\r\nR3;Acme;altra\r\n");
    const auto r = database().rows("Select NumeroScheda, ID_StatoRip, DataIngresso, DataRiparazione, Modello From TApparecchi "
                                   "Where NumeroScheda > 41 Order By NumeroScheda");
    // Two cards from three lines: the duplicate uses up no number, so R2 gets 42 and R3 gets 43
    // with no gap.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toInt(), 42);
    EXPECT_EQ(r[1][0].toInt(), 43);
    // The default repair state that SetUp wrote to TImpostazioni.
    EXPECT_EQ(r[0][1].toInt(), 2);
    // The entry date is the day passed to the run, not the machine's clock.
    EXPECT_EQ(r[0][2].toDateTime().date(), Oggi);
    EXPECT_TRUE(r[0][3].isNull());
    EXPECT_EQ(r[0][4].toString(), "nuova");
    EXPECT_EQ(stato, "Non importata: Rif R1 già esiste\r\nTotale righe importate: 2\r\n");
}

TEST_P(Importazione, AFileOfMoreColumnsThanTheMapHoldsIsRefusedBeforeAnythingIsWritten)
{
    // 3 named headings and 29 more make 32 columns, one above the 31 that the ThirtyOneColumns
    // case accepts with 28 more. The data line has 32 fields too, so the column count alone can be
    // the reason for the refusal.
    const QByteArray file
        = "Rif;Comm;Cliente" + QByteArray(";c").repeated(29) + "\r\nR1;x;Mario" + QByteArray(";v").repeated(29) + "\r\n";
    try {
        importa(file);
        FAIL() << "a file of 32 columns was imported";
    } catch (const Error& e) {
        // The message has to give both the file's count and the limit, so that the user knows how
        // far to cut it.
        EXPECT_TRUE(e.description().contains("32 colonne")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("31")) << e.description().toStdString();
    }
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    // The principal "x" is unknown and would earn a status line if the data line were examined;
    // the empty status shows that the refusal comes earlier.
    EXPECT_TRUE(stato.isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, AFailingLineRollsTheWholeRunBackAndSaysWhichLine)
{
    // A customer from before the run must survive it: the rollback undoes the run's own rows and
    // nothing else.
    database().exec("Insert Into TClienti (NomeCognome) Values ('Gia Noto')");
    const QByteArray file
        = "Rif;Comm;Cliente;Modello\r\nR1;x;Nuovo Cliente;A\r\nR2;x;Altro Nuovo;" + QByteArray(51, 'M') + "\r\n";
    try {
        importa(file);
        FAIL() << "a model of 51 characters was stored";
    } catch (const Error& e) {
        // Line numbers in messages count the heading and start from 1, as an editor shows them.
        EXPECT_TRUE(e.description().startsWith("Riga 3 del file: ")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("Modello")) << e.description().toStdString();
    }
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_EQ(clienti(), QStringList{"Gia Noto"});
    EXPECT_FALSE(db().inTransaction());
    // The connection goes on working after the rollback.
    importa("Rif;Comm;Modello\r\nR1;x;A\r\n");
    // The earlier R1 was rolled back, so the same reference is accepted now and is the single
    // card.
    EXPECT_EQ(schede().size(), 1);
}

// The callback stops the run by returning false. With three lines the second call still belongs to
// the checking of the lines, which goes on before the write transaction opens, so the cancel
// arrives before any row is written.
TEST_P(Importazione, ACancelRollsTheRunBack)
{
    qsizetype chiamate = 0;
    const EsitoImportazione e = importa(
        "Rif;Comm;Cliente\r\nR1;x;Anna Neri\r\nR2;x;Bruno Verdi\r\nR3;x;Carla\r\n", [&](qsizetype fatte, qsizetype totale) {
            ++chiamate;
            // The total counts data lines without the heading: 3 for a file of four lines.
            EXPECT_EQ(totale, 3);
            // The first call brings 1 and goes on, the second brings 2 and stops, hence exactly
            // two calls.
            return fatte < 2;
        });
    EXPECT_TRUE(e.annullata);
    EXPECT_EQ(chiamate, 2);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    // Only the end is compared, since warnings about the unknown principal "x" may come before it.
    EXPECT_TRUE(stato.endsWith("Importazione annullata: nessuna scheda importata.\r\n")) << stato.toStdString();
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, WithoutTheSettingsRowNothingIsImported)
{
    // SetUp's default repair state goes with this row, and the run must throw instead of making
    // cards without it.
    database().exec("Delete From TImpostazioni");
    EXPECT_THROW(importa("Rif;Comm;Cliente\r\nR1;x;Anna Neri\r\n"), Error);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

// Heading A is mapped twice. The later row decides, so "x" goes to SerialNumber and Modello stays
// empty; the value is not written to both.
TEST_P(Importazione, TheLaterOfTwoMatchingGridRowsCounts)
{
    const std::vector<RigaMappatura> m = {{"A", "Modello"}, {"B", "RifDocRic"}, {"A", "SerialNumber"}, {"C", ""}};
    // Called directly with lines already split, as the mapping is the point here and no decoding
    // is needed.
    importaPratiche(db(), {"A;B;C", "x;R1;y"}, m, Oggi, [](const QString&) {});
    const auto r = database().rows("Select Modello, SerialNumber, RifDocRic From TApparecchi");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), "");
    EXPECT_EQ(r[0][1].toString(), "x");
    EXPECT_EQ(r[0][2].toString(), "R1");
}

// The heading in the file has an apostrophe in both rounds; the saved name has it in one and a
// backquote in the other, and both must fill Modello.
TEST_P(Importazione, AMappingSavedWithAnApostropheMatchesTheFileAsWritten)
{
    // The second mapping is one an earlier release saved, its apostrophe as a backquote.
    for (const QString& salvata : {QString("Nome d'uso"), QString("Nome d`uso")}) {
        SCOPED_TRACE(salvata.toStdString());
        database().exec("Delete From TApparecchi");
        // Saved and read back through the database, not passed straight on, so that storing the
        // apostrophe is tested as well.
        salvaMappatura(db(), {{"Rif", "RifDocRic"}, {salvata, "Modello"}});
        importa("Rif;Nome d'uso\r\nR1;Galaxy\r\n", leggiMappatura(db()));
        // The principal is 0 because this mapping has no row for it.
        EXPECT_EQ(schede(), QStringList{"1|R1|0|0||Galaxy|2000-01-01"});
    }
    // The loop's last round saved the backquote, and reading returns it unchanged: the two
    // spellings are brought together when the file is matched, not when the mapping is loaded.
    EXPECT_EQ(leggiMappatura(db()).at(1).nomeColonna, "Nome d`uso");
    // Saving again puts the new row first, where "Rif" stood, and the apostrophe comes back as
    // typed.
    salvaMappatura(db(), {{"Nome d'uso", "Modello"}});
    EXPECT_EQ(leggiMappatura(db()).at(0).nomeColonna, "Nome d'uso");
}

// Files that are not what the mapping expects, down to plain noise, must end in a message that
// helps the user and not in cards with empty fields.
TEST_P(Importazione, AFileWhoseHeadingsMatchNoRowIsRefusedNamingTheHeadings)
{
    // Built by hand from a byte order mark and the memory of the QString, two bytes per character,
    // which gives little-endian UTF-16 on a little-endian machine.
    QByteArray utf16;
    const QString testo = "Rif;Comm;Modello\r\nR1;Acme;A\r\nR2;Acme;B\r\n";
    utf16 += "\xFF\xFE";
    utf16 += QByteArray(reinterpret_cast<const char*>(testo.utf16()), testo.size() * 2);
    // Looks random but is the same on each run: 251 is prime and does not divide 7919, so the 4000
    // bytes go through the values 0 to 250 again and again, NUL and line ends included.
    QByteArray casuali;
    for (int i = 0; i < 4000; ++i) casuali += char((i * 7919 + 13) % 251);
    // Only the first case knows which headings will be quoted; for the other two it is enough that
    // the message reaches the list of those found.
    const struct {
        const char* nome;
        QByteArray file;
        QString trovate;
    } casi[] = {
        {"AnotherLayout", "Codice;Nome;Telefono\r\n1;Anna;333\r\n2;Bruno;334\r\n", "trovate: \"Codice\", \"Nome\", \"Telefono\""},
        {"Utf16", utf16, "trovate: \""},
        {"RandomBytes", casuali, "trovate: \""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // `rifiuto` also checks that no card, customer or status line was left and that no
        // transaction is open.
        const QString d = rifiuto(c.file);
        EXPECT_TRUE(d.contains("Attese: \"Rif\", \"Comm\", \"Cliente\"")) << d.toStdString();
        EXPECT_TRUE(d.contains(c.trovate)) << d.toStdString();
        EXPECT_TRUE(d.endsWith("Nessuna scheda importata.")) << d.toStdString();
        // Noise can hold a very long "heading"; the message must stay short enough to be shown.
        EXPECT_LT(d.size(), 1200);
    }
}

TEST_P(Importazione, ANulCharacterRefusesTheFileNamingItsLineOnEveryEngine)
{
    const QString d
        = rifiuto("Rif;Comm;Cliente;Modello\r\nR1;Acme;Anna Neri;A\r\nR2;Acme;Bruno;B" + QByteArray(1, '\0') + "coda\r\n");
    EXPECT_TRUE(d.startsWith("Riga 3 del file: ")) << d.toStdString();
    EXPECT_TRUE(d.contains("NUL")) << d.toStdString();
}

TEST_P(Importazione, TheStatusShowsOnlyTheStartOfALongDiscardedLine)
{
    // Two fields under three headings, so the line is discarded. Its length is 3 + 3,000,000 =
    // 3,000,003 characters, the number the shortened status line has to quote.
    const QByteArray lunga = "R1;" + QByteArray(3'000'000, 'z');
    importa("Rif;Comm;Modello\r\n" + lunga + "\r\nR2;Acme;A\r\n");
    EXPECT_TRUE(stato.startsWith("Riga Scartata: R1;zzz")) << stato.left(300).toStdString();
    EXPECT_TRUE(stato.contains(QString::fromUtf8("… (3000003 caratteri)"))) << stato.left(300).toStdString();
    // The 200 characters of margin leave room for the words around the shortened text and for the
    // total line.
    EXPECT_LT(stato.size(), MassimoTestoRiga + 200);
    EXPECT_EQ(schede().size(), 1);
}

TEST_P(Importazione, TheFileIsReadAndCheckedBeforeTheWriteTransactionOpens)
{
    // One entry for each progress call, telling on which side of the transaction's opening it
    // came.
    std::vector<bool> inTransazione;
    // R2 has an empty second field and is discarded, so the writing has two lines to report where
    // the checking had three: five calls in all.
    importa("Rif;Comm;Modello\r\nR1;Acme;A\r\nR2;;B\r\nR3;Acme;C\r\n", [&](qsizetype, qsizetype) {
        inTransazione.push_back(db().inTransaction());
        return true;
    });
    // Three lines checked outside it, then the two accepted ones written inside.
    EXPECT_EQ(inTransazione, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(schede().size(), 2);
}

// A run takes its card numbers as one block. A card saved by someone else meanwhile must get a
// number after that block, neither inside it nor waiting for the run to end.
TEST_P(Importazione, ACardSavedElsewhereDuringTheImportTakesANumberPastItsBlock)
{
    // Card 10 makes the block begin at 11.
    database().exec("Insert Into TApparecchi (NumeroScheda, Modello) Values (10, 'prima')");
    // PostgreSQL writes the rows beside other writers: the save runs while the rows go in,
    // and would wait for the whole import if the counter were held. SQLite has one writer.
    const bool durante = GetParam() == db::Engine::PostgreSQL;
    // Zero means not saved yet, which keeps the callback from saving a second time.
    long long salvata = 0;
    // Acts as the other workstation: a connection of its own, and the number drawn in the same
    // transaction as the insert that uses it.
    const auto salva = [&] {
        auto altra = database().openAnother();
        altra->writeTransaction([&] {
            salvata = shared::NuovoNumeroScheda(*altra);
            altra->execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (?, 'altrove')", {Value(salvata)});
        });
    };
    importa("Rif;Comm;Modello\r\nR1;Acme;A\r\nR1;Acme;doppia\r\nR2;Acme;B\r\nR3;Acme;C\r\n", [&](qsizetype, qsizetype) {
        // The save waits for the transaction to be open, when the block has been taken but its
        // rows are not committed.
        if (durante && db().inTransaction() && salvata == 0)
            salva();
        return true;
    });
    // On SQLite the same save follows the run, and the expected numbers are the same.
    if (!durante)
        salva();
    // Three accepted lines take 11, 12 and 13, so the next is 14. The duplicate R1 takes none; a
    // block counted over all four lines would give 15 here.
    EXPECT_EQ(salvata, 14);
    EXPECT_EQ(schede(),
        (QStringList{"10||0|0||prima|", "11|R1|7|0||A|2000-01-01", "12|R2|7|0||B|2000-01-01", "13|R3|7|0||C|2000-01-01",
            "14||0|0||altrove|"}));
    EXPECT_EQ(stato, "Non importata: Rif R1 già esiste\r\nTotale righe importate: 3\r\n");
}

TEST_P(Importazione, AFailedRunKeepsTheStatusLinesWrittenBeforeTheError)
{
    // A line that cannot be stored stops the run there; the discarded line before it was told.
    try {
        importa("Rif;Comm;Modello\r\nR1;Acme\r\nR2;Acme;A\r\nR3;Acme;" + QByteArray(51, 'M') + "\r\nR4;x\r\n");
        ADD_FAILURE() << "a model of 51 characters was stored";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().startsWith("Riga 4 del file: ")) << e.description().toStdString();
    }
    EXPECT_EQ(stato.toStdString(), "Riga Scartata: R1;Acme\r\n\r\n");
    // A failure once every line is written: each line's outcome was told.
    stato.clear();
    // The second stop is the one before the commit, as in `affianca`; throwing there stands for a
    // failure after the rows went in. TearDown removes the stop.
    impostaSoste({{}, [] { throw Error(Error::Generic, "prova", "disco pieno"); }, {}, {}});
    EXPECT_THROW(importa("Rif;Comm;Modello\r\nR1;Acme\r\nR2;Acme;A\r\nR2;Acme;B\r\n"), Error);
    // No total line: it would announce cards that the rollback has taken away.
    EXPECT_EQ(stato.toStdString(), "Riga Scartata: R1;Acme\r\n\r\nNon importata: Rif R2 già esiste\r\n");
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

// Both files bring Anna and Bruno as new customers, once in different case. The run that comes
// second has to find the rows of the first instead of creating them again.
TEST_P(Importazione, TwoImportsAtOnceCreateEachNewCustomerOnce)
{
    // The first run is held after its reading, and the other is started there. It goes on once the
    // other reports that it waits for the turn, so the overlap happens each time and does not
    // depend on timing.
    affianca(false, altraImportazione("Rif;Comm;Cliente\r\nB1;Acme;anna\r\nB2;Acme;Bruno\r\nB3;Acme;Dario\r\n"));
    EsitoImportazione e;
    // A number or a customer taken twice would fail one side on the database's constraints.
    EXPECT_NO_THROW(e = importa("Rif;Comm;Cliente\r\nA1;Acme;Anna\r\nA2;Acme;Bruno\r\nA3;Acme;Carla\r\n"));
    // Null if the run never came to the stop, in which case the two did not overlap and the checks
    // below would prove nothing.
    ASSERT_TRUE(accanto);
    // Joins the other thread before the tables and `statoAltro` are read, and fails the test if
    // that import threw.
    accanto->finisci();
    EXPECT_EQ(e.inserite, 3);
    QStringList nomi;
    // Lower case because the stored spelling, "Anna" or "anna", depends on which run created the
    // row.
    for (const QString& c : clienti()) nomi << c.toLower();
    nomi.sort();
    EXPECT_EQ(nomi, (QStringList{"anna", "bruno", "carla", "dario"}));
    EXPECT_EQ(clientiDelleSchede(), (QStringList{"A1|anna", "A2|bruno", "A3|carla", "B1|anna", "B2|bruno", "B3|dario"}));
    // The run that commits first takes the first numbers: the one holding the turn, held
    // after its reading while the other waited for it.
    const QStringList a{"A1|anna", "A2|bruno", "A3|carla"};
    const QStringList b{"B1|anna", "B2|bruno", "B3|dario"};
    QStringList attese;
    // The size before the append supplies the number, giving "1|A1|anna" up to "6|B3|dario".
    for (const QString& s : a + b) attese << QString::number(attese.size() + 1) + u'|' + s;
    EXPECT_EQ(numeriDelleSchede(), attese);
    EXPECT_EQ(stato, "Totale righe importate: 3\r\n");
    // The other run first tells that it waits, then imports its three lines as usual.
    EXPECT_EQ(statoAltro, attesaDelTurno() + "Totale righe importate: 3\r\n");
}

// The duplicate check has to see cards committed by a run that was still under way when this one
// started, or both would store R1 and R2.
TEST_P(Importazione, TheSameFileImportedTwiceAtOnceStoresEachCardOnce)
{
    const QByteArray file = "Rif;Comm;Cliente\r\nR1;Acme;Anna\r\nR2;Acme;Bruno\r\n";
    affianca(false, altraImportazione(QString::fromLatin1(file)));
    importa(file);
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(schede(), (QStringList{"1|R1|7|0|Anna||2000-01-01", "2|R2|7|0|Bruno||2000-01-01"}));
    EXPECT_EQ(clienti().size(), 2);
    // Whichever ran second found every card there.
    const QString secondo
        = "Non importata: Rif R1 già esiste\r\nNon importata: Rif R2 già esiste\r\nTotale righe importate: 0\r\n";
    // Sorting both pairs leaves open which run came second; what counts is that one stored the two
    // cards and the other waited and then refused them.
    QStringList esiti{stato, statoAltro};
    esiti.sort();
    QStringList attesi{attesaDelTurno() + secondo, "Totale righe importate: 2\r\n"};
    attesi.sort();
    EXPECT_EQ(esiti, attesi);
}

// The card numbers run out at the column's limit: the run stops at the first line that would
// take a number past it, naming the line and the column, and writes nothing.
TEST_P(Importazione, ACardNumberPastThirtyTwoBitsStopsTheRunNamingItsLineAndColumn)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, Modello) Values (2147483646, 'ultima')");
    QString descrizione;
    try {
        importa("Rif;Comm;Cliente\r\nR1;Acme;Anna Neri\r\nR2;x\r\nR3;Acme;Bruno Verdi\r\nR4;Acme\r\n");
        ADD_FAILURE() << "a card number past 32 bits was stored";
    } catch (const Error& e) {
        descrizione = e.description();
    }
    EXPECT_TRUE(descrizione.startsWith("Riga 4 del file: ")) << descrizione.toStdString();
    EXPECT_TRUE(descrizione.contains("\"NumeroScheda\"")) << descrizione.toStdString();
    EXPECT_TRUE(descrizione.endsWith("Nessuna scheda importata.")) << descrizione.toStdString();
    // R1 had a valid number, yet it is undone with the rest; only the card from before the run
    // remains.
    EXPECT_EQ(schede(), QStringList{"2147483646||0|0||ultima|"});
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

// The cards' rows go in without the engine's checks of each row, which the run's own checks
// make redundant; on the same connection they stand again after the run, whether it went in
// or failed while they stood aside.
TEST_P(ImportazioneSqlite, TheEnginesChecksStandAgainAfterARunWhateverItsEnd)
{
    // Tries to store a model of 51 characters past the import, on the run's own connection. It is
    // true only if the database refuses the value for not fitting; a successful insert or another
    // error number gives false. Number 5 is free at both calls, so the model alone can be at
    // fault.
    const auto refused = [this] {
        try {
            db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (5, ?)"), {QString(51, u'm')});
        } catch (const db::DbError& e) {
            return e.number() == db::ValueDoesNotFit;
        }
        return false;
    };
    EXPECT_EQ(importa("Rif;Comm;Cliente\r\nR1;Acme;Anna Neri\r\n").inserite, 1);
    EXPECT_TRUE(refused());
    // Leaves room for one more number: R2 takes 2147483647 and R3 makes the run fail.
    database().exec("Insert Into TApparecchi (NumeroScheda, Modello) Values (2147483646, 'ultima')");
    EXPECT_THROW(importa("Rif;Comm;Cliente\r\nR2;Acme;Bruno Verdi\r\nR3;Acme;Carla Bianchi\r\n"), Error);
    EXPECT_TRUE(refused());
    // Card 1 of the good run and card 2147483646; neither the failed run nor the two refused
    // inserts left a row.
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi")[0][0].toInt(), 2);
}

// The customers' counter at its end: the run stops at the line of the first customer that
// would take an ID past 32 bits, which no card can hold, and writes nothing.
TEST_P(Importazione, ANewCustomerPastThirtyTwoBitsStopsTheRunNamingItsLine)
{
    // Leaves two IDs, 2147483646 and 2147483647, on either engine. PostgreSQL is told the next
    // value to give, SQLite the last one given, hence the difference of one. SQLite has a row for
    // the table only after its first insert, so when the update touches nothing the row is added.
    if (GetParam() == db::Engine::PostgreSQL)
        dynamic_cast<db::PgConnection&>(db()).runScript(
            QStringLiteral("ALTER TABLE tclienti ALTER COLUMN id RESTART WITH 2147483646"));
    else if (database().exec("Update sqlite_sequence Set seq = 2147483645 Where name = 'TClienti'") == 0)
        database().exec("Insert Into sqlite_sequence (name, seq) Values ('TClienti', 2147483645)");
    QString descrizione;
    try {
        importa("Rif;Comm;Cliente\r\nR1;Acme;Anna Neri\r\nR2;Acme;Bruno Verdi\r\nR3;Acme;Anna Neri\r\nR4;Acme;Carla Bianchi\r\n");
        ADD_FAILURE() << "a customer's ID past 32 bits was stored";
    } catch (const Error& e) {
        descrizione = e.description();
    }
    // SQLite's counter is written with the rows and undone with them: the third new customer is
    // the first past the end. A server's sequence keeps what a refused statement drew: there the
    // first new customer already finds none left.
    const bool sqlite = GetParam() == db::Engine::SQLite;
    EXPECT_TRUE(descrizione.startsWith(sqlite ? "Riga 5 del file: " : "Riga 2 del file: ")) << descrizione.toStdString();
    EXPECT_TRUE(sqlite ? descrizione.contains("Carla Bianchi") || descrizione.contains("\"ID_Cliente\"")
                       : descrizione.contains("Il nuovo cliente \"Anna Neri\" non può essere creato"))
        << descrizione.toStdString();
    EXPECT_TRUE(descrizione.endsWith("assistenza. Nessuna scheda importata.")
        || descrizione.endsWith("riprovare. Nessuna scheda importata."))
        << descrizione.toStdString();
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

// A code an older release stored past 32 bits (its check set aside for it, then made again):
// the line of a principal, brand or customer with such a code is set aside, naming the line
// and the column; the others go in.
// More new customers than one statement takes: each is in the name search's index, under the
// ID its cards hold.
TEST_P(ImportazioneSqlite, TheNewCustomersOfARunAreFoundByTheNameSearch)
{
    // `arg(i)` fills both places of %1, so card R7 belongs to "Cliente Numero 7" and each card can
    // be traced to its customer below.
    QByteArray file = "Rif;Comm;Cliente\r\n";
    const int righe = 250;
    for (int i = 0; i < righe; ++i) file += QStringLiteral("R%1;Acme;Cliente Numero %1\r\n").arg(i).toUtf8();
    ASSERT_EQ(importa(file).inserite, righe);
    // The index agrees with the table, row by row.
    db().execute(QStringLiteral("Insert Into TClienti_Trigrammi (TClienti_Trigrammi) Values ('integrity-check')"));
    // Samples from both ends of the run and around 100; the check above has already compared the
    // whole index.
    for (const int i : {0, 1, 99, 100, 101, 249}) {
        SCOPED_TRACE(i);
        // Searching for "Numero 1" can also find "Cliente Numero 10", so the full name narrows it
        // to one row. The join on rowid is the real test: it finds a card only if the index holds
        // the customer under the ID that the card stores.
        const auto trovati = database().rows(
            QStringLiteral("Select t.rowid, a.RifDocRic From TClienti_Trigrammi t Join TApparecchi a On a.ID_Cliente = t.rowid "
                           "Where TClienti_Trigrammi Match '\"Numero %1\"' And t.NomeCognome = 'Cliente Numero %1'")
                .arg(i));
        ASSERT_EQ(trovati.size(), 1u);
        EXPECT_EQ(trovati[0][1].toString(), QStringLiteral("R%1").arg(i));
    }
}

TEST_P(ImportazioneSqlite, ALineWhoseCodeIsPastThirtyTwoBitsIsSetAsideAndTheOthersGoIn)
{
    // The limit checks on these tables are triggers whose names begin with "limiti"; they must go
    // first, or the inserts below would be refused.
    for (const char* tabella : {"TCommittenti", "TMarche", "TClienti"})
        for (const auto& r : database().rows(QStringLiteral("Select name From sqlite_master Where type = 'trigger' And "
                                                            "tbl_name = '%1' And name Like 'limiti%'")
                                                 .arg(tabella)))
            db().execute(QStringLiteral("Drop Trigger ") + r[0].toString());
    // 3,000,000,000 is above the highest 32-bit value, 2,147,483,647; the two negative codes below
    // lie under the lowest, so both ends of the range are tried.
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (3000000000, 'Grande')");
    database().exec("Insert Into TMarche (Codice, Marca) Values (-3000000000, 'Enorme')");
    database().exec("Insert Into TClienti (ID, NomeCognome) Values (-3000000000, 'Lontano')");
    // Puts the checks back before the import, so the run meets the old codes in a database that is
    // otherwise guarded as usual.
    schema::assicuraLimitiValori(db());
    importa("Rif;Comm;Marca;Cliente\r\nR1;Acme;Nokia;Anna\r\nR2;Grande;Nokia;Anna\r\nR3;Acme;Enorme;Anna\r\n"
            "R4;Acme;Nokia;Lontano\r\nR5;Acme;Nokia;Bruno\r\n");
    // R5 is card 2: the three lines set aside used no numbers.
    EXPECT_EQ(schede().join(u' ').toStdString(), "1|R1|7|3|Anna||2000-01-01 2|R5|7|3|Bruno||2000-01-01");
    EXPECT_EQ(stato.toStdString(),
        "Riga 3: il codice 3000000000 del committente \"Grande\" è fuori dai limiti del campo Cod_Committente (da "
        "-2.147.483.648 a 2.147.483.647), scheda non importata\r\n"
        "Riga 4: il codice -3000000000 della marca \"Enorme\" è fuori dai limiti del campo Cod_Marca (da -2.147.483.648 a "
        "2.147.483.647), scheda non importata\r\n"
        "Riga 5: il codice -3000000000 del cliente \"Lontano\" è fuori dai limiti del campo ID_Cliente (da -2.147.483.648 a "
        "2.147.483.647), scheda non importata\r\n"
        "Totale righe importate: 2\r\n");
}

TEST_P(Importazione, AnEmptyFileNameDoesNothing)
{
    // Not even the total line is written, unlike a file with headings alone, which reports 0
    // imported lines.
    const EsitoImportazione e = importaFileCsv(db(), QString(), Mappatura, Oggi, [this](const QString& t) { stato += t; });
    EXPECT_EQ(e.inserite, 0);
    EXPECT_TRUE(stato.isEmpty());
}

// Runs the `Importazione` tests once for each engine that the test database offers.
INSTANTIATE_TEST_SUITE_P(Motori, Importazione, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
// Tests belong to the suite they name, so deriving from `Importazione` does not run its tests a
// second time here; only those written for `ImportazioneSqlite` run.
INSTANTIATE_TEST_SUITE_P(Motori, ImportazioneSqlite, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
} // namespace fx::cardimport
