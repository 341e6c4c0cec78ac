/*
 * Checks the job list's reads and its search against a real schema, once for each engine the test
 * database offers. The fixture adds a few known rows to those the schema already brings, and the
 * tests compare names, order and counts with them. The search tests fill a filter and a context,
 * call componiRicerca and then look at the context as well as at the statement, since the function
 * changes both. Several tests call it repeatedly with one context to see what is kept between
 * searches.
 */
#include "main/joblist/DatiElenco.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "testsupport/SchemaTest.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::joblist;

namespace {

// Rows common to the tests. The IDs given by the database are kept in members, because they may
// differ from one engine to another; codes such as 7 or 20 are chosen here and can be written in
// the tests.
class JobListData : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested before the database is used.
        if (HasFatalFailure())
            return;
        // Samsung goes in before Apple, so reading in insertion order would fail the order test.
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (7, 'Samsung')"));
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Apple')"));
        db().execute(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (2, 'Acer tablet')"));
        db().execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (10, 'Rossi Srl')"));
        // A principal without a name, whose code 20 is set apart from its generated ID: it serves
        // the Null name and the exchange of ID for code.
        committente_ = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (20, Null)"));
        centro_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        cliente_ = db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Mario Rossi')"));
        db().execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore) Values (4, 'Luca')"));
    }

    // (code, description) pairs of a code table, in the order read.
    static std::vector<std::pair<int, QString>> coppie(db::Recordset& rs)
    {
        std::vector<std::pair<int, QString>> v;
        for (; !rs.eof(); rs.moveNext()) v.emplace_back(rs.value(0).toInt(), rs.value(1).toString());
        return v;
    }

    long long committente_ = 0, centro_ = 0, cliente_ = 0;
};

TEST_P(JobListData, TheStateListStartsWithAllAndFollowsTheStatesById)
{
    const QStringList voci = vociStatiRiparazione(db());
    // The "all" entry and the five states of the schema.
    ASSERT_EQ(voci.size(), 6);
    EXPECT_EQ(voci[0], QStringLiteral("0 - TUTTI - TUTTI"));
    EXPECT_EQ(voci[3], QStringLiteral("3 - RIPARATO - Riparato, pronto per il ritiro"));
    db().execute(QStringLiteral("Delete From TStatoRip Where ID = 2"));
    EXPECT_EQ(vociStatiRiparazione(db()).size(), 5);
    // With state 2 gone the entries are 0, 1, 3 and so on: index 2 now holds state 3, so a
    // position in the list is not a state's ID.
    EXPECT_TRUE(vociStatiRiparazione(db())[2].startsWith(QStringLiteral("3 - ")));
}

TEST_P(JobListData, CodeTablesAreOrderedByTheirDescription)
{
    EXPECT_EQ(coppie(*tabellaMarche(db())), (std::vector<std::pair<int, QString>>{{3, "Apple"}, {7, "Samsung"}}));
    // Acer tablet has code 2 and Cellulare, which comes with the schema, code 1: an order by code
    // would give the reverse.
    EXPECT_EQ(
        coppie(*tabellaTipiApparecchio(db())), (std::vector<std::pair<int, QString>>{{2, "Acer tablet"}, {1, "Cellulare"}}));
}

TEST_P(JobListData, NamesBehindTheTagsAndEmptyForAMissingRow)
{
    // The principal and the operator are looked up by code, the centre and the customer by ID.
    EXPECT_EQ(nomeCommittente(db(), 10), QStringLiteral("Rossi Srl"));
    EXPECT_TRUE(nomeCommittente(db(), 99).isEmpty());
    EXPECT_TRUE(nomeCommittente(db(), 20).isEmpty()); // a Null name
    EXPECT_EQ(nomeCentroAssistenza(db(), centro_), QStringLiteral("Centro Nord"));
    EXPECT_TRUE(nomeCentroAssistenza(db(), centro_ + 100).isEmpty());
    EXPECT_EQ(nomeCliente(db(), cliente_), QStringLiteral("Mario Rossi"));
    EXPECT_TRUE(nomeCliente(db(), cliente_ + 100).isEmpty());
    EXPECT_EQ(nomeOperatore(db(), 4), QStringLiteral("Luca"));
    EXPECT_TRUE(nomeOperatore(db(), 5).isEmpty());
}

TEST_P(JobListData, APrincipalChosenByIdGivesItsCodeAsTheTag)
{
    const auto scelto = committentePerId(db(), committente_);
    ASSERT_TRUE(scelto.has_value());
    // The generated ID goes in and the code comes out as text, ready to be a tag. The Null name
    // becomes an empty text and does not make the principal count as not found.
    EXPECT_EQ(scelto->codice, QStringLiteral("20"));
    EXPECT_TRUE(scelto->nome.isEmpty());
    EXPECT_FALSE(committentePerId(db(), committente_ + 100).has_value());
}

