/*
 * Runs the customer functions against a real database, once for each engine the test database
 * offers, and the column widths without one. Cases write through SalvaCliente, then read back
 * either through the functions or with valore, whose direct queries check the table independently
 * of the code under test. The row counts rely on each case starting with an empty TClienti.
 */
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Clienti.h"

using namespace fx::frame;
using fx::Value;

namespace {

class ClientiTest : public fx::test::AnagraficheDiProva {
protected:
    // Saves with the default profile after the apostrophe rule, so names come back in upper case:
    // D'Amico is stored as D`AMICO. Returns the new row's key.
    int nuovo(const QString& nome, const QString& cellulare = {})
    {
        DatiCliente d;
        d.NomeCognome = nome;
        d.NumeroTelefono = cellulare;
        return SalvaCliente(*cn, 0, ApplicaRegolaApici(d));
    }
    QStringList nomiElenco(const FiltriClienti& f)
    {
        QStringList nomi;
        for (auto rs = cn->openRecordset(QueryElencoClienti(f)); !rs->eof(); rs->moveNext())
            nomi << rs->value(QStringLiteral("Nome")).toString();
        return nomi;
    }
};
INSTANTIATE_TEST_SUITE_P(
    Motori, ClientiTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace

TEST_P(ClientiTest, NewCustomersSavedTogetherEachKeepTheirOwnRow)
{
    // Same name, same moment: each save gets the key of its own insert.
    const int a = nuovo(QStringLiteral("Rossi Mario"), QStringLiteral("3331"));
    const int b = nuovo(QStringLiteral("Rossi Mario"), QStringLiteral("3332"));
    // A second connection to the same database stands for another workstation; its insert must get
    // a key of its own and be visible from cn.
    auto altra = database().openAnother();
    DatiCliente c;
    c.NomeCognome = QStringLiteral("Rossi Mario");
    c.NumeroTelefono = QStringLiteral("3333");
    const int d = SalvaCliente(*altra, 0, c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, d);
    EXPECT_NE(a, d);
    EXPECT_EQ(valore(QStringLiteral("Select NumeroTelefono From TClienti Where ID = ?"), {a}).toString(), "3331");
    EXPECT_EQ(valore(QStringLiteral("Select NumeroTelefono From TClienti Where ID = ?"), {b}).toString(), "3332");
    EXPECT_EQ(valore(QStringLiteral("Select NumeroTelefono From TClienti Where ID = ?"), {d}).toString(), "3333");
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TClienti")).toInt(), 3);
}

TEST_P(ClientiTest, SaveStoresNameUpperTrimmedAndApostrophesAsBackquotes)
{
    DatiCliente d;
    // The rule first turns the apostrophe into a backquote; the save then trims the blanks at both
    // ends and upper-cases the rest to D`AMICO LUCA. The mobile number is trimmed too, and the
    // city keeps its letter case.
    d.NomeCognome = QStringLiteral("  d'amico luca ");
    d.Citta = QStringLiteral("Sant'Agata");
    d.Indirizzo = QStringLiteral("Via dell'Orto 3");
    d.NumeroTelefono = QStringLiteral(" 333 ");
    d.Annotazioni = QStringLiteral("cliente \\ abituale");
    const int id = SalvaCliente(*cn, 0, ApplicaRegolaApici(d));
    const auto letto = CaricaDatiCliente(*cn, id);
    ASSERT_TRUE(letto);
    EXPECT_EQ(letto->NomeCognome, "D`AMICO LUCA");
    EXPECT_EQ(letto->Citta, "Sant`Agata");
    EXPECT_EQ(letto->Indirizzo, "Via dell'Orto 3"); // only name and city follow the rule
    EXPECT_EQ(letto->NumeroTelefono, "333");
    EXPECT_EQ(letto->Annotazioni, "cliente \\ abituale");
    EXPECT_FALSE(CaricaDatiCliente(*cn, id + 100));
}

TEST_P(ClientiTest, ChangingAnExistingCustomerKeepsItsRowAndLastChangeDate)
{
    const int id = nuovo(QStringLiteral("Bianchi"), QStringLiteral("347"));
    // Read before the save, so that the same value afterwards shows the update left the column
    // alone.
    const Value data = valore(QStringLiteral("Select DataOraUltimaModifica From TClienti Where ID = ?"), {id});
    // Starts from the stored values, since the update writes all eleven columns and empty fields
    // would overwrite what is there.
    DatiCliente d = *CaricaDatiCliente(*cn, id);
    d.Email = QStringLiteral("b@example.it");
    EXPECT_EQ(SalvaCliente(*cn, id, d), id);
    EXPECT_EQ(CaricaDatiCliente(*cn, id)->Email, "b@example.it");
    EXPECT_EQ(valore(QStringLiteral("Select DataOraUltimaModifica From TClienti Where ID = ?"), {id}), data);
    // Neither check is set off by the customer's own row.
    EXPECT_FALSE(ClienteConStessoCellulare(*cn, QStringLiteral("347"), id));
    EXPECT_FALSE(CellulareClienteSimile(*cn, QStringLiteral("BIANCHI"), id));
    cn->execute(QStringLiteral("Delete From TClienti Where ID = ?"), {id});
    try {
        SalvaCliente(*cn, id, d);
        // Reached only when the save did not throw, which would mean the lost row went unnoticed.
        FAIL() << "saved a deleted customer";
    } catch (const fx::db::DbError& e) {
        EXPECT_EQ(e.number(), fx::db::DbError::NoCurrentRecord);
    }
    // The failed update must not have put the row back as a new one.
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TClienti")).toInt(), 0);
}

TEST_P(ClientiTest, DuplicateChecks)
{
    nuovo(QStringLiteral("Verdi Giuseppe"), QStringLiteral("3401234567"));
    // ID 0 stands for a customer not yet saved, so no stored row is left out of the search.
    EXPECT_EQ(ClienteConStessoCellulare(*cn, QStringLiteral("3401234567"), 0), "VERDI GIUSEPPE");
    EXPECT_FALSE(ClienteConStessoCellulare(*cn, QStringLiteral(" 3401234567"), 0)); // as typed, not trimmed
    EXPECT_FALSE(ClienteConStessoCellulare(*cn, QString(), 0));
    // A part of the name, in any letter case, finds the customer and gives its mobile number.
    EXPECT_EQ(CellulareClienteSimile(*cn, QStringLiteral(" verdi "), 0), "3401234567");
    EXPECT_FALSE(CellulareClienteSimile(*cn, QStringLiteral("Rossi"), 0));
    EXPECT_FALSE(CellulareClienteSimile(*cn, QString(), 0));
    EXPECT_EQ(MessaggioCellulareEsistente(QStringLiteral("VERDI GIUSEPPE")),
        "Esiste già il cliente VERDI GIUSEPPE con il numero di cellulare specificato");
    EXPECT_EQ(DomandaNomeEsistente(QStringLiteral("3401234567")),
        "Esiste già un cliente con il nome e cognome specificato, il numero di telefono esistente è "
        "3401234567. Procedo ugualmente?");
}

TEST_P(ClientiTest, ListFiltersFollowTheOneQuoteRule)
{
    nuovo(QStringLiteral("D'Amico"), QStringLiteral("111"));
    nuovo(QStringLiteral("Back\\slash"), QStringLiteral("222"));
    nuovo(QStringLiteral("Amici"), QStringLiteral("2223"));
    // An empty name, which the unfiltered list still has to show.
    nuovo(QString());
    struct Caso {
        const char* nome;
        const char* telefono;
        QStringList attesi;
    };
    const Caso casi[] = {
        {"", "", {"", "AMICI", "BACK\\SLASH", "D`AMICO"}}, // an empty name sorts first
        {"d'am", "", {"D`AMICO"}},
        {"k\\s", "", {"BACK\\SLASH"}},
        {"", "222", {"AMICI", "BACK\\SLASH"}},
        {"ami", "2223", {"AMICI"}},
        {"ami", "111", {"D`AMICO"}},
        {"x'); Delete From TClienti; --", "", {}},
    };
    // Filters combine: ami alone would find AMICI and D`AMICO, and the number 111 leaves just the
    // second. The number 222 also finds 2223, since a part is enough.
    for (const Caso& c : casi)
        EXPECT_EQ(nomiElenco({QString::fromUtf8(c.nome), QString::fromUtf8(c.telefono)}), c.attesi) << c.nome << c.telefono;
    // The text with the Delete was only searched for: all four rows are still there.
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TClienti")).toInt(), 4);
}

TEST_P(ClientiTest, OneListRowAndTheDeleteGuard)
{
    DatiCliente d;
    d.NomeCognome = QStringLiteral("Neri");
    d.Indirizzo = QStringLiteral("Via Roma 1");
    d.Citta = QStringLiteral("Torino");
    d.NumeroTelefono = QStringLiteral("339");
    const int id = SalvaCliente(*cn, 0, d);
    EXPECT_EQ(RigaElencoCliente(*cn, id), QStringLiteral("\t%1\tNERI\tVia Roma 1\tTorino\t339").arg(id));
    EXPECT_FALSE(RigaElencoCliente(*cn, id + 1));

    scheda(QStringLiteral("ID_Cliente"), id);
    EXPECT_TRUE(ClienteHaSchede(*cn, id));
    EXPECT_FALSE(EliminaCliente(*cn, id));
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TClienti")).toInt(), 1);
    // With the card gone the same customer can be deleted, so it was the card that held it back.
    cn->execute(QStringLiteral("Delete From TApparecchi"));
    EXPECT_FALSE(ClienteHaSchede(*cn, id));
    EXPECT_TRUE(EliminaCliente(*cn, id));
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TClienti")).toInt(), 0);
}

TEST(Clienti, ColumnWidthsShareTheGrid)
{
    EXPECT_EQ(LarghezzeColonneClienti(10000), (std::array<int, 5>{0, 4000, 1500, 2100, 1500}));
    // Shares that do not come out even: 401.2 gives 401, 150.45 gives 150 and 210.63 gives 211.
    EXPECT_EQ(LarghezzeColonneClienti(1003), (std::array<int, 5>{0, 401, 150, 211, 150}));
}
