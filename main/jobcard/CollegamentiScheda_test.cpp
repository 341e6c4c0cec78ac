/*
 * Checks the lookups against a real database on each engine, and their fixed texts without one.
 * The main test inserts one row per table, applies each choice to the same DatiScheda and looks at
 * the tag and text it leaves. Its steps build on each other: the customer loaded in the middle is
 * the one taken off near the end. A second test covers answers that lead to no row.
 */
#include "main/jobcard/CollegamentiScheda.h"

#include "main/jobcard/SchedaDiProva.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class JobCardLinks : public prova::DatabaseScheda { };

TEST_P(JobCardLinks, EachLookupReadsItsListAndWritesItsKey)
{
    // Principals and locations are chosen by ID and linked by Codice.
    const long long comm = inserisci("Insert Into TCommittenti (Codice, Committente) Values (77, 'Ditta Rossi')");
    // Codice is given a value of its own, so the tag shows which of the two columns was read.
    const long long ubic = inserisci("Insert Into TUbicazioni (Codice, Ubicazione) Values (12, 'Scaffale B')");
    // A centre is linked by its ID, so no Codice is needed here.
    const long long centro = inserisci("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')");
    // The city is left out on purpose: the card must show the missing value as an empty text.
    const long long cliente = inserisci("Insert Into TClienti (NomeCognome, Email) Values ('Anna Neri', 'a@b.it')");
    const long long lav = inserisci("Insert Into TLavorazioni (Codice, Lavorazione) Values (1, 'Sostituzione vetro')");
    // Were the new ID also 77, the tag check below would pass whichever column had been read.
    ASSERT_NE(comm, 77);

    DatiScheda d;
    applicaScelta(db(), d, Ricerca::Committente, QString::number(comm));
    EXPECT_EQ(d.tagDi("txtCommittente"), "77");
    EXPECT_EQ(d.testo("txtCommittente"), "Ditta Rossi");
    applicaScelta(db(), d, Ricerca::Ubicazione, QString::number(ubic));
    EXPECT_EQ(d.tagDi("txtUbicazione"), "12");
    EXPECT_EQ(d.testo("txtUbicazione"), "Scaffale B");
    applicaScelta(db(), d, Ricerca::CentroAssistenza, QString::number(centro));
    EXPECT_EQ(d.tagDi("txtID_CentroAss"), QString::number(centro));
    EXPECT_EQ(d.testo("txtID_CentroAss"), "Centro Nord");
    applicaScelta(db(), d, Ricerca::Cliente, QString::number(cliente));
    EXPECT_EQ(d.tagDi("txtCliente_NomeCognome"), QString::number(cliente));
    EXPECT_EQ(d.testo("txtCliente_NomeCognome"), "Anna Neri");
    EXPECT_EQ(d.testo("txtCliente_Email"), "a@b.it");
    EXPECT_EQ(d.testo("txtCliente_Citta"), "");

    // The starting text has no line break at its end, so the expected result shows that the first
    // operation follows it directly and that each one brings its own "\r\n".
    d.testi["txtDescrizioneRiparazione"] = "Batteria";
    applicaScelta(db(), d, Ricerca::Lavorazione, QString::number(lav));
    applicaScelta(db(), d, Ricerca::Lavorazione, QString::number(lav));
    EXPECT_EQ(d.testo("txtDescrizioneRiparazione"), "BatteriaSostituzione vetro\r\nSostituzione vetro\r\n");

    togliCliente(d);
    EXPECT_EQ(d.tagDi("txtCliente_NomeCognome"), "0");
    EXPECT_EQ(d.testo("txtCliente_NomeCognome"), "");
    EXPECT_EQ(d.testo("txtCliente_Email"), "");

    // Every list opens as the lookup runs it.
    for (Ricerca r :
        {Ricerca::Cliente, Ricerca::Committente, Ricerca::CentroAssistenza, Ricerca::Ubicazione, Ricerca::Lavorazione})
        EXPECT_NO_THROW(db().openRecordset(definizioneRicerca(r).elenco)) << definizioneRicerca(r).titolo.toStdString();
}

TEST_P(JobCardLinks, AnAnswerThatIsNoRowChangesNothing)
{
    DatiScheda d;
    // A link already on the card, which both refused answers must leave as it is.
    d.tag["txtCommittente"] = "5";
    // 999 is a valid number with no row, so the query runs and its empty result throws.
    EXPECT_THROW(applicaScelta(db(), d, Ricerca::Committente, "999"), db::DbError);
    // Not a whole number, so this one throws before a query is built.
    EXPECT_THROW(applicaScelta(db(), d, Ricerca::Committente, "1 or 1=1"), db::DbError);
    EXPECT_EQ(d.tagDi("txtCommittente"), "5");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, JobCardLinks, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// A plain TEST, run once and not per engine, since it compares only constants. The flags matter to
// callers: a principal or an operation marks the card modified even when nothing is chosen.
TEST(JobCardLinks, LookupParameters)
{
    const DefinizioneRicerca& centro = definizioneRicerca(Ricerca::CentroAssistenza);
    EXPECT_EQ(centro.elenco, "Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale");
    EXPECT_EQ(centro.titolo, "Elenco PuntiRiparazione");
    EXPECT_EQ(centro.rilettura, "Select * From TCentriAss Where ID = ");
    EXPECT_TRUE(definizioneRicerca(Ricerca::Committente).segnaSempre);
    EXPECT_TRUE(definizioneRicerca(Ricerca::Lavorazione).segnaSempre);
    EXPECT_FALSE(definizioneRicerca(Ricerca::Cliente).segnaSempre);
    EXPECT_FALSE(definizioneRicerca(Ricerca::Ubicazione).segnaSempre);
}

} // namespace
