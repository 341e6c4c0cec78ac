/*
 * Checks the rules of the card's fields in two groups. The first runs on each engine and inserts
 * its own cards and customers, then searches them by receipt, mobile number and serial or recalls
 * a customer from an earlier card. The second needs no database: it gives fixed texts and times to
 * the functions and compares the exact results, mostly on both sides of a limit.
 */
#include "main/jobcard/CampiScheda.h"

#include "main/jobcard/SchedaDiProva.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class JobCardFields : public prova::DatabaseScheda { };

TEST_P(JobCardFields, ReceiptOnOtherCardsIsReported)
{
    // The ID of this card is kept so that the second search below can leave it out, as when the
    // card itself is open.
    const long long propria
        = inserisci("Insert Into TApparecchi (NumeroScheda, NumeroDocAcquisto, DataDocAcquisto, DataIngresso) "
                    "Values (3, 'SC`1', #2026-02-01#, #2026-02-02#)");
    inserisci("Insert Into TApparecchi (NumeroScheda, NumeroDocAcquisto, DataDocAcquisto, DataIngresso) "
              "Values (8, 'SC`1', #2026-02-01#, #2026-03-04#)");
    // Same number but a receipt of the next day: this card must not be listed, since number and
    // date have to agree.
    inserisci("Insert Into TApparecchi (NumeroScheda, NumeroDocAcquisto, DataDocAcquisto) Values (9, 'SC`1', #2026-02-02#)");
    // The typed apostrophe is stored as a backquote, and so is it compared.
    EXPECT_EQ(controllaScontrino(db(), "SC'1", "01/02/2026", 0),
        "Lo scontrino risulta già inserito per le seguenti schede: \r\nN. Scheda: 3 del 02/02/2026\r\n"
        "N. Scheda: 8 del 04/03/2026\r\n");
    // With its own ID excluded, card 3 does not report itself and only card 8 remains.
    EXPECT_EQ(controllaScontrino(db(), "SC'1", "01/02/2026", propria),
        "Lo scontrino risulta già inserito per le seguenti schede: \r\nN. Scheda: 8 del 04/03/2026\r\n");
    // The first four pairs stop before the query, as the date is no date or the number is empty or
    // "0"; the last is searched and finds no card.
    for (const auto& [numero, data] : {std::pair{"SC'1", ""}, std::pair{"SC'1", "31/02/2026"}, std::pair{"", "01/02/2026"},
             std::pair{"0", "01/02/2026"}, std::pair{"SC'2", "01/02/2026"}})
        EXPECT_EQ(controllaScontrino(db(), numero, data, 0), "") << numero << " " << data;
}

TEST_P(JobCardFields, CustomerByMobileNumberAndCustomerRecall)
{
    const long long anna
        = inserisci("Insert Into TClienti (NomeCognome, NumeroTelefono, Citta) Values ('Anna', '333 1', 'Roma')");
    // Bruno has the same number but was inserted later, so the search ordered by ID gives Anna.
    inserisci("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Bruno', '333 1')");
    EXPECT_EQ(clientePerCellulare(db(), "333 1"), anna);
    // The apostrophes become backquotes, so the whole text is compared as one number and matches
    // nobody.
    EXPECT_FALSE(clientePerCellulare(db(), "333' or ''='"));
    EXPECT_FALSE(clientePerCellulare(db(), "999"));

    const long long prec
        = inserisci(QStringLiteral("Insert Into TApparecchi (NumeroScheda, ID_Cliente, Cod_TipoApparecchio, Cod_Marca, "
                                   "Modello, SerialNumber) Values (4, %1, 2, 7, 'A52', 'S1')")
                        .arg(anna));
    DatiScheda d;
    d.testi["txtSerialNumber"] = "S1";
    richiamaCliente(db(), d, prec);
    // The tag comes from the earlier card, while the name and city are read from the customer it
    // points to.
    EXPECT_EQ(d.tagDi("txtCliente_NomeCognome"), QString::number(anna));
    EXPECT_EQ(d.testo("txtCliente_NomeCognome"), "Anna");
    EXPECT_EQ(d.testo("txtCliente_Citta"), "Roma");
    EXPECT_EQ(d.tagDi("cboTipoApparecchio"), "2");
    EXPECT_EQ(d.tagDi("cboMarca"), "7");
    EXPECT_EQ(d.testo("txtModello"), "A52");
    // Only one card was inserted, so an ID 100 higher has no row.
    EXPECT_THROW(richiamaCliente(db(), d, prec + 100), db::DbError);
}