TEST_P(JobListData, TheLookupsListTheirTables)
{
    for (const QString& sql : {lookupCommittenti(), lookupOperatori(), lookupCentriAssistenza()}) {
        const auto rs = db().openRecordset(sql);
        // The fixture puts at least one row in each of the three tables, so an empty result means
        // a wrong statement.
        ASSERT_FALSE(rs->eof()) << sql.toStdString();
        EXPECT_EQ(rs->fieldCount(), 2) << sql.toStdString();
    }
}

TEST_P(JobListData, OnlyOwnCardsFollowsTheSettings)
{
    // The settings row of the schema starts with the restriction off.
    EXPECT_FALSE(operatoreSoloProprie(db()));
    db().execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = True"));
    EXPECT_TRUE(operatoreSoloProprie(db()));
}

TEST_P(JobListData, ASearchOpensItsRowsAndOneCardsRowIsReadAgain)
{
    const long long id = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, SerialNumber) "
                                                         "Values (301, ?, 'S301')"),
        {QDate::currentDate()});
    db().insertGetId(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (302, ?)"), {QDate::currentDate()});
    const ColonneElenco colonne = leggiColonneElenco(db());
    FiltriElenco f;
    // The entry dates are part of the search whatever else is chosen, so both ends must be
    // readable dates; a range this wide lets the new cards through.
    f.dataIngressoDal = QStringLiteral("01/01/2000");
    f.dataIngressoAl = QStringLiteral("31/12/2099");
    ContestoElenco chi;
    const QueryElenco q = componiRicerca(db(), f, chi, colonne.strCampiElenco);
    EXPECT_TRUE(chi.adesso.isValid());
    const auto righe = apriRicerca(db(), q);
    int n = 0;
    for (; !righe->eof(); righe->moveNext()) ++n;
    EXPECT_EQ(n, 2);
    const auto riga = rigaScheda(db(), q.strSelectElenco, id);
    ASSERT_FALSE(riga->eof());
    // Grid columns are counted from 1 and recordset fields from 0. The card's ID is the second
    // field of the select list, hence index 1.
    EXPECT_EQ(riga->value(colonne.ColID - 1).toInt(), id);
    // A second row would mean that a join or the SMS mark multiplies the card.
    riga->moveNext();
    EXPECT_TRUE(riga->eof());
}

TEST_P(JobListData, AnOperatorsSearchReadsTheDeviceTypesOpenToHim)
{
    // Type 2 is now open to Anna alone; Luca must not get it.
    db().execute(QStringLiteral("Update TTipiApparecchi Set UtentiAut = 'Anna' Where Codice = 2"));
    FiltriElenco f;
    f.dataIngressoDal = QStringLiteral("01/01/2000");
    f.dataIngressoAl = QStringLiteral("31/12/2099");
    ContestoElenco chi;
    chi.amministratore = false;
    chi.operatore = QStringLiteral("Luca");
    // The statement is not needed here: the test looks at the types the call left in the context.
    componiRicerca(db(), f, chi, leggiColonneElenco(db()).strCampiElenco);
    EXPECT_EQ(chi.tipiPermessi, tipiPermessi(db(), QStringLiteral("Luca")));
    // The comparison above would also hold if tipiPermessi itself let type 2 through, so its
    // absence is checked separately.
    EXPECT_EQ(std::count(chi.tipiPermessi.begin(), chi.tipiPermessi.end(), 2LL), 0);
}

// A reset asks for the own-cards restriction; the search that follows reads its setting on its
// own connection, for the operator of the reset, and the next search keeps it as it is.
TEST_P(JobListData, TheSearchReadsTheOwnCardsSettingAResetAskedFor)
{
    db().execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = True"));
    FiltriElenco f;
    f.dataIngressoDal = QStringLiteral("01/01/2000");
    f.dataIngressoAl = QStringLiteral("31/12/2099");
    ContestoElenco chi;
    chi.amministratore = false;
    // The name is already written with the backquote of the stored texts, so it must come back
    // unchanged as the parameter.
    chi.operatore = QStringLiteral("D`Angelo");
    const QString campi = leggiColonneElenco(db()).strCampiElenco;
    // Not asked: nothing read, no restriction.
    componiRicerca(db(), f, chi, campi);
    EXPECT_TRUE(chi.soloProprie.sql.isEmpty());
    // What a reset does: it leaves the operator's name as a request for the next search.
    chi.leggiSoloProprie = chi.operatore;
    const QueryElenco q = componiRicerca(db(), f, chi, campi);
    // The request is used up, which is why the third search below does not read the setting again.
    EXPECT_FALSE(chi.leggiSoloProprie);
    const db::Statement atteso = filtroSoloProprie(true, QStringLiteral("D`Angelo"));
    EXPECT_EQ(chi.soloProprie.sql, atteso.sql);
    ASSERT_EQ(chi.soloProprie.params.size(), 1u);
    EXPECT_EQ(chi.soloProprie.params.front().toString(), QStringLiteral("D`Angelo"));
    EXPECT_TRUE(q.where.sql.contains(atteso.sql)) << q.where.sql.toStdString();
    // Read once: the setting changed afterwards waits for the next reset.
    db().execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = False"));
    componiRicerca(db(), f, chi, campi);
    EXPECT_EQ(chi.soloProprie.sql, atteso.sql);
    chi.leggiSoloProprie = chi.operatore;
    componiRicerca(db(), f, chi, campi);
    // With the setting off the restriction is " and True", which is not the empty text of a
    // context that was never asked.
    EXPECT_EQ(chi.soloProprie.sql, filtroSoloProprie(false, QStringLiteral("D`Angelo")).sql);
}

