#include "main/notices/phone/testing/SimulatedModem.h"

#include <gtest/gtest.h>

using namespace fx::phone::testing;

// PDUs written by hand from the SMS-SUBMIT layout, so that the decoder the other tests
// rely on is checked on its own.
TEST(SimulatedModem, DecodesAGsmPdu)
{
    // No SMS centre, SUBMIT with relative validity, to +393331234567, "hellohello".
    const auto d = decodificaSmsSubmit("0011000C919333133254760000AA0AE8329BFD4697D9EC37");
    ASSERT_TRUE(d.valida);
    EXPECT_TRUE(d.sms.centroSms.isEmpty());
    EXPECT_EQ(d.sms.numero, QStringLiteral("+393331234567"));
    EXPECT_EQ(d.sms.dcs, 0);
    EXPECT_EQ(d.sms.testo, QStringLiteral("hellohello"));
}

TEST(SimulatedModem, DecodesAUcs2PduWithACentre)
{
    // Centre +393359609600, to 3331234567 (unknown type), UCS-2 "Ciò".
    const auto d = decodificaSmsSubmit("0791933395066900"
                                       "1100"
                                       "0A81"
                                       "3313325476"
                                       "0008"
                                       "AA"
                                       "06"
                                       "0043006900F2");
    ASSERT_TRUE(d.valida);
    EXPECT_EQ(d.sms.centroSms, QStringLiteral("+393359609600"));
    EXPECT_EQ(d.sms.numero, QStringLiteral("3331234567"));
    EXPECT_EQ(d.sms.dcs, 8);
    EXPECT_EQ(d.sms.testo, QStringLiteral("Ciò"));
}

TEST(SimulatedModem, ATruncatedPduIsNotValid)
{
    EXPECT_FALSE(decodificaSmsSubmit("").valida);
    EXPECT_FALSE(decodificaSmsSubmit("0011000C91").valida);
    // A DELIVER (type 00) is not what a phone is asked to send.
    EXPECT_FALSE(decodificaSmsSubmit("0000000C919333133254760000AA0AE8329BFD4697D9EC37").valida);
}