TEST_P(JobCardFields, SecondSerialSearchesItsOwnColumns)
{
    // Each card holds the serial in a different column, so the card numbers found tell which
    // columns were searched.
    for (const auto& [numero, s1, s2, s3] : {std::tuple{5, "X", "", ""}, std::tuple{6, "", "X", ""}, std::tuple{7, "", "", "X"}})
        inserisci(QStringLiteral("Insert Into TApparecchi (NumeroScheda, SerialNumber, SerialNumber2, SerialNumber3) "
                                 "Values (%1, '%2', '%3', '%4')")
                      .arg(numero)
                      .arg(s1)
                      .arg(s2)
                      .arg(s3));
    // The default search finds it in the first and third columns, the search for the second serial
    // in the second and third.
    EXPECT_EQ(elencoSchede(schedeStessoSeriale(db(), "X", 0)), "Il seriale è già presente nelle schede  5, 7");
    EXPECT_EQ(elencoSchede(schedeStessoSeriale(db(), "X", 0, Seriale::Secondo)), "Il seriale è già presente nelle schede  6, 7");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, JobCardFields, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

TEST(JobCardFieldRules, GeneratedSerialAndItsDoubleClick)
{
    // 14:05:09 on 13 December gives 14, 05, 09, 13, 12; a day above 12 shows that the day comes
    // before the month.
    EXPECT_EQ(serialeDaDataOra(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9))), "1405091312");
    // Zeros are kept, so the length is 10 even at midnight.
    EXPECT_EQ(serialeDaDataOra(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0))), "0000000201");
    struct Caso {
        const char* seriale;
        DoppioClicSeriale atteso;
    };
    // The lengths 1 and 2, then 11 and 12, lie on either side of the two limits.
    for (const Caso& c : {Caso{"", DoppioClicSeriale::Sostituisci}, Caso{"1", DoppioClicSeriale::Sostituisci},
             Caso{"12", DoppioClicSeriale::Chiedi}, Caso{"12345678901", DoppioClicSeriale::Chiedi},
             Caso{"123456789012", DoppioClicSeriale::Niente}, Caso{"1234567890123", DoppioClicSeriale::Niente}})
        EXPECT_EQ(doppioClicSeriale(QString::fromLatin1(c.seriale)), c.atteso) << c.seriale;
}

TEST(JobCardFieldRules, CardNumberChange)
{
    EXPECT_EQ(cambioNumero("abc", "12").esito, CambioNumero::Ripristina);
    // An empty box is no number, so the confirmed one is put back rather than read as 0.
    EXPECT_EQ(cambioNumero("", "12").esito, CambioNumero::Ripristina);
    EXPECT_EQ(cambioNumero("00012", "12").esito, CambioNumero::Invariato);
    const CambioNumero c = cambioNumero("13", "12");
    EXPECT_EQ(c.esito, CambioNumero::Diverso);
    EXPECT_EQ(c.numero, 13);
}

TEST(JobCardFieldRules, NotesAndStamps)
{
    EXPECT_EQ(noteConSecondoSeriale("", "SN2"), "2° Numero di Serie: SN2");
    // One character is not enough for a line break, so the phrase follows it directly.
    EXPECT_EQ(noteConSecondoSeriale("a", "SN2"), "a2° Numero di Serie: SN2");
    EXPECT_EQ(noteConSecondoSeriale("ab", "SN2"), "ab\r\n2° Numero di Serie: SN2");
    // The opener's: always on a line of its own, "serie" in small letters.
    const ProfiloScheda vista = ProfiloScheda::vistaPratica();
    EXPECT_EQ(noteConSecondoSeriale("", "SN2", vista), "\r\n2° Numero di serie: SN2");
    EXPECT_EQ(noteConSecondoSeriale("a", "SN2", vista), "a\r\n2° Numero di serie: SN2");
    EXPECT_EQ(noteConSecondoSeriale("ab", "SN2", vista), "ab\r\n2° Numero di serie: SN2");
    EXPECT_EQ(noteConPreventivo("Vetro"), "Vetro Fare preventivo ");
    // Both phrases go with the spaces around them, which joins A and B; the last one begins with a
    // small letter and stays.
    EXPECT_EQ(noteSenzaPreventivo("A Fare preventivo B Fare preventivo  fare preventivo "), "AB fare preventivo ");
    // The 59 seconds are dropped, not rounded up to 09:08.
    EXPECT_EQ(timbroComunicazioni(QDateTime(QDate(2026, 3, 1), QTime(9, 7, 59))), "01/03/2026 09:07 ");
}

} // namespace
