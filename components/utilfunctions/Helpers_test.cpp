/*
 * Checks the helpers for amounts, numbers, dates, texts and codes through the public UtilFunctions
 * interface, mostly with tables of input and expected result. A scripted TestUi takes the place of
 * the screen: tests queue answers in it and read back the messages and prompts it recorded.
 * Failures are checked by error number through errorOf(), and where a message belongs to the
 * failure its text is checked too. Where the recorded messages matter, their order counts, because
 * the list grows until a test clears it.
 */
#include "components/utilfunctions/TestUi.h"
#include "components/utilfunctions/UtilFunctions.h"

#include <gtest/gtest.h>

using fx::Currency;
using fx::Value;

namespace {

// Builds an amount from text with a decimal point. The parse result is used unchecked, so the text
// must be a valid amount.
Currency cy(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Fixture with a fresh component and a fresh recording UI for each test, so messages do not carry
// over from one test to the next.
class Helpers : public ::testing::Test {
protected:
    std::unique_ptr<fx::UtilFunctions> u = fx::makeUtilFunctions();
    TestUi ui;
};

// Runs the call and hands back the ComError it raised, so number() can be compared in one line. If
// nothing is raised, the test is marked failed and error 0 is returned, which matches none of the
// numbers expected here. Other exception types pass through.
template <typename F> fx::ComError errorOf(F f)
{
    try {
        f();
    } catch (const fx::ComError& e) {
        return e;
    }
    ADD_FAILURE() << "the call did not fail";
    return fx::ComError(0, QString(), QString());
}

} // namespace

TEST_F(Helpers, SqlSafeTurnsApostrophesAndLeavesBackslashes)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // In C++ source "\\" is one backslash, so "\\\\" tests two in a row, which must come back as
    // two.
    const Case cases[] = {
        {"Rossi", "Rossi"},
        {"L'Aquila", "L`Aquila"},
        {"''", "``"},
        {"C:\\dati\\x", "C:\\dati\\x"},
        {"\\\\", "\\\\"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(u->SqlSafe(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(Helpers, VirgolaPunto)
{
    EXPECT_EQ(u->VirgolaPunto(Value("1.234,56")), QStringLiteral("1234.56"));
    // An amount and a double have no typed separators: they take the Italian form with a comma and
    // no thousands mark, and end with a point.
    EXPECT_EQ(u->VirgolaPunto(Value(cy("1234.5"))), QStringLiteral("1234.5"));
    EXPECT_EQ(u->VirgolaPunto(Value(1234.5)), QStringLiteral("1234.5"));
    EXPECT_EQ(u->VirgolaPunto(Value("12,5")), QStringLiteral("12.5"));
    // With no comma there is nothing to mark the points as thousands, so they stay.
    EXPECT_EQ(u->VirgolaPunto(Value("1.234.567")), QStringLiteral("1.234.567"));
    // The comma comes first here, so the point is kept and the comma becomes a second one.
    EXPECT_EQ(u->VirgolaPunto(Value("1,234.5")), QStringLiteral("1.234.5"));
    EXPECT_EQ(u->VirgolaPunto(Value(7)), QStringLiteral("7"));
    EXPECT_EQ(errorOf([&] { u->VirgolaPunto(Value::null()); }).number(), 94);
}

TEST_F(Helpers, PointsAndCommas)
{
    EXPECT_EQ(u->DaPuntoaVirgola(QStringLiteral("1.234.5")), QStringLiteral("1,234,5"));
    EXPECT_EQ(u->Togli_i_Punti(QStringLiteral("1.234.567,8")), QStringLiteral("1234567,8"));
}

TEST_F(Helpers, FormatCurCutsToTheDecimalsAsked)
{
    struct Case {
        const char* in;
        int decimals;
        const char* out;
    };
    // Neither a plain cut nor a plain rounding: at two decimals "1234,5678" gives 56, where
    // rounding would give 57, and "1,2996" gives "1,30", where cutting would give "1,29". 0
    // decimals behaves as 2, and "1.000" is read as one thousand.
    const Case cases[] = {
        {"1234,5678", 2, "1.234,56"},
        {"1,2996", 2, "1,30"},
        {"1234,5678", 0, "1.234,56"},
        {"1234,5678", 1, "1.234,5"},
        {"1234,5678", 3, "1.234,567"},
        {"1234,5678", 4, "1.234,5678"},
        {"-1234567,891", 2, "-1.234.567,89"},
        {"0", 2, "0,00"},
        {"1.000", 2, "1.000,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u->FormatCur(QString::fromUtf8(c.in), std::int16_t(c.decimals)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Helpers, FormatCurOfAWordGivesZeroWithItsMessage)
{
    // The result is a bare "0", not the "0,00" that a numeric zero gives.
    EXPECT_EQ(u->FormatCur(QStringLiteral("abc"), 2), QStringLiteral("0"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."));
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Errore"));
    EXPECT_EQ(ui.messages[0].icon, fx::UtilFunctionsUi::Critical);
}

TEST_F(Helpers, FormatCurWithFiveDecimalsFails)
{
    // The amount is valid, so the call gets as far as the check on the decimals; both a message
    // and error 5 follow.
    const auto e = errorOf([&] { u->FormatCur(QStringLiteral("1,5"), 5); });
    EXPECT_EQ(e.number(), 5);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Errore nel numero di cifre decimali richieste."));
    // FormatCur passes no title for this message, so the default one appears.
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("QZ_Servizi"));
}

TEST_F(Helpers, Rounding)
{
    struct Case {
        const char* in;
        const char* euro;
        const char* lire;
    };
    // Halves move away from zero in both columns: 2.345 gives 2.35 and -0.555 gives -0.56, 2.5
    // lire give 3. Just below the half nothing moves: 2.3449 stays at 2.34 and -0.0049 becomes 0.
    // Each value is rounded straight from the input, so 2.49 is 2 lire.
    const Case cases[] = {
        {"2.345", "2.35", "2"},
        {"2.3449", "2.34", "2"},
        {"-0.555", "-0.56", "-1"},
        {"-1.555", "-1.56", "-2"},
        {"0.995", "1", "1"},
        {"2.34", "2.34", "2"},
        {"2.49", "2.49", "2"},
        {"2.5", "2.5", "3"},
        {"-2.6", "-2.6", "-3"},
        {"-0.6", "-0.6", "-1"},
        {"-0.0049", "0", "0"},
        {"-0.005", "-0.01", "0"},
        {"1234567.8951", "1234567.9", "1234568"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u->ArrotondaEuro(cy(c.in)), cy(c.euro)) << c.in;
        EXPECT_EQ(u->ArrotondaLire(cy(c.in)), cy(c.lire)) << c.in;
    }
}

TEST_F(Helpers, TaxRoundingAndLire)
{
    // With the flag set, a fraction of 0.05 is still dropped while 0.1 already lifts the amount to
    // the next lira. Without it the usual half applies: 10.49 gives 10 and 10.5 gives 11.
    EXPECT_EQ(u->ArrotondaIvaLire(cy("10.05"), true), cy("10"));
    EXPECT_EQ(u->ArrotondaIvaLire(cy("10.1"), true), cy("11"));
    EXPECT_EQ(u->ArrotondaIvaLire(cy("10.5"), false), cy("11"));
    EXPECT_EQ(u->ArrotondaIvaLire(cy("10.49"), false), cy("10"));
    EXPECT_EQ(u->LireEuro(cy("1936.27")), cy("1"));
    // 100000 / 1936.27 is about 51.646, rounded to 51.65 euro. Going back, 51.65 * 1936.27 is
    // about 100008.35, rounded to 100008 lire, so a round trip does not return the starting
    // amount.
    EXPECT_EQ(u->LireEuro(cy("100000")), cy("51.65"));
    EXPECT_EQ(u->EuroLire(cy("1")), cy("1936"));
    EXPECT_EQ(u->EuroLire(cy("51.65")), cy("100008"));
}

TEST_F(Helpers, RestoDivisione)
{
    // This is not the integer remainder, which would be 1. The expected values agree with a
    // quotient rounded to two decimals: 10 / 3 is 3.33, 3.33 * 3 is 9.99, and 0.01 is left. For 10
    // / 6 the quotient goes up to 1.67, the product is 10.02 and the rest is negative.
    EXPECT_FLOAT_EQ(u->RestoDivisione(10, 3), 0.01f);
    EXPECT_FLOAT_EQ(u->RestoDivisione(10, 6), -0.02f);
    EXPECT_FLOAT_EQ(u->RestoDivisione(10, 2), 0.0f);
    EXPECT_EQ(errorOf([&] { u->RestoDivisione(10, 0); }).number(), 11);
}

TEST_F(Helpers, NumberTests)
{
    struct Case {
        const char* in;
        bool number;
    };
    // Stricter than a general numeric test: one thousands point is accepted but "1.234.567" is
    // not, and a trailing comma is refused. A leading space, a sign and an exponent are fine.
    const Case cases[] = {
        {"12", true},
        {"1.234,5", true},
        {" 12", true},
        {"-3", true},
        {"1,5E3", true},
        {"1.234.567", false},
        {"12,", false},
        {"", false},
        {"abc", false},
        {"12a", false},
        {"1,2,3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(u->isNumber(QString::fromUtf8(c.in)), c.number) << c.in;
}

TEST_F(Helpers, IsInteger)
{
    EXPECT_TRUE(u->IsInteger(Value(3)));
    EXPECT_TRUE(u->IsInteger(Value("3")));
    EXPECT_FALSE(u->IsInteger(Value(2.5)));
    EXPECT_FALSE(u->IsInteger(Value("2,5")));
    // The range is that of a 16-bit integer: -32768 is still accepted, 32768 is an overflow even
    // though it is whole.
    EXPECT_TRUE(u->IsInteger(Value(-32768)));
    EXPECT_EQ(errorOf([&] { u->IsInteger(Value(32768)); }).number(), 6);
    // Placed before the word is tried: the overflow above must have shown nothing, while "tre"
    // adds the single message checked below.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(errorOf([&] { u->IsInteger(Value("tre")); }).number(), 13);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Valore non numerico"));
}

TEST_F(Helpers, FixPersonale)
{
    // Decimals are dropped, not rounded down: -0,5 gives 0 and -7.5 gives -7.
    EXPECT_EQ(u->FixPersonale(Value("-0,5")), 0);
    EXPECT_EQ(u->FixPersonale(Value("12,99")), 12);
    EXPECT_EQ(u->FixPersonale(Value(12.99)), 12);
    EXPECT_EQ(u->FixPersonale(Value(-7.5)), -7);
    // In text a point separates thousands, so "1.234" is 1234.
    EXPECT_EQ(u->FixPersonale(Value("1.234")), 1234);
    EXPECT_EQ(u->FixPersonale(Value(42)), 42);
    EXPECT_EQ(errorOf([&] { u->FixPersonale(Value("x")); }).number(), 13);
    // 3e10 is a number but exceeds 32 bits, hence overflow (6) and not type mismatch (13).
    EXPECT_EQ(errorOf([&] { u->FixPersonale(Value(3e10)); }).number(), 6);
}

TEST_F(Helpers, RemoveSpecialChars)
{
    // The "\r\n" pair, the tab and the lone "\r" vanish, the semicolon becomes a point, and the
    // lone "\n" before "f" survives.
    EXPECT_EQ(u->RemoveSpecialChars(QStringLiteral("a\r\nb\tc\rd;e\nf")), QStringLiteral("abcd.e\nf"));
}

TEST_F(Helpers, CodiceArticoloValido)
{
    const QString forbidden = QStringLiteral(",| \"%/\\?*<>;:^'&()[]{}+\u00B0\u00A3\u00E0\u00E8\u00E9\u00EC\u00F2\u00F9");
    // Guards the list itself: a character lost or split by a wrong encoding would change the count
    // and weaken the loop below.
    ASSERT_EQ(forbidden.size(), 31);
    for (QChar c : forbidden)
        EXPECT_FALSE(u->CodiceArticoloValido(QStringLiteral("AB") + c + QStringLiteral("1"))) << int(c.unicode());
    // An empty code is accepted. Lower-case accented letters are in the forbidden list, yet the
    // capital À passes.
    for (const char* ok : {"", "ABC-123_x.Y", "\u00C0BC", "#1@=!"})
        EXPECT_TRUE(u->CodiceArticoloValido(QString::fromUtf8(ok))) << ok;
}

TEST_F(Helpers, EAN13CheckDigit)
{
    struct Case {
        const char* code;
        int digit;
    };
    // For 400638133393 the digits in odd places add up to 20 and those in even places to 23; 20 +
    // 3 * 23 = 89, and 1 brings it to 90. A length other than 12 gives -1, but a letter among 12
    // characters gives 0, so 0 alone does not prove a good code.
    const Case cases[] = {
        {"400638133393", 1},
        {"590123412345", 7},
        {"978020137962", 4},
        {"000000000000", 0},
        {"40063813339", -1},
        {"4006381333931", -1},
        {"", -1},
        {"4006381333a3", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(u->EAN13ChekDigit(QString::fromLatin1(c.code)), c.digit) << c.code;
}

TEST_F(Helpers, VerificaPI)
{
    struct Case {
        const char* pi;
        bool valid;
    };
    // In 12345678903 the odd places before the last add up to 25 and the doubled even ones, less 9
    // when above 9, to 22; 47 needs 3 to reach 50, the last digit. Changing that digit, or having
    // 10 or 12 digits, makes the number invalid.
    const Case cases[] = {
        {"07643520567", true},
        {"00743110157", true},
        {"12345678903", true},
        {"07643520568", false},
        {"0764352056", false},
        {"076435205670", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(u->VerificaPI(QString::fromLatin1(c.pi)), c.valid) << c.pi;
}

TEST_F(Helpers, ControlloCodFisAcceptsValidCodes)
{
    // Women's codes carry the day of birth plus 40, so 41 and 71 stand for the 1st and the 31st.
    // The last two codes are the same 31 January in both forms.
    for (const char* code : {"RSSMRA85T10A562S", "BNCLRA80A41F205G", "MRNLCU80A71H501I", "MRNLCU80A31H501E"})
        EXPECT_TRUE(u->ControlloCodFis(QString::fromLatin1(code))) << code;
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Helpers, ControlloCodFisMessages)
{
    struct Case {
        const char* code;
        const char* message;
    };
    // Each code breaks one rule, so the message names that place. Letters standing where digits
    // belong are refused, and so is a lower-case month letter. Days 32 and 72 lie just past the
    // two accepted ranges. The last case has a wrong check letter and the message gives the right
    // one, after a bare "\r".
    const Case cases[] = {
        {"RSSMRA85T10A562", "Non sono 16 caratteri."},
        {"RS1MRA85T10A562S", "Il 3° carattere non è una lettera"},
        {"RSSMRAL5T10A562S", "Il 7° carattere non è un numero"},
        {"RSSMRA8LT10A562S", "L' 8° carattere non è un numero"},
        {"RSSMRA85TL0A562S", "Il 10° carattere non è un numero"},
        {"RSSMRA85T1LA562S", "L' 11° carattere non è un numero"},
        {"RSSMRA85F10A562S", "Il 9° carattere non è un codice del mese valido"},
        {"RSSMRA85t10A562S", "Il 9° carattere non è un codice del mese valido"},
        {"RSSMRA85T32A562S", "Il 10° e l' 11° carattere non sono un giorno valido"},
        {"RSSMRA85T72A562S", "Il 10° e l' 11° carattere non sono un giorno valido"},
        {"RSSMRA85T10A562A", "Il 16° carattere non è un Codice di controllo valido\rdovrebbe essere -S-"},
    };
    for (const Case& c : cases) {
        // Cleared on each round, so the count of one refers to the current code.
        ui.messages.clear();
        EXPECT_FALSE(u->ControlloCodFis(QString::fromLatin1(c.code))) << c.code;
        ASSERT_EQ(ui.messages.size(), 1u) << c.code;
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Controlo Codice Fiscale"));
    }
}

TEST_F(Helpers, Dates)
{
    // First, middle and last day of a leap February: the last day must map to itself and not to
    // the following month, and the 13:30 must disappear.
    for (int day : {1, 15, 29}) {
        EXPECT_EQ(u->FineMeseData(QDateTime(QDate(2024, 2, day), QTime(13, 30))), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    }
    EXPECT_EQ(u->FineMeseData(QDateTime(QDate(2023, 12, 5), QTime(0, 0))), QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    EXPECT_EQ(u->FineMeseData(QDateTime(QDate(2023, 2, 5), QTime(0, 0))), QDateTime(QDate(2023, 2, 28), QTime(0, 0)));

    struct Case {
        const char* in;
        const char* out;
    };
    // Day comes before month with any of the three separators. The day loses its leading zero, the
    // year 24 is read as 2024, a time is dropped, and month names are English.
    const Case cases[] = {
        {"05/03/2024", "5-Mar-2024"},
        {"5-3-2024", "5-Mar-2024"},
        {"31.12.1999", "31-Dec-1999"},
        {"1/1/24 10:30", "1-Jan-2024"},
        {"15/08/2024 23:59:59", "15-Aug-2024"},
    };
    for (const Case& c : cases) EXPECT_EQ(u->DataInglese(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // A day that does not exist is an error, not carried over into March.
    EXPECT_EQ(errorOf([&] { u->DataInglese(QStringLiteral("31/02/2024")); }).number(), 13);
    EXPECT_EQ(errorOf([&] { u->DataInglese(QStringLiteral("domani")); }).number(), 13);

    EXPECT_EQ(u->MeseEsteso(1), QStringLiteral("Gennaio"));
    EXPECT_EQ(u->MeseEsteso(12), QStringLiteral("Dicembre"));
    // Months outside 1 to 12 give an empty name without raising an error.
    EXPECT_EQ(u->MeseEsteso(0), QString());
    EXPECT_EQ(u->MeseEsteso(13), QString());
}

TEST_F(Helpers, RichiestaDataAsksUntilADate)
{
    // Three rounds: an impossible date, a cancelled box, then a good date that ends the loop. A
    // script without a valid date at its end would not let the call finish normally.
    ui.answers = {QStringLiteral("32/01/2024"), std::nullopt, QStringLiteral("05/03/2024")};
    EXPECT_EQ(u->RichiestaData(QStringLiteral("01/01/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ASSERT_EQ(ui.prompts.size(), 3u);
    EXPECT_EQ(ui.prompts[0].prompt, QStringLiteral("Data"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Data"));
    EXPECT_EQ(ui.prompts[0].proposed, QStringLiteral("01/01/2024"));
    // The refused text comes back for correction, whereas after the cancelled box the next
    // proposal is empty and the original default is not restored.
    EXPECT_EQ(ui.prompts[1].proposed, QStringLiteral("32/01/2024"));
    EXPECT_EQ(ui.prompts[2].proposed, QString());

    // The prompts of the first call are removed so that the count and the index below refer to
    // InputData alone.
    ui.prompts.clear();
    ui.answers = {QStringLiteral("7.4.2025")};
    // InputData differs in the prompt it is given; the title stays "Data". "7.4.2025" is read day
    // first, as 7 April.
    EXPECT_EQ(u->InputData(QString(), QStringLiteral("Data di consegna")), QDateTime(QDate(2025, 4, 7), QTime(0, 0)));
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_EQ(ui.prompts[0].prompt, QStringLiteral("Data di consegna"));
    EXPECT_EQ(ui.prompts[0].title, QStringLiteral("Data"));
}
