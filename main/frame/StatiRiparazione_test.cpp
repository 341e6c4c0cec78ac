/*
 * Tests the repair state functions, the cutting of the texts alone and the rest on a database per
 * engine. The database tests rely on the states a new database already holds, among them RIPARATO
 * and INGRESSO, and add their own rows to these. Results are read back with separate queries, not
 * through the functions under test.
 */
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/StatiRiparazione.h"

using namespace fx::frame;

namespace {

class StatiRiparazioneTest : public fx::test::AnagraficheDiProva { };
INSTANTIATE_TEST_SUITE_P(
    Motori, StatiRiparazioneTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace

TEST(StatiRiparazione, TextsAreCutTo8And50Characters)
{
    // 11 characters become the first 8, and 60 become 50; the shorter texts below stay whole.
    const TestiStato t = TagliaTestiStato(QStringLiteral("RIPARATO OK"), QString(60, u'd'));
    EXPECT_EQ(t.DescrBreve, "RIPARATO");
    EXPECT_EQ(t.StatoRiparazione, QString(50, u'd'));
    const TestiStato corto = TagliaTestiStato(QStringLiteral("ATT."), QStringLiteral("In attesa"));
    EXPECT_EQ(corto.DescrBreve, "ATT.");
    EXPECT_EQ(corto.StatoRiparazione, "In attesa");
}

TEST_P(StatiRiparazioneTest, DuplicateAbbreviationsAreFound)
{
    const int riparato = int(valore(QStringLiteral("Select ID From TStatoRip Where DescrBreve = 'RIPARATO'")).toInt());
    EXPECT_TRUE(AbbreviazioneEsistente(*cn, QStringLiteral("RIPARATO")));
    EXPECT_TRUE(AbbreviazioneEsistente(*cn, QStringLiteral("riparato"))); // letter case ignored
    EXPECT_FALSE(AbbreviazioneEsistente(*cn, QStringLiteral("RIPARATO"), riparato)); // its own row
    // Excluding one ID must not hide a duplicate that sits in another row.
    EXPECT_TRUE(AbbreviazioneEsistente(*cn, QStringLiteral("INGRESSO"), riparato));
    EXPECT_FALSE(AbbreviazioneEsistente(*cn, QStringLiteral("ATTESA")));
}

TEST_P(StatiRiparazioneTest, InsertAndChangeStoreQuoteFilteredTexts)
{
    // Exactly 8 characters with the apostrophe, so nothing is cut and only the quote filter
    // changes the text.
    const int id = InserisciStato(*cn, TagliaTestiStato(QStringLiteral("ATT'PEZZ"), QStringLiteral("In attesa d'un pezzo")));
    EXPECT_EQ(valore(QStringLiteral("Select DescrBreve From TStatoRip Where ID = ?"), {id}).toString(), "ATT`PEZZ");
    EXPECT_EQ(
        valore(QStringLiteral("Select StatoRiparazione From TStatoRip Where ID = ?"), {id}).toString(), "In attesa d`un pezzo");
    // Found although the stored text has a backtick, because the searched text goes through the
    // same filter.
    EXPECT_TRUE(AbbreviazioneEsistente(*cn, QStringLiteral("ATT'PEZZ")));
    ModificaStato(*cn, id, {QStringLiteral("ATTESA"), QStringLiteral("Attesa ricambi")});
    EXPECT_EQ(valore(QStringLiteral("Select DescrBreve From TStatoRip Where ID = ?"), {id}).toString(), "ATTESA");
    // The five states of a new database plus the inserted one: the change rewrote a row and added
    // none.
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TStatoRip")).toInt(), 6);
    cn->execute(QStringLiteral("Delete From TStatoRip Where ID = ?"), {id});
    // The row was deleted just above, so the update matches nothing and must throw.
    EXPECT_THROW(ModificaStato(*cn, id, {QStringLiteral("X"), QStringLiteral("Y")}), fx::db::DbError);
}

TEST_P(StatiRiparazioneTest, StateInUseCannotBeDeleted)
{
    const int usato = InserisciStato(*cn, {QStringLiteral("USATO"), QStringLiteral("Usato")});
    const int libero = InserisciStato(*cn, {QStringLiteral("LIBERO"), QStringLiteral("Libero")});
    // Puts a job card in the first state; the second stays without cards.
    scheda(QStringLiteral("ID_StatoRip"), usato);
    EXPECT_TRUE(StatoUsatoDaSchede(*cn, usato));
    EXPECT_FALSE(EliminaStato(*cn, usato));
    EXPECT_TRUE(EliminaStato(*cn, libero));
    // The refused delete must leave the row in place, not merely return false.
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TStatoRip Where ID = ?"), {usato}).toInt(), 1);
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TStatoRip Where ID = ?"), {libero}).toInt(), 0);
}
