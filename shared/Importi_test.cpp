/*
 * Checks the amount, number and text routines and the Italian code checks against worked values,
 * with halves, negatives and failing input among them. The routines that can refuse take an Avvisi
 * reporter. Most tests pass AvvisiFinestra and read its message back from a DialogScript, while
 * the last one passes a recording reporter and expects no window request.
 */
#include "shared/AvvisiDiProva.h"
#include "shared/Importi.h"
#include "shared/SuSchermo.h"

#include "platform/types/ComError.h"
#include "platform/ui/DialogScript.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

namespace {
Currency c(double v)
{
    return Currency::fromDouble(v);
}
} // namespace

TEST(Importi, RoundingAndConversions)
{
    // Two decimals with halves away from zero: 12.345 gives 12.35 and -0.125 gives -0.13, where
    // rounding halves to even would give 12.34 and -0.12.
    EXPECT_EQ(ArrotondaEuro(c(12.345)), c(12.35));
    EXPECT_EQ(ArrotondaEuro(c(-0.125)), c(-0.13));
    EXPECT_EQ(ArrotondaLire(c(-12.5)), c(-13));
    // With perEccesso a fraction goes up to the next whole lira, so 10.1 gives 11 and not the
    // nearest 10.
    EXPECT_EQ(ArrotondaIvaLire(c(10.1), true), c(11));
    // One euro is 1936.27 lire, and the result is rounded to whole lire.
    EXPECT_EQ(EuroLire(c(1)), c(1936));
    EXPECT_EQ(LireEuro(c(1936.27)), c(1));
    // Not the integer remainder 1: 3 × 3.33 = 9.99 leaves 0.01.
    EXPECT_FLOAT_EQ(RestoDivisione(10, 3), 0.01f);
}

TEST(Importi, FixPersonaleFailsWithoutAWholePart)
{
    // The decimal comma is read the Italian way and the fraction is cut toward zero; rounding down
    // would give -1.
    EXPECT_EQ(FixPersonale(Value(QStringLiteral("-0,5"))), 0);
    EXPECT_EQ(FixPersonale(Value(12.9)), 12);
    try {
        // A return without an exception runs into FAIL, so a missing throw cannot pass unnoticed.
        FixPersonale(Value(QStringLiteral("dodici")));
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
    }
    try {
        // 5e10 is a valid number but lies past 2147483647, hence Overflow and not TypeMismatch.
        FixPersonale(Value(5e10));
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::Overflow);
    }
}

TEST(Importi, ArrotondaMultiplo)
{
    // Down means toward minus infinity, so -7 with step 5 gives -10. The halves 7.5 and -7.5 move
    // away from zero, and step 0 or the unknown kind 3 returns the value untouched.
    const struct {
        double valore, passo;
        int tipo;
        double atteso;
    } casi[] = {
        {7, 5, 0, 5},
        {7, 5, 1, 10},
        {7, 5, 2, 5},
        {10, 5, 0, 10},
        {10, 5, 1, 10},
        {10, 5, 2, 10},
        {7.5, 5, 2, 10},
        {-7, 5, 0, -10},
        {-7.5, 5, 2, -10},
        {7, 0, 1, 7},
        {7, 5, 3, 7},
    };
    for (const auto& k : casi)
        EXPECT_DOUBLE_EQ(ArrotondaMultiplo(k.valore, k.passo, k.tipo), k.atteso) << k.valore << " " << k.tipo;
}

TEST(Importi, FormatCurTwoDecimalsOrZeroWithAMessage)
{
    ui::DialogScript script;
    AvvisiFinestra finestra;
    // 1234,5678 becomes 1234,568 at the third decimal and is then cut to 1234,56; rounding
    // straight to two decimals would give 1234,57. In the next case 1,2996 becomes 1,300 and so
    // 1,30.
    EXPECT_EQ(FormatCur(QStringLiteral("1234,5678"), finestra), QStringLiteral("1.234,56"));
    EXPECT_EQ(FormatCur(QStringLiteral("1,2996"), finestra), QStringLiteral("1,30"));
    EXPECT_TRUE(script.requests().empty());
    EXPECT_EQ(FormatCur(QStringLiteral("mille"), finestra), QStringLiteral("0"));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."));
    EXPECT_EQ(script.last().title, QStringLiteral("Errore"));
    EXPECT_EQ(script.last().style, int(ui::Critical));
}

TEST(Importi, PointsAndCommas)
{
    EXPECT_EQ(Togli_i_Punti(QStringLiteral("1.234.567")), QStringLiteral("1234567"));
    EXPECT_EQ(PuntoInVirgola(QStringLiteral("1.5")), QStringLiteral("1,5"));
    // The comma already marks the decimals here, so the thousands point must stay.
    EXPECT_EQ(PuntoInVirgola(QStringLiteral("1.234,5")), QStringLiteral("1.234,5"));
    EXPECT_EQ(PuntoInVirgola(QString()), QString());
    EXPECT_TRUE(HaDecimali(2.5));
    EXPECT_FALSE(HaDecimali(3));
}

TEST(Importi, IsIntegerWithItsMessageAndErrors)
{
    ui::DialogScript script;
    AvvisiFinestra finestra;
    EXPECT_TRUE(IsInteger(Value(3), finestra));
    EXPECT_FALSE(IsInteger(Value(2.5), finestra));
    EXPECT_TRUE(script.requests().empty());
    // Text that is no number does both: it shows the message and then throws.
    EXPECT_THROW(IsInteger(Value(QStringLiteral("tre")), finestra), ComError);
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Valore non numerico"));
    // 70000 is past 32767 and throws without a message, so the request count stays at one.
    EXPECT_THROW(IsInteger(Value(70000), finestra), ComError);
    EXPECT_EQ(script.requests().size(), 1u);
}

TEST(Importi, ItalianCodes)
{
    ui::DialogScript script;
    AvvisiFinestra finestra;
    EXPECT_TRUE(VerificaPI(QStringLiteral("00743110157")));
    // The same digits without the last one: ten instead of eleven.
    EXPECT_FALSE(VerificaPI(QStringLiteral("0074311015")));
    EXPECT_TRUE(ControlloCodFis(QStringLiteral("RSSMRA85T10A562S"), finestra));
    EXPECT_TRUE(script.requests().empty());
    // The sixteenth character is a check on the first fifteen; these need S, so X is refused.
    EXPECT_FALSE(ControlloCodFis(QStringLiteral("RSSMRA85T10A562X"), finestra));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().title, QStringLiteral("Controlo Codice Fiscale"));
    EXPECT_TRUE(script.last().prompt.startsWith(QStringLiteral("Il 16° carattere")));
}

TEST(Importi, TheRefusalsGoToTheReporterAndNoWindowOpens)
{
    // Present only to show that no dialog is requested when another reporter is passed.
    ui::DialogScript script;
    test::AvvisiDiProva avvisi;
    EXPECT_FALSE(ControlloCodFis(QStringLiteral("RSSMRA85T10A562X"), avvisi));
    EXPECT_EQ(FormatCur(QStringLiteral("mille"), avvisi), QStringLiteral("0"));
    ASSERT_EQ(avvisi.messaggi.size(), 2u);
    EXPECT_EQ(avvisi.messaggi[0].titolo, QStringLiteral("Controlo Codice Fiscale"));
    EXPECT_EQ(avvisi.messaggi[0].tono, shared::Tono::Semplice);
    EXPECT_EQ(avvisi.messaggi[1].testo, QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."));
    EXPECT_EQ(avvisi.messaggi[1].tono, shared::Tono::Critico);
    EXPECT_TRUE(script.requests().empty());
}
