/*
 * Feeds idScheda a table of raw field texts and checks, for each, the number it yields or that it
 * yields nothing.
 */
#include "card_opener/RigaVista.h"

#include <gtest/gtest.h>

using fx::vista::idScheda;

TEST(OpenerCommandLine, TheSecondFieldMustBeAWholeNumber)
{
    // An empty optional stands for a refused text, so "0" giving 0 and "" giving nothing stay
    // distinct.
    const std::pair<const char*, std::optional<long long>> casi[] = {
        {"57", 57},
        {"0", 0},
        {" 12 ", 12},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"5.5", std::nullopt},
        {"-3", std::nullopt},
        {"57x", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // An ID is a Long key: past it, no card could have it.
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"+5", std::nullopt},
    };
    for (const auto& [campo, atteso] : casi) EXPECT_EQ(idScheda(QString::fromLatin1(campo)), atteso) << campo;
}
