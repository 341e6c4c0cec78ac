// The editor programs' round trip on both engines: for each program, a row of its table with
// every column at the full size the schema description gives it, opened in its record
// window, saved by "Salva" unchanged and compared; then each of its fields one past its
// column, refused with nothing written.
#include "editors/Committenti/Committenti.h"
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/Fornitori/Fornitori.h"
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "editors/Vettori/Vettori.h"
#include "editors/common/Anagrafica.h"
#include "editors/common/frmEdit.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ValoriAlLimite.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors;

namespace {

struct Programma {
    const char* nome;
    const Descrizione& (*descrizione)();
    // Where the program's rules narrow a column; the key column's own value is the row's ID
    // where the description says so.
    std::vector<test::Eccezione> eccezioni;
};

// Destinazioni and CollaudiFinali are records of an owner, with windows of their own: their
// tests cover them.
const std::vector<Programma>& programmi()
{
    static const std::vector<Programma> p = {
        {"Committenti", descrizioneCommittenti,
            {{QStringLiteral("ListinoVendita"), QStringLiteral("the price list applied: 1 to 5"), Value(5)},
                {QStringLiteral("DataOraUltimaModifica"), QStringLiteral("the time of the save, written by the save")}}},
        {"PuntiRiparazione", descrizionePuntiRiparazione, {}},
        {"Fornitori", descrizioneFornitori, {}},
        {"Vettori", descrizioneVettori, {}},
        {"FamiglieDispositivi", descrizioneFamiglieDispositivi, {}},
    };
    return p;
}

class EditorRoundTrip : public test::SchemaTest {
protected:
    // A row of the program's table at every column's full size, and its values.
    std::pair<long long, std::vector<test::ValoreAlLimite>> riga(const Programma& p)
    {
        const Descrizione& d = p.descrizione();
        const long long id = db().insertGetId(QStringLiteral("Insert Into %1 (%2) Values ('x')").arg(d.tabella, d.colonnaNome));
        std::vector<test::Eccezione> eccezioni = p.eccezioni;
        if (d.codiceUgualeId)
            eccezioni.push_back({QStringLiteral("Codice"), QStringLiteral("a new row's code is its ID"), Value(id)});
        auto valori = test::valoriAlLimite(d.tabella, eccezioni);
        test::scriviValori(db(), d.tabella, id, valori);
        return {id, valori};
    }
    QTemporaryDir cartella_;
};

TEST_P(EditorRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    for (const Programma& p : programmi()) {
        const auto [id, valori] = riga(p);
        frmEdit f(p.descrizione(), database().connectionString(), cartella_.path(), id);
        f.show();
        ui::DialogScript script;
        f.cmdSalva->click();
        EXPECT_TRUE(script.messages().empty())
            << p.nome << ": " << (script.messages().empty() ? std::string() : script.messages().front().toStdString());
        EXPECT_FALSE(f.isVisible()) << p.nome;
        const QString diff = test::differenze(db(), p.descrizione().tabella, id, valori);
        EXPECT_TRUE(diff.isEmpty()) << p.nome << "\n" << diff.toStdString();
    }
}

// Each field one past its column, as the record window hands its values to the save.
TEST_P(EditorRoundTrip, EachFieldPastItsColumnIsRefusedAndNothingIsWritten)
{
    for (const Programma& p : programmi()) {
        const Descrizione& d = p.descrizione();
        const auto [id, valori] = riga(p);
        Anagrafica a(d, db());
        const Valori caricati = a.carica(id);
        const auto prima = test::righeDi(db(), d.tabella);
        for (const Campo& c : d.campi) {
            if (c.genere == Genere::Spunta)
                continue; // a yes/no has no value past it
            const test::ValoreAlLimite& v = test::valoreDi(valori, c.colonna);
            if (v.oltre.isEmpty())
                continue; // a memo has no size
            test::scriviValori(db(), d.tabella, id, valori); // whatever a field before did
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(QString::fromLatin1(p.nome), c.colonna).toStdString());
            Valori oltre = caricati;
            oltre[c.colonna] = v.oltre;
            try {
                const EsitoSalva e = a.salva(id, oltre);
                ADD_FAILURE() << "nessun rifiuto della colonna; salvato: " << e.salvato << ", «" << e.messaggio.toStdString()
                              << "»";
            } catch (const std::exception& e) {
                EXPECT_TRUE(test::rifiutoDellaColonna(e, d.tabella, c.colonna));
            }
            EXPECT_EQ(test::righeDi(db(), d.tabella), prima);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EditorRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
