// The document editor's round trip on both engines: a document and its line with every column
// at the full size the schema description gives it, opened, saved by "Salva" unchanged and
// compared; then one value past its column, refused with nothing written.
#include "parts_documents/DocumentiDiProva.h"

#include "parts_documents/frmPezziCarichiEdit.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/ValoriAlLimite.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::documenti;

namespace {

// Fills a stored document and its single line close to the limits of their columns, then takes
// them through two routes into a save. SetUp writes the rows and keeps the written values in
// testata and righe, which later serve as the expected result. One test opens the window, clicks
// cmdSalva and compares the stored rows with those values. The other leaves the window out and
// gives SalvaDocumento documents with one value too large, expecting an exception and both tables
// unchanged.
class DocumentRoundTrip : public test::DocumentiDiProva {
protected:
    void SetUp() override
    {
        DocumentiDiProva::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        id = documento("1", Carico, "01/12/2026");
        testata = test::valoriAlLimite(QStringLiteral("TPezziCarichi"),
            {
                {QStringLiteral("TipoMov"), QStringLiteral("1 load or -1 unload"), Value(Carico)},
                {QStringLiteral("TotaleDoc"), QStringLiteral("the lines' total, worked out by the window")},
            });
        test::scriviValori(db(), QStringLiteral("TPezziCarichi"), id, testata);
        // The line goes in with its document's key alone, because scriviValori needs the new row's
        // ID to fill the other columns.
        riga = db().insertGetId(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi) Values (?)"), {Value(id)});
        righe = test::valoriAlLimite(QStringLiteral("TRicambiMovim"),
            {
                {QStringLiteral("ID_PezziCarichi"), QStringLiteral("the document's key"), Value(id)},
                {QStringLiteral("CodiceArticolo"),
                    QStringLiteral("an article code: upper case, none of the forbidden characters"),
                    Value(QStringLiteral("ART") + QString(27, u'7'))},
                {QStringLiteral("EU"), QStringLiteral("the document's direction"), Value(Carico)},
                // The line's amount with its VAT must stay an amount: quantity at its edge,
                // price of one euro.
                {QStringLiteral("Prezzo"), QStringLiteral("the line's amount must fit an amount"), Value(1.0)},
            });
        test::scriviValori(db(), QStringLiteral("TRicambiMovim"), riga, righe);
    }
    void TearDown() override
    {
        f_.reset();
        DocumentiDiProva::TearDown();
    }
    // The fixture owns the window: the reference returned is good until TearDown or another call,
    // which replaces the window.
    frmPezziCarichiEdit& apri()
    {
        f_ = std::make_unique<frmPezziCarichiEdit>(database().connectionString(), cartella_.path(), *util);
        f_->IDRecord = id;
        f_->show();
        return *f_;
    }
    // The line again, under the ID the save gives it (lines are written whole again).
    long long rigaSalvata() { return conta(QStringLiteral("Select Max(ID) From TRicambiMovim")); }

    long long id = 0, riga = 0;
    // Each entry carries a value that fills its column (pieno) and one past it (oltre); testata is
    // for the document's row, righe for its single line.
    std::vector<test::ValoreAlLimite> testata, righe;
    QTemporaryDir cartella_;
    std::unique_ptr<frmPezziCarichiEdit> f_;
};

TEST_P(DocumentRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    frmPezziCarichiEdit& f = apri();
    // Created before the click, so that a message shown during the save is found in messages() and
    // fails the test with its text.
    ui::DialogScript script;
    f.cmdSalva->click();
    EXPECT_TRUE(script.messages().empty()) << (script.messages().empty() ? std::string()
                                                                         : script.messages().front().toStdString());
    EXPECT_FALSE(f.isVisible());
    const QString d = test::differenze(db(), QStringLiteral("TPezziCarichi"), id, testata);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    // The save writes the lines again, so a count of 1 shows that the old row is gone and that the
    // highest ID read next belongs to the only line.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim")), 1);
    const QString r = test::differenze(db(), QStringLiteral("TRicambiMovim"), rigaSalvata(), righe);
    EXPECT_TRUE(r.isEmpty()) << r.toStdString();
}

// One past the limit, as the window hands the document to the save.
TEST_P(DocumentRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    const auto oltre = [&](const std::vector<test::ValoreAlLimite>& v, const char* colonna) {
        return test::valoreDi(v, QString::fromLatin1(colonna)).oltre;
    };
    // A document that fills its columns without passing them. Each case changes one field of a
    // copy, so a refusal can be put down to that field alone.
    Documento base;
    base.id = id;
    base.tipoMov = Carico;
    base.dataMovim = QStringLiteral("31/12/9999");
    base.numDoc = test::valoreDi(testata, QStringLiteral("NumDoc")).pieno.toString();
    base.numeroProposto = base.numDoc;
    base.annotazione = test::valoreDi(testata, QStringLiteral("Annotazione")).pieno.toString();
    base.righe = {{QStringLiteral("ART") + QString(27, u'7'), 1, Currency::fromUnits(1), 22, QString(20, u'R'), {}}};
    // The article code goes from 30 characters in base (ART and 27 sevens) to 31, the line's
    // reference from 20 to 21; the other cases take the oltre value of their column.
    const struct {
        const char* tabella;
        const char* colonna;
        std::function<void(Documento&)> cambia;
    } casi[] = {
        {"TPezziCarichi", "NumDoc", [&](Documento& d) { d.numDoc = oltre(testata, "NumDoc").toString(); }},
        {"TPezziCarichi", "Annotazione", [&](Documento& d) { d.annotazione = oltre(testata, "Annotazione").toString(); }},
        {"TPezziCarichi", "ID_Fornitore", [&](Documento& d) { d.idFornitore = oltre(testata, "ID_Fornitore").toInt(); }},
        {"TRicambiMovim", "CodiceArticolo", [&](Documento& d) { d.righe[0].codice = QStringLiteral("ART") + QString(28, u'7'); }},
        {"TRicambiMovim", "Qta", [&](Documento& d) { d.righe[0].qta = oltre(righe, "Qta").toInt(); }},
        {"TRicambiMovim", "RifDocNum", [&](Documento& d) { d.righe[0].rifDocNum = QString(21, u'R'); }},
    };
    const auto prima = test::righeDi(db(), QStringLiteral("TPezziCarichi"));
    const auto primaRighe = test::righeDi(db(), QStringLiteral("TRicambiMovim"));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.colonna);
        const QString tabella = QString::fromLatin1(c.tabella), colonna = QString::fromLatin1(c.colonna);
        Documento d = base;
        c.cambia(d);
        try {
            // SalvaDocumento has to throw: getting past this line is the failure, whatever
            // salvato() returns.
            const bool salvato = SalvaDocumento(db(), d).salvato();
            ADD_FAILURE() << "nessun rifiuto della colonna; salvato: " << salvato;
        } catch (const std::exception& e) {
            // The document's own check of a line's quantity words it its own way.
            if (colonna == QLatin1String("Qta"))
                EXPECT_TRUE(test::nominaLaColonna(errorDescription(e), tabella, colonna)
                    || errorDescription(e).contains(QStringLiteral("quantità"), Qt::CaseInsensitive))
                    << errorDescription(e).toStdString();
            else
                EXPECT_TRUE(test::rifiutoDellaColonna(e, tabella, colonna));
        }
        // Both tables are compared in every case, because a refusal on a line's column must not
        // leave the document's own row changed either.
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TPezziCarichi")), prima);
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TRicambiMovim")), primaRighe);
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, DocumentRoundTrip, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
