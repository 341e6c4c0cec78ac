/*
 * Checks the path from job cards to queued notices on a real database, once for each engine that
 * TestDatabase offers. Most tests create customers and cards, let ProponiNumeri build the text,
 * pass it on as it is or edited as an operator might, and compare the TSmsOut rows with the
 * expected ones. The remaining ones stop at the proposals or at the default message.
 */
#include "main/notices/sms/AvvisoSms.h"
#include "main/notices/sms/testing/DatabaseSms.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::sms;

namespace {

class AvvisoSmsTest : public fx::sms::test::DatabaseSms {
protected:
    struct Riga {
        long long idScheda;
        QString destinatario, messaggio;
        bool inviato;
        QDate data;
        bool operator==(const Riga&) const = default;
    };
    // Reads the queue in order of ID, so the expected rows are listed in the order they were
    // inserted.
    std::vector<Riga> coda()
    {
        std::vector<Riga> r;
        for (const auto& v : database().rows(
                 QStringLiteral("Select ID_Scheda, Destinatario, Messaggio, Inviato, DataInvioSms From TSmsOut Order By ID")))
            r.push_back({v[0].toInt(), v[1].toString(), v[2].toString(), v[3].toBool(), v[4].toDateTime().date()});
        return r;
    }
    // Ends each ID with ";", the last one too, so the lists also carry an empty last piece that
    // must be skipped.
    static QString ids(std::initializer_list<long long> l)
    {
        QString s;
        for (long long id : l) s += QString::number(id) + QLatin1Char(';');
        return s;
    }
    // The date given to unsent rows, matching the literal in AccodaAvvisi.
    const QDate nonInviato{2000, 1, 1};
};

TEST_P(AvvisoSmsTest, OneCardOneNumber)
{
    const long long s = scheda(cliente(QStringLiteral("3331234567")));
    const ProposteAvviso p = ProponiNumeri(db(), QString::number(s));
    EXPECT_EQ(p.numeri, QStringLiteral("3331234567;"));
    EXPECT_EQ(AccodaAvvisi(db(), p.numeri, QStringLiteral("Pronto"), p.proposti), 1);
    EXPECT_EQ(coda(), (std::vector<Riga>{{s, QStringLiteral("3331234567"), QStringLiteral("Pronto"), false, nonInviato}}));
}

TEST_P(AvvisoSmsTest, WhichPhonesAreOffered)
{
    // The pairs sit on the edges of the rule: "33312" has 5 characters and is refused, "333123"
    // has 6 and passes. "333 1234567" fails because only "333" is left before the blank, and
    // "+39..." because it does not begin with "3".
    const struct {
        const char* telefono;
        const char* proposto;
    } casi[] = {
        {"3331234567 ore pasti", "3331234567;"},
        {"0612345678", ""},
        {"333 1234567", ""},
        {"33312", ""},
        {"333123", "333123;"},
        {"+393331234567", ""},
        {"", ""},
    };
    for (const auto& c : casi) {
        const long long s = scheda(cliente(QString::fromUtf8(c.telefono)));
        EXPECT_EQ(ProponiNumeri(db(), QString::number(s)).numeri, QString::fromUtf8(c.proposto)) << c.telefono;
    }
    // Three ways to have no phone: a customer whose number is Null, a card with customer 0, and an
    // ID with no card. Each must be skipped without an error.
    const long long senzaTelefono = scheda(db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('X')")));
    const long long senzaCliente = scheda(0);
    EXPECT_EQ(ProponiNumeri(db(), ids({senzaTelefono, senzaCliente, 999999})).numeri, QString());
}

TEST_P(AvvisoSmsTest, ThreeCardsTheFirstWithoutANumber)
{
    // The landline yields no proposal, so the proposals start at the second card. The rows must
    // carry `seconda` and `terza`: places are counted among the numbers offered, not among the
    // cards asked for.
    const long long prima = scheda(cliente(QStringLiteral("061234567")));
    const long long seconda = scheda(cliente(QStringLiteral("3330000002")));
    const long long terza = scheda(cliente(QStringLiteral("3330000003")));
    const ProposteAvviso p = ProponiNumeri(db(), ids({prima, seconda, terza}));
    EXPECT_EQ(p.numeri, QStringLiteral("3330000002;3330000003;"));
    EXPECT_EQ(AccodaAvvisi(db(), p.numeri, QStringLiteral("m"), p.proposti), 2);
    EXPECT_EQ(coda(),
        (std::vector<Riga>{{seconda, QStringLiteral("3330000002"), QStringLiteral("m"), false, nonInviato},
            {terza, QStringLiteral("3330000003"), QStringLiteral("m"), false, nonInviato}}));
}

TEST_P(AvvisoSmsTest, TwoCardsOfTheSameCustomer)
{
    const long long c = cliente(QStringLiteral("3331112222"));
    const long long a = scheda(c);
    const long long b = scheda(c);
    const ProposteAvviso p = ProponiNumeri(db(), ids({a, b}));
    // The same number is kept twice, once per card. Looking up the card by number alone would give
    // both rows the same one; the position tells them apart.
    EXPECT_EQ(p.numeri, QStringLiteral("3331112222;3331112222;"));
    AccodaAvvisi(db(), p.numeri, QString(), p.proposti);
    const auto r = coda();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].idScheda, a);
    EXPECT_EQ(r[1].idScheda, b);
    EXPECT_EQ(r[0].messaggio, QString()); // an empty box queues an empty text
}

