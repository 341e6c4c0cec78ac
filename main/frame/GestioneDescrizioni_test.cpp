/*
 * Runs the code/description functions against real databases, once for each engine the test
 * support offers, and checks the text conversion without a database. The database tests create
 * rows through InserisciRigaDescrizione or plain inserts, call the function under test, then read
 * the table again to see what was really stored. The connection and the helpers that read a value
 * or add a job card come from the base fixture.
 */
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/GestioneDescrizioni.h"

using namespace fx::frame;
using fx::Value;

namespace {

class GestioneDescrizioniTest : public fx::test::AnagraficheDiProva { };
// Without this registration the TEST_P bodies below would not run; it repeats each of them for
// every engine in the list.
INSTANTIATE_TEST_SUITE_P(
    Motori, GestioneDescrizioniTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

const TabellaDescrizioni kMarche{QStringLiteral("TMarche"), QStringLiteral("Codice"), QStringLiteral("Marca")};

} // namespace

TEST_P(GestioneDescrizioniTest, NewRowTakesTheHighestCodePlusOneWithX)
{
    const NuovaRigaDescrizione prima = InserisciRigaDescrizione(*cn, kMarche);
    EXPECT_EQ(prima.codice, 1); // empty table
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (12, 'Nokia')"));
    // The lower code goes in last, so the 13 expected next shows that the highest code counts and
    // not the latest row.
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (5, 'Apple')"));
    const NuovaRigaDescrizione seconda = InserisciRigaDescrizione(*cn, kMarche);
    EXPECT_EQ(seconda.codice, 13);
    EXPECT_NE(seconda.id, prima.id);
    // Reading back by the returned ID shows that the ID and the code belong to the same new row.
    EXPECT_EQ(valore(QStringLiteral("Select Codice From TMarche Where ID = ?"), {seconda.id}).toInt(), 13);
    EXPECT_EQ(valore(QStringLiteral("Select Marca From TMarche Where ID = ?"), {seconda.id}).toString(), "X");
    // Another workstation inserting next takes the following code.
    auto altra = database().openAnother();
    // The second connection sees the committed 13 and so takes 14.
    EXPECT_EQ(InserisciRigaDescrizione(*altra, kMarche).codice, 14);

    const auto rs = cn->openRecordset(QueryElencoDescrizioni(kMarche));
    QStringList descrizioni;
    for (; !rs->eof(); rs->moveNext()) descrizioni << rs->value(QStringLiteral("Descrizione")).toString();
    // The three X rows come from the three calls above, and the order is that of the description,
    // not of the code or the ID.
    EXPECT_EQ(descrizioni, (QStringList{"Apple", "Nokia", "X", "X", "X"}));
}

TEST_P(GestioneDescrizioniTest, RowsInUseCannotBeDeleted)
{
    struct Caso {
        TabellaDescrizioni tabella;
        QString colonnaScheda;
        Value valoreScheda; // what a job card holds for code 7
    };
    // Each table is paired with the card column that refers to it. The last case holds its 7 as
    // text, because Comunicazioni is compared that way.
    const Caso casi[] = {
        {{"TTipiApparecchi", "Codice", "TipoApparecchio"}, "Cod_TipoApparecchio", 7},
        {kMarche, "Cod_Marca", 7},
        {{"TUbicazioni", "Codice", "Ubicazione"}, "Cod_Ubicazione", 7},
        {{"TLavorazioni", "Codice", "Lavorazione"}, "Comunicazioni", "7"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tabella.tabella.toStdString());
        const QString conta = QStringLiteral("Select Count(*) From ") + c.tabella.tabella;
        const auto inserisci = [&](int codice) {
            return int(cn->insertGetId(QStringLiteral("Insert Into %1 (Codice, %2) Values (?, 'Voce')")
                                           .arg(c.tabella.tabella, c.tabella.campoDescrizione),
                {codice}));
        };
        // Two rows for each table: code 7 will be on a job card, code 8 on none, so the refused
        // and the accepted delete are both tried.
        const int usata = inserisci(7);
        const int libera = inserisci(8);
        // Counted after both inserts: the refused delete must leave this number, the accepted one
        // must lower it by exactly one.
        const long long righe = valore(conta).toInt();
        EXPECT_EQ(ColonnaRiferimentoSchede(c.tabella.tabella), c.colonnaScheda);
        scheda(c.colonnaScheda, c.valoreScheda);
        EXPECT_TRUE(RigaUsataDaSchede(*cn, c.tabella, 7));
        EXPECT_FALSE(RigaUsataDaSchede(*cn, c.tabella, 8));
        EXPECT_FALSE(EliminaRigaDescrizione(*cn, c.tabella, usata, 7));
        EXPECT_EQ(valore(conta).toInt(), righe);
        EXPECT_TRUE(EliminaRigaDescrizione(*cn, c.tabella, libera, 8));
        EXPECT_EQ(valore(conta).toInt(), righe - 1);
        // Removes the card, so that the next table is checked against its own card alone.
        cn->execute(QStringLiteral("Delete From TApparecchi"));
    }
    // A repair operation is in use only where Comunicazioni is exactly its code.
    const TabellaDescrizioni lavorazioni{"TLavorazioni", "Codice", "Lavorazione"};
    // The text begins with the digits of the code, so a comparison by prefix or by leading number
    // would wrongly report 17 as used.
    scheda(QStringLiteral("Comunicazioni"), "17 pezzi");
    EXPECT_FALSE(RigaUsataDaSchede(*cn, lavorazioni, 17));
    EXPECT_THROW(ColonnaRiferimentoSchede(QStringLiteral("TClienti")), std::invalid_argument);
}

TEST_P(GestioneDescrizioniTest, EditLoadsTheRowWithTheColumnsDefinedSizes)
{
    struct Caso {
        TabellaDescrizioni tabella;
        int lunghezzaDescrizione;
    };
    // The expected lengths are the text sizes these columns have in the schema; a change of size
    // there has to be repeated here.
    const Caso casi[] = {
        {{"TTipiApparecchi", "Codice", "TipoApparecchio"}, 50},
        {kMarche, 50},
        {{"TLavorazioni", "Codice", "Lavorazione"}, 100},
        {{"TUbicazioni", "Codice", "Ubicazione"}, 50},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tabella.tabella.toStdString());
        const NuovaRigaDescrizione n = InserisciRigaDescrizione(*cn, c.tabella);
        const ValoreDescrizione v = CaricaValore(*cn, c.tabella, n.id);
        // The code column is an integer, for which the size is the fixed 4 and not a number of
        // digits.
        EXPECT_EQ(v.lunghezzaCodice, 4);
        EXPECT_EQ(v.lunghezzaDescrizione, c.lunghezzaDescrizione);
        EXPECT_EQ(v.codice, QString::number(n.codice));
        EXPECT_EQ(v.descrizione, "X");
    }
}