// An operator identified after the reset: the own cards stay those of the reset's operator until
// the next reset, the device types are the searching operator's.
TEST_P(JobListData, TheOwnCardsAreTheResetsOperatorsAndTheDeviceTypesTheSearchers)
{
    db().execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = True"));
    db().execute(QStringLiteral("Update TTipiApparecchi Set UtentiAut = 'Anna' Where Codice = 2"));
    FiltriElenco f;
    f.dataIngressoDal = QStringLiteral("01/01/2000");
    f.dataIngressoAl = QStringLiteral("31/12/2099");
    ContestoElenco chi;
    chi.amministratore = false;
    chi.operatore = QStringLiteral("Luca");
    // The reset was Anna's and the search is Luca's: the two names must end up in different
    // conditions.
    chi.leggiSoloProprie = QStringLiteral("Anna");
    const QueryElenco q = componiRicerca(db(), f, chi, leggiColonneElenco(db()).strCampiElenco);
    ASSERT_EQ(chi.soloProprie.params.size(), 1u);
    EXPECT_EQ(chi.soloProprie.params.front().toString(), QStringLiteral("Anna"));
    EXPECT_EQ(chi.tipiPermessi, tipiPermessi(db(), QStringLiteral("Luca")));
    EXPECT_EQ(std::count(chi.tipiPermessi.begin(), chi.tipiPermessi.end(), 2LL), 0);
    // Type 1 names no users, so it is open to Luca too and is written into the condition as a
    // number.
    EXPECT_TRUE(q.where.sql.contains(QStringLiteral(" or TApparecchi.Cod_TipoApparecchio = 1"))) << q.where.sql.toStdString();
}

TEST_P(JobListData, ANonNumericDayCountIsATypeMismatchBeforeAnythingIsRead)
{
    FiltriElenco f;
    f.dataIngressoDal = QStringLiteral("01/01/2000");
    f.dataIngressoAl = QStringLiteral("31/12/2099");
    // The day count is read only when this filter is on; without it the text "quindici" would pass
    // unnoticed.
    f.nonLavorate = true;
    f.numGiorniNonLavorate = QStringLiteral("quindici");
    ContestoElenco chi;
    try {
        componiRicerca(db(), f, chi, leggiColonneElenco(db()).strCampiElenco);
        FAIL() << "no error";
    } catch (const ComError& e) {
        // 13 is the number of the type mismatch error.
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.description(), QStringLiteral("Tipo non corrispondente"));
    }
}

TEST_P(JobListData, TheDefaultFilterIsWrittenOnlyWhenItsTextChanged)
{
    // Reads the stored text again at each call, so the checks see the database and not a copy.
    const auto salvato = [&] { return db().scalar(QStringLiteral("Select FiltriRicercaDefault From TImpostazioni")); };
    const QString filtro = QStringLiteral("01/01/2024$31/12/2024$$$0$0$0$0");
    // Starting from Null shows that a missing filter counts as different from the text to be
    // saved.
    db().execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = Null"));
    EXPECT_TRUE(SalvaFiltriDefaultSeCambiati(db(), filtro));
    EXPECT_EQ(salvato().toString(), filtro);
    EXPECT_FALSE(SalvaFiltriDefaultSeCambiati(db(), filtro));
    // Another workstation's search in between: this one's counts again.
    database().openAnother()->execute(
        QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = ?"), {QStringLiteral("01/02/2024$$$$0$3$0$0")});
    EXPECT_TRUE(SalvaFiltriDefaultSeCambiati(db(), filtro));
    EXPECT_EQ(salvato().toString(), filtro);
    // One more character at the end is enough to count as a change.
    EXPECT_TRUE(SalvaFiltriDefaultSeCambiati(db(), filtro + QStringLiteral("1")));
    EXPECT_EQ(salvato().toString(), filtro + QStringLiteral("1"));
    db().execute(QStringLiteral("Delete From TImpostazioni"));
    // Without a settings row there is nothing to update: no row is added and the result is false.
    EXPECT_FALSE(SalvaFiltriDefaultSeCambiati(db(), filtro));
}

INSTANTIATE_TEST_SUITE_P(Engines, JobListData, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