TEST_P(AvvisoSmsTest, NumbersTypedByTheOperator)
{
    const long long s = scheda(cliente(QStringLiteral("3330000001")));
    const ProposteAvviso p = ProponiNumeri(db(), QString::number(s));
    // After the offered number come one good piece and six to be skipped: an international prefix,
    // a leading blank, letters, an empty piece, a landline and the empty end. The good one is at
    // position 1, past the single proposal, so it is queued with card 0. The apostrophe in the
    // text must reach the table unchanged.
    AccodaAvvisi(db(), p.numeri + QStringLiteral("3471234567;+393471234567; 3471234567;abc;;0612345;"),
        QStringLiteral("L'avviso"), p.proposti);
    EXPECT_EQ(coda(),
        (std::vector<Riga>{{s, QStringLiteral("3330000001"), QStringLiteral("L'avviso"), false, nonInviato},
            {0, QStringLiteral("3471234567"), QStringLiteral("L'avviso"), false, nonInviato}}));
}

TEST_P(AvvisoSmsTest, AnOfferedNumberChangedCarriesNoCard)
{
    const long long a = scheda(cliente(QStringLiteral("3330000001")));
    const long long b = scheda(cliente(QStringLiteral("3330000002")));
    const ProposteAvviso p = ProponiNumeri(db(), ids({a, b}));
    // The operator removes the first number: the second one moves into the first place.
    AccodaAvvisi(db(), QStringLiteral("3330000002;"), QStringLiteral("m"), p.proposti);
    // And replaces a number with another one.
    AccodaAvvisi(db(), QStringLiteral("3330000001;3479999999;"), QStringLiteral("m"), p.proposti);
    // The first call leaves one row with card 0, since "3330000002" now stands where "3330000001"
    // was offered. In the second, position 0 still matches and keeps card `a`, while the new
    // number at position 1 gets card 0.
    const auto r = coda();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].idScheda, 0);
    EXPECT_EQ(r[1].idScheda, a);
    EXPECT_EQ(r[2].idScheda, 0);
}

TEST_P(AvvisoSmsTest, OnlyWholeIds)
{
    const long long s = scheda(cliente(QStringLiteral("3330000001")));
    const long long altra = scheda(cliente(QStringLiteral("3330000002")));
    // "1,5" and "1.000" would read as numbers under the regional settings: no card has such an ID.
    const QString strIDSchede = QStringLiteral("%1,5;%1.000;abc;;-%1;%2 ;").arg(s).arg(altra);
    // Of the six pieces only "%2 " survives, its blank trimmed. The others fall for a decimal
    // part, a thousands separator, letters, emptiness or a sign; had one been cut down to the
    // first card's ID, "3330000001" would appear too.
    const ProposteAvviso p = ProponiNumeri(db(), strIDSchede);
    EXPECT_EQ(p.numeri, QStringLiteral("3330000002;"));
    ASSERT_EQ(p.proposti.size(), 1u);
    EXPECT_EQ(p.proposti[0].idScheda, altra);
}

TEST_P(AvvisoSmsTest, TheDefaultMessage)
{
    // Null must come back as an empty text rather than fail.
    db().execute(QStringLiteral("Update TImpostazioni Set MessaggioPredefSMS = Null"));
    EXPECT_EQ(MessaggioPredefinito(db()), QString());
    db().execute(QStringLiteral("Update TImpostazioni Set MessaggioPredefSMS = 'La riparazione e` pronta'"));
    EXPECT_EQ(MessaggioPredefinito(db()), QStringLiteral("La riparazione e` pronta"));
    // An empty ID list splits into one empty piece and proposes nothing.
    EXPECT_EQ(ProponiNumeri(db(), QString()).numeri, QString());
}

// Runs every TEST_P above once per engine, so SQL that only one of them accepts shows up as a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Engines, AvvisoSmsTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