TEST_P(GestioneDescrizioniTest, CodeCheckAndSave)
{
    const NuovaRigaDescrizione a = InserisciRigaDescrizione(*cn, kMarche);
    const NuovaRigaDescrizione b = InserisciRigaDescrizione(*cn, kMarche);
    EXPECT_TRUE(CodiceGiaUsato(*cn, kMarche, a.codice, b.id));
    EXPECT_FALSE(CodiceGiaUsato(*cn, kMarche, b.codice, b.id)); // its own code
    EXPECT_FALSE(CodiceGiaUsato(*cn, kMarche, 99, b.id));
    // The apostrophe checks that the description reaches the database as a bound value and comes
    // back unchanged.
    SalvaValore(*cn, kMarche, b.id, 99, QStringLiteral("Samsung l'ultimo"));
    const ValoreDescrizione v = CaricaValore(*cn, kMarche, b.id);
    EXPECT_EQ(v.codice, "99");
    EXPECT_EQ(v.descrizione, "Samsung l'ultimo");
    // Stands in for another workstation deleting the row while it is being edited; the save must
    // then throw instead of changing nothing in silence.
    cn->execute(QStringLiteral("Delete From TMarche Where ID = ?"), {b.id});
    EXPECT_THROW(SalvaValore(*cn, kMarche, b.id, 5, QStringLiteral("Y")), fx::db::DbError);
}

// A plain TEST, since the conversion needs no database and no engine.
TEST(GestioneDescrizioni, CodeFromTheBoxText)
{
    EXPECT_EQ(CodiceDaTesto(QStringLiteral("12")), 12);
    EXPECT_EQ(CodiceDaTesto(QStringLiteral(" 7 ")), 7);
    EXPECT_EQ(CodiceDaTesto(QStringLiteral("-3")), -3);
    EXPECT_EQ(CodiceDaTesto(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(CodiceDaTesto(QString()), std::nullopt);
    // Eleven digits exceed 2147483647, the largest 32-bit code, so the text is refused and not cut
    // down.
    EXPECT_EQ(CodiceDaTesto(QStringLiteral("99999999999")), std::nullopt);
}
