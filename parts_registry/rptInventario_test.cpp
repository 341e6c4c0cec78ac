// The inventory with an article at its full size by the schema description, read back from
// its PDF: the description takes the lines it needs, the prices and quantities show whole,
// only the code and the brand keep one line and cut what it cannot hold.
#include "parts_registry/RegistroDiProva.h"

#include "parts_registry/rptInventario.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::registry;

namespace {

class InventarioIntero : public test::RegistroDiProva {
protected:
    void SetUp() override
    {
        RegistroDiProva::SetUp();
        if (HasFatalFailure())
            return;
        const auto pieni = [&](const char* tabella, long long id, const std::vector<test::Eccezione>& eccezioni) {
            test::scriviValori(db(), QString::fromLatin1(tabella), id,
                test::valoriAlLimite(QString::fromLatin1(tabella), eccezioni, test::Testi::AParole));
        };
        const QString codice = QStringLiteral("COD") + QString(27, u'9');
        pieni("TMarche", nokia_, {{QStringLiteral("Codice"), QStringLiteral("the article's brand"), Value(1)}});
        const long long id = db().insertGetId(QStringLiteral("Insert Into TPezziSchedario (Codice) Values ('X')"));
        pieni("TPezziSchedario", id,
            {{QStringLiteral("Codice"), QStringLiteral("an article code: upper case, no blanks"), Value(codice)},
                {QStringLiteral("CodBarre"), QStringLiteral("a barcode: digits"), Value(QString(20, u'8'))},
                {QStringLiteral("ID_Marca"), QStringLiteral("chosen from the brands' list"), Value(nokia_)},
                {QStringLiteral("ID_TipoApparecchio"), QStringLiteral("chosen from the device types' list"), Value(cellulare_)}});
        // A load and an unload of a Long's largest quantity: the totals at their edge.
        for (int eu : {1, -1}) riga(codice.toUtf8().constData(), std::numeric_limits<qint32>::max(), eu);
    }
    QStringList tagliati(const report::Document& d)
    {
        return test::testiTagliati(d, dir_.filePath(QStringLiteral("inventario.pdf")));
    }
    QTemporaryDir dir_;
};

TEST_P(InventarioIntero, AFullSizeArticleIsCutOnlyInItsCodeAndBrand)
{
    OpzioniStampaInventario o;
    const QStringList t = tagliati(componiInventario(db(), condizioniElenco({}), QStringLiteral("Tutti gli articoli"), o));
    EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"fldCodice", "fldMarca"})) << t.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motori, InventarioIntero, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
