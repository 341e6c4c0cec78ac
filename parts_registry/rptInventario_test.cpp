// The inventory with an article at its full size by the schema description, read back from
// its PDF: the description takes the lines it needs, the prices and quantities show whole,
// only the code and the brand keep one line and cut what it cannot hold. The columns stand
// where the layout's table sets them, wide enough for the codes and brands of every day.
#include "parts_registry/RegistroDiProva.h"

#include "parts_registry/rptInventario.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::registry;

namespace {

class Inventario : public test::RegistroDiProva {
protected:
    QStringList tagliati(const report::Document& d)
    {
        return test::testiTagliati(d, dir_.filePath(QStringLiteral("inventario.pdf")));
    }
    QTemporaryDir dir_;
};

class InventarioIntero : public Inventario {
protected:
    void SetUp() override
    {
        Inventario::SetUp();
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
};

TEST_P(InventarioIntero, AFullSizeArticleIsCutOnlyInItsCodeAndBrand)
{
    OpzioniStampaInventario o;
    const QStringList t = tagliati(componiInventario(db(), condizioniElenco({}), QStringLiteral("Tutti gli articoli"), o));
    EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"fldCodice", "fldMarca"})) << t.join(u'\n').toStdString();
}

// Each column's place and width from the printed width's left, in twips.
TEST_P(InventarioIntero, TheColumnsStandAtTheirLeftAndWidth)
{
    const report::Document d = componiInventario(db(), condizioniElenco({}), QString(), OpzioniStampaInventario{});
    ASSERT_GE(d.pageCount(), 1);
    const struct {
        const char* colonna;
        double sinistra, larghezza;
    } attese[] = {{"Codice", 0, 2409}, {"Descrizione", 2551, 4200}, {"Marca", 6803, 2480}, {"PrzList1", 9425, 992},
        {"PrezzoAcq", 10417, 922}, {"PrezzoUltAcq", 11339, 921}, {"Entrate", 12260, 779}, {"Uscite", 12969, 779},
        {"Giacenza", 13819, 850}, {"ScortaMin", 14740, 851}};
    const double margine = d.page.leftMargin;
    for (const auto& a : attese)
        for (const char* prefisso : {"fld", "lbl"}) {
            const QString nome = QString::fromLatin1(prefisso) + QString::fromLatin1(a.colonna);
            const auto it = std::find_if(d.pages[0].items.begin(), d.pages[0].items.end(),
                [&](const report::PageItem& i) { return i.kind == report::PageItem::Kind::Text && i.control == nome; });
            ASSERT_NE(it, d.pages[0].items.end()) << nome.toStdString();
            EXPECT_DOUBLE_EQ(it->rect.left() - margine, a.sinistra) << nome.toStdString();
            EXPECT_DOUBLE_EQ(it->rect.width(), a.larghezza) << nome.toStdString();
        }
}

// A code of 24 characters and brands of 19 to 21 print whole, on the page and in the PDF.
TEST_P(Inventario, ACodeAndBrandsOfUsualLengthPrintWhole)
{
    const char* marche[] = {"SAMSUNG ELECTRONICS", "HUAWEI DEVICE ITALIA", "MOTOROLA MOBILITY SRL", "XIAOMI COMMUNICATIONS"};
    int n = 10;
    for (const char* marca : marche) {
        const long long id = db().insertGetId(
            QStringLiteral("Insert Into TMarche (Codice, Marca) Values (?, ?)"), {Value(++n), Value(QString::fromLatin1(marca))});
        registry::Articolo a = articolo("", "Display");
        a.codice = QStringLiteral("SAMSUNG-S20-LCD-ORIG-%1").arg(n);
        a.idMarca = id;
        nuovo(a);
    }
    registry::Articolo a = articolo("SAMSUNG-S20-LCD-ORIG-BLK", "Display originale nero");
    a.idMarca = nokia_;
    nuovo(a);
    const report::Document d = componiInventario(db(), condizioniElenco({}), QString(), OpzioniStampaInventario{});
    const QStringList t = tagliati(d);
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
    const QStringList testi = d.texts();
    for (const char* atteso : marche) EXPECT_TRUE(testi.contains(QString::fromLatin1(atteso))) << atteso;
    EXPECT_TRUE(testi.contains(QStringLiteral("SAMSUNG-S20-LCD-ORIG-BLK")));
}

INSTANTIATE_TEST_SUITE_P(Motori, Inventario, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Motori, InventarioIntero, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
