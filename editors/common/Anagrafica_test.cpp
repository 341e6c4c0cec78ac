/*
 * Runs Anagrafica against the tables of a test database, using the descriptions of the customer,
 * supplier and device-family programs as they are. Rows are put in by plain SQL or by salva, and
 * what salva wrote is read back by plain SQL, so a save is not judged by the class that made it.
 * The tests count rows exactly and so need their tables to start empty. The last test checks the
 * pattern builder modelloContiene alone and needs no database.
 */
#include "editors/common/Anagrafica.h"

#include "editors/Committenti/Committenti.h"
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/Fornitori/Fornitori.h"
#include "platform/db/Recordset.h"
#include "testsupport/SchemaTest.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors;

namespace {

class AnagraficaTest : public test::SchemaTest {
protected:
    // Reads the filtered list to its end and keeps field 1, the name, in the order the query
    // gives.
    std::vector<QString> nomi(const Descrizione& d, const QString& filtro)
    {
        Anagrafica a(d, db());
        std::vector<QString> out;
        for (auto rs = a.apriElenco(filtro); !rs->eof(); rs->moveNext()) out.push_back(rs->value(1).toString());
        return out;
    }
    // Inserts by plain SQL, so neither the uniqueness rule nor the step that copies the ID into
    // Codice takes part.
    long long committente(const QString& nome, const QString& utente = QString())
    {
        return db().insertGetId(QStringLiteral("Insert Into TCommittenti (Committente, Utente) Values (?, ?)"), {nome, utente});
    }
};

TEST_P(AnagraficaTest, TheFilterFindsTheTypedTextAnywhereAndLiterally)
{
    // RivaXNord is the decoy: with the underscore taken as a wildcard, "a_n" would find it as well
    // as Riva_Nord.
    for (const char* n : {"D'Amico Srl", "Sconto 100% Spa", "Riva_Nord", "RivaXNord", "Bianchi"})
        committente(QString::fromUtf8(n));
    struct Caso {
        const char* filtro;
        std::vector<QString> attesi;
    };
    const Caso casi[] = {
        {"", {"Bianchi", "D'Amico Srl", "RivaXNord", "Riva_Nord", "Sconto 100% Spa"}},
        {"amico", {"D'Amico Srl"}},
        {"D'A", {"D'Amico Srl"}},
        {"%", {"Sconto 100% Spa"}},
        {"a_n", {"Riva_Nord"}},
        {"' or 1=1 --", {}},
    };
    // Both sides are sorted by QString's own comparison, which puts RivaXNord before Riva_Nord, so
    // the result does not hang on how an engine collates.
    for (const Caso& c : casi) {
        std::vector<QString> trovati = nomi(descrizioneCommittenti(), QString::fromUtf8(c.filtro));
        std::sort(trovati.begin(), trovati.end());
        std::vector<QString> attesi = c.attesi;
        std::sort(attesi.begin(), attesi.end());
        EXPECT_EQ(trovati, attesi) << c.filtro;
    }
}

TEST_P(AnagraficaTest, ANewRowTakesItsKeyFromTheInsertAndItsCodeEqualsIt)
{
    Anagrafica a(descrizioneCommittenti(), db());
    // Key 0 asks for a new row; the key given to it comes back in e.id.
    const EsitoSalva e = a.salva(0,
        {{QStringLiteral("Committente"), Value(QStringLiteral("L'Officina"))},
            {QStringLiteral("Utente"), Value(QStringLiteral("officina"))}});
    ASSERT_TRUE(e.salvato);
    const auto righe = database().rows(QStringLiteral("Select ID, Codice, Committente, Utente From TCommittenti"));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0][0].toInt(), e.id);
    EXPECT_EQ(righe[0][1].toInt(), e.id);
    // Stored as typed: the apostrophe stays an apostrophe.
    EXPECT_EQ(righe[0][2].toString(), QStringLiteral("L'Officina"));
    EXPECT_EQ(righe[0][3].toString(), QStringLiteral("officina"));
}

