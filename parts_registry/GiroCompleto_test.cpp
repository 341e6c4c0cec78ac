// The article window's round trip on both engines: an article whose every column stands at
// the full size the schema description gives it, opened, saved by "Salva" unchanged and
// compared; then one value past its column, refused with nothing written.
#include "parts_registry/RegistroDiProva.h"

#include "parts_registry/frmEdit.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/ValoriAlLimite.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::registry;

namespace {

// Holds one article row filled from valori and the window opened on it. The row is first inserted
// with a stub code, which gives the id that scriviValori needs to overwrite its columns.
class ArticleRoundTrip : public test::RegistroDiProva {
protected:
    void SetUp() override
    {
        RegistroDiProva::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it is checked
        // again before the database is used.
        if (HasFatalFailure())
            return;
        // Columns that need a value the window accepts rather than a generated one. The code is 3
        // + 27 = 30 characters and the barcode 20, the limits of their boxes; brand and type must
        // be IDs found in the lists.
        const std::vector<test::Eccezione> eccezioni = {
            {QStringLiteral("Codice"), QStringLiteral("an article code: upper case, none of the forbidden characters"),
                Value(QStringLiteral("COD") + QString(27, u'9'))},
            {QStringLiteral("CodBarre"), QStringLiteral("a barcode: digits"), Value(QString(20, u'8'))},
            {QStringLiteral("ID_Marca"), QStringLiteral("chosen from the brands' list"), Value(nokia_)},
            {QStringLiteral("ID_TipoApparecchio"), QStringLiteral("chosen from the device types' list"), Value(cellulare_)},
        };
        valori = test::valoriAlLimite(QStringLiteral("TPezziSchedario"), eccezioni);
        id = db().insertGetId(QStringLiteral("Insert Into TPezziSchedario (Codice) Values ('X')"));
        test::scriviValori(db(), QStringLiteral("TPezziSchedario"), id, valori);
    }
    void TearDown() override
    {
        // The window holds a connection of its own to the test database, so it goes before the
        // base tears that down.
        f_.reset();
        RegistroDiProva::TearDown();
    }
    // Hides the base's apri(long long): this one opens the fixture's own row and keeps the window
    // in f_.
    frmEdit& apri()
    {
        f_ = std::make_unique<frmEdit>(database().connectionString(), *util);
        f_->ID_Record = id;
        f_->show();
        return *f_;
    }

    std::vector<test::ValoreAlLimite> valori;
    long long id = 0;
    std::unique_ptr<frmEdit> f_;
};

TEST_P(ArticleRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    frmEdit& f = apri();
    ui::DialogScript script;
    f.cmdSalva->click();
    EXPECT_TRUE(script.messages().empty()) << (script.messages().empty() ? std::string()
                                                                         : script.messages().front().toStdString());
    // A completed save calls accept(), which hides the window; a refused one would leave it
    // visible.
    EXPECT_FALSE(f.isVisible());
    const QString d = test::differenze(db(), QStringLiteral("TPezziSchedario"), id, valori);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// One past the limit, as the window hands the article to the save.
TEST_P(ArticleRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    const std::optional<Articolo> caricato = caricaArticolo(db(), id);
    ASSERT_TRUE(caricato);
    const auto prima = test::righeDi(db(), QStringLiteral("TPezziSchedario"));
    const auto oltre = [&](const char* colonna) { return test::valoreDi(valori, QString::fromLatin1(colonna)).oltre; };
    const std::pair<const char*, std::function<void(Articolo&)>> casi[] = {
        {"Descrizione", [&](Articolo& a) { a.descrizione = oltre("Descrizione").toString(); }},
        {"Annotazioni", [&](Articolo& a) { a.annotazioni = oltre("Annotazioni").toString(); }},
        {"PosizioneMagazzino", [&](Articolo& a) { a.posizioneMagazzino = oltre("PosizioneMagazzino").toString(); }},
        {"CodBarre", [&](Articolo& a) { a.codBarre = QString(21, u'8'); }},
        {"ID_Fornitore", [&](Articolo& a) { a.idFornitore = oltre("ID_Fornitore").toInt(); }},
    };
    // Each case changes one field of a fresh copy, so a refusal can only come from that column.
    for (const auto& [colonna, cambia] : casi) {
        SCOPED_TRACE(colonna);
        test::scriviValori(db(), QStringLiteral("TPezziSchedario"), id, valori); // whatever a case before did
        Articolo a = *caricato;
        cambia(a);
        try {
            const EsitoSalva e = SalvaArticolo(db(), id, a);
            // Reached only when SalvaArticolo returns. These refusals are expected as an
            // exception, not as an EsitoSalva with messages, so returning fails the test either
            // way.
            ADD_FAILURE() << "nessun rifiuto della colonna; salvato: " << e.salvato << ", «"
                          << e.controllo.messaggi.join(u' ').toStdString() << "»";
        } catch (const std::exception& e) {
            EXPECT_TRUE(test::rifiutoDellaColonna(e, QStringLiteral("TPezziSchedario"), QString::fromLatin1(colonna)));
        }
        // The comparison covers the table's rows as they stood before the cases, which holds only
        // because each case starts by writing the values again.
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TPezziSchedario")), prima);
    }
    // Typed in the window, the scorta past a Long is refused by the window itself.
    frmEdit& f = apri();
    // One more than the largest qint32, 2147483647, so the whole-number check stops the save
    // before SalvaArticolo is called.
    f.txtScortaMin->setText(QStringLiteral("2147483648"));
    ui::DialogScript script;
    f.cmdSalva->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0], QStringLiteral("La Scorta Min. deve essere un numero intero"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(test::righeDi(db(), QStringLiteral("TPezziSchedario")), prima);
}

// Runs each test once per database engine.
INSTANTIATE_TEST_SUITE_P(Motori, ArticleRoundTrip, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
