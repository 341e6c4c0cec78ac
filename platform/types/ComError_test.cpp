#include "platform/types/ComError.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"

#include <gtest/gtest.h>

using namespace fx;

namespace {

// The number, source and text a typed value that is not the one asked for raises.
template <class F> void expectTypeMismatch(F call, const char* source)
{
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
        EXPECT_EQ(e.source(), QString::fromLatin1(source));
        EXPECT_EQ(e.description(), "Tipo non corrispondente");
    }
}

} // namespace

TEST(TypedText, WholeNumbersAllowBlanksAndRefuseTheRest)
{
    EXPECT_EQ(wholeNumber(QStringLiteral(" 42 "), QStringLiteral("X")), 42);
    EXPECT_EQ(wholeNumber(QStringLiteral("-7"), QStringLiteral("X")), -7);
    for (const char* text : {"", "abc", "1,5", "12a"})
        expectTypeMismatch([&] { wholeNumber(QString::fromLatin1(text), QStringLiteral("Modulo")); }, "Modulo");
}

TEST(TypedText, A32BitWholeNumberRefusesWhatALongCannotHold)
{
    EXPECT_EQ(wholeNumber32(QStringLiteral(" 2147483647"), QStringLiteral("X")), 2147483647);
    EXPECT_EQ(wholeNumber32(QStringLiteral("-2147483648 "), QStringLiteral("X")), -2147483647 - 1);
    for (const char* text : {"2147483648", "-2147483649", "99999999999", "", "1.5"})
        expectTypeMismatch([&] { wholeNumber32(QString::fromLatin1(text), QStringLiteral("Modulo")); }, "Modulo");
}

TEST(TypedText, ATagGivesTheKeyChosenOrNone)
{
    EXPECT_EQ(keyOfTag(QStringLiteral("15")), 15);
    EXPECT_EQ(keyOfTag(QStringLiteral(" 3 ")), 3);
    EXPECT_EQ(keyOfTag(QString()), 0);
    EXPECT_EQ(keyOfTag(QStringLiteral("x")), 0);
}

TEST(TypedText, ADateTypedInItalianBecomesTheStatementLiteral)
{
    EXPECT_EQ(sqltext::dateLiteral(QStringLiteral("5/3/2024"), QStringLiteral("X")), "#2024-03-05#");
    expectTypeMismatch([] { sqltext::dateLiteral(QStringLiteral("32/13/2024"), QStringLiteral("Elenco")); }, "Elenco");
}
