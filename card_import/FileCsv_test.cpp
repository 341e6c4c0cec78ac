/*
 * Tests the CSV reading from raw bytes up to the column headings. A table of cases runs bytes
 * through decoding and splitting together, covering line ends and the choice of encoding. The
 * remaining tests check the lines reported for bad bytes, the errors for unusable files and the
 * splitting of headings, using files in a temporary folder where one is needed.
 */
#include "card_import/FileCsv.h"

#include "platform/types/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fx::cardimport {
namespace {

struct CasoLettura {
    const char* nome;
    QByteArray byte;
    QStringList righe;
};

// Makes googletest print a failing case by its name instead of dumping its bytes.
void PrintTo(const CasoLettura& c, std::ostream* os)
{
    *os << c.nome;
}

class LetturaCsv : public ::testing::TestWithParam<CasoLettura> { };

TEST_P(LetturaCsv, ReadsTheLinesInTheFilesEncoding)
{
    EXPECT_EQ(righeCsv(decodificaCsv(GetParam().byte)), GetParam().righe);
}

// clang-format off
const CasoLettura CasiLettura[] = {
    {"CrLf", "A;B\r\nx;y\r\n", {"A;B", "x;y"}},
    {"Lf", "A;B\nx;y\n", {"A;B", "x;y"}},
    {"NoLastLineEnd", "A;B\r\nx;y", {"A;B", "x;y"}},
    {"MixedEnds", "A;B\nx;y\r\nz;w", {"A;B", "x;y", "z;w"}},
    {"LoneCr", "A;B\rx;y\r", {"A;B", "x;y"}},
    {"CrThenCrLf", "A;B\r\r\nx;y", {"A;B", "", "x;y"}},
    {"LfThenCr", "A;B\n\rx;y", {"A;B", "", "x;y"}},
    {"EmptyLineKept", "A;B\r\n\r\nx;y\r\n", {"A;B", "", "x;y"}},
    {"Utf8WithBom", "\xEF\xBB\xBFRif;Citt\xC3\xA0\r\n", {QString::fromUtf8("Rif;Città")}},
    {"Utf8WithoutBom", "Rif;Citt\xC3\xA0\r\n", {QString::fromUtf8("Rif;Città")}},
    {"Windows1252", "Rif;Citt\xE0 \x80\r\n", {QString::fromUtf8("Rif;Città €")}},
    {"Utf8WithOneBadByte", "Rif;Citt\xC3\xA0\r\nNicol\xC3\xB2 \xE0 x\r\n", {QString::fromUtf8("Rif;Città"), QString::fromUtf8("Nicolò \uFFFD x")}},
    {"Windows1252WithOneUtf8LookingPair", "Citt\xE0;\xC3\xA8;perch\xE9\r\n", {QString::fromUtf8("Città;Ã¨;perché")}},
    {"Empty", "", {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Casi, LetturaCsv, ::testing::ValuesIn(CasiLettura),
    [](const ::testing::TestParamInfo<CasoLettura>& i) { return std::string(i.param.nome); });

TEST(FileCsv, BytesThatAreNotUtf8InAUtf8FileAreReportedByTheirLine)
{
    const TestoCsv t = decodificaCsvConAvvisi("Rif;Citt\xC3\xA0;Perch\xC3\xA9\rR1;\xFF\r\nR2;ok\nR3;\xC3\xA8 \x80\r\n");
    EXPECT_EQ(t.righeNonUtf8, (std::vector<qsizetype>{2, 4}));
    EXPECT_EQ(righeCsv(t.testo).value(3), QString::fromUtf8("R3;è \uFFFD"));
    EXPECT_EQ(decodificaCsvConAvvisi("Rif;Citt\xC3\xA0\r\nR1;\xC3").righeNonUtf8, std::vector<qsizetype>{2});
    // With no good sequence the text is read as Windows-1252, where nothing is reported.
    EXPECT_TRUE(decodificaCsvConAvvisi("Rif;Citt\xE0\r\n").righeNonUtf8.empty());
    EXPECT_TRUE(decodificaCsvConAvvisi("\xEF\xBB\xBFRif;Citt\xC3\xA0\r\n").righeNonUtf8.empty());
}

TEST(FileCsv, AMissingOrEmptyFileIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(leggiFileCsv(dir.filePath("manca.csv")), Error);
    EXPECT_THROW(leggiFileCsv(QString()), Error);
    // This file exists and opens, so the error comes from its having no lines.
    QFile vuoto(dir.filePath("vuoto.csv"));
    ASSERT_TRUE(vuoto.open(QIODevice::WriteOnly));
    vuoto.close();
    EXPECT_THROW(leggiFileCsv(vuoto.fileName()), Error);
}

TEST(FileCsv, TheHeadingsAreTheFirstLineSplitOnSemicolons)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("a.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Blanks, quotes and the empty third heading must all survive, since fields are neither
    // trimmed nor unquoted.
    f.write("Rif; Cliente ;;\"Note\"\r\n1;2;3;4\r\n");
    f.close();
    EXPECT_EQ(intestazioniCsv(f.fileName()), QStringList({"Rif", " Cliente ", "", "\"Note\""}));
}

} // namespace
} // namespace fx::cardimport