TEST_P(AnagraficaTest, TwoWorkstationsSavingNewRowsAtOnceKeepTheirOwnRows)
{
    // A second connection to the same database. The saves run one after the other, and each must
    // report the row its own connection inserted.
    auto altra = database().openAnother();
    Anagrafica qui(descrizioneFornitori(), db());
    Anagrafica la(descrizioneFornitori(), *altra);
    // Both placeholders are the same second's text: nothing may find a row by it.
    const EsitoSalva a = qui.salva(0, {{QStringLiteral("RagioneSociale"), Value(QStringLiteral("Primo"))}});
    const EsitoSalva b = la.salva(0, {{QStringLiteral("RagioneSociale"), Value(QStringLiteral("Secondo"))}});
    ASSERT_TRUE(a.salvato && b.salvato);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(db().scalar(QStringLiteral("Select RagioneSociale From TFornitori Where ID = ?"), {a.id}).toString(), "Primo");
    EXPECT_EQ(db().scalar(QStringLiteral("Select RagioneSociale From TFornitori Where ID = ?"), {b.id}).toString(), "Secondo");
}

TEST_P(AnagraficaTest, ATakenValueRefusesTheSaveAndWritesNothing)
{
    const long long rossi = committente(QStringLiteral("Rossi"), QStringLiteral("mario"));
    const long long verdi = committente(QStringLiteral("Verdi"), QString());
    Anagrafica a(descrizioneCommittenti(), db());
    const EsitoSalva rifiutato = a.salva(0,
        {{QStringLiteral("Committente"), Value(QStringLiteral("Nuovo"))},
            {QStringLiteral("Utente"), Value(QStringLiteral("mario"))}});
    EXPECT_FALSE(rifiutato.salvato);
    EXPECT_EQ(rifiutato.messaggio, QStringLiteral("Il nome utente scelto è già stato assegnato a Rossi"));
    // Still the two seeded rows: the refused save leaves no half-made row behind.
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TCommittenti")).toInt(), 2);
    // Its own unchanged name is accepted; an empty one is never checked.
    EXPECT_TRUE(a.salva(rossi, {{QStringLiteral("Utente"), Value(QStringLiteral("mario"))}}).salvato);
    EXPECT_TRUE(a.salva(verdi, {{QStringLiteral("Utente"), Value(QString())}}).salvato);
    EXPECT_TRUE(
        a.salva(
             0, {{QStringLiteral("Committente"), Value(QStringLiteral("Altro"))}, {QStringLiteral("Utente"), Value(QString())}})
            .salvato);
}

TEST_P(AnagraficaTest, SavingARowDeletedElsewhereFails)
{
    Anagrafica a(descrizioneFornitori(), db());
    // The customer's key only supplies a number. TFornitori is empty, so no key exists there, and
    // the save must throw instead of inserting.
    const long long id = committente(QStringLiteral("x"));
    EXPECT_THROW(a.salva(id + 1000, {{QStringLiteral("RagioneSociale"), Value(QStringLiteral("y"))}}), db::DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TFornitori")).toInt(), 0);
}

TEST_P(AnagraficaTest, TheGuardLooksAtTheKeyItIsGiven)
{
    // Device type 7 is used by one card and 8 by none. The supplier check below reuses 7 to show
    // that the answer depends on the description as well as on the key.
    database().exec(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (7, 'Tablet')"));
    database().exec(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Cod_TipoApparecchio) Values (1, 7)"));
    Anagrafica a(descrizioneFamiglieDispositivi(), db());
    EXPECT_TRUE(a.usata(7));
    EXPECT_FALSE(a.usata(8));
    Anagrafica f(descrizioneFornitori(), db());
    EXPECT_FALSE(f.usata(7));
}

TEST_P(AnagraficaTest, TheRowAsTheGridTakesIt)
{
    const long long id = committente(QStringLiteral("Rossi"));
    db().execute(QStringLiteral("Update TCommittenti Set Citta = 'Roma' Where ID = ?"), {id});
    Anagrafica a(descrizioneCommittenti(), db());
    // Cells are separated by tabs and the first is empty, as grid column 1 holds the key. For key
    // 1 the text is an empty cell, 1, Rossi, an empty cell, Roma, an empty cell.
    EXPECT_EQ(a.rigaElenco(id), QStringLiteral("\t%1\tRossi\t\tRoma\t").arg(id));
    EXPECT_FALSE(a.rigaElenco(id + 1));
}

INSTANTIATE_TEST_SUITE_P(Motori, AnagraficaTest, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST(ModelloContiene, EscapesTheWildcardsAndTheEscape)
{
    // The backslash must be doubled before the wildcards get theirs, or the added ones would be
    // doubled too. A null text gives two percent signs, a pattern that matches any text.
    EXPECT_EQ(modelloContiene(QStringLiteral("a%b_c\\d")), QStringLiteral("%a\\%b\\_c\\\\d%"));
    EXPECT_EQ(modelloContiene(QString()), QStringLiteral("%%"));
}

} // namespace
