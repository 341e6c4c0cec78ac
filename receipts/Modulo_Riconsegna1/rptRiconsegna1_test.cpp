/*
 * Runs the return receipt from its command line to the finished preview, against a test database,
 * and reads the text of the pages back. The fixture starts the receipt through Main with the same
 * kind of factory the program uses, and destroys the previews before the database fixture is torn
 * down. The parameterised tests cover a complete card, a nearly empty one and one filled to the
 * column sizes. A last test starts the real program as a separate process.
 */
#include "receipts/Modulo_Riconsegna1/rptRiconsegna1.h"

#include "main/cardprints/StampeDiProva.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/StampeTagliate.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>

using namespace fx;
using namespace fx::receipts;

namespace {

class ReturnReceipt : public test::StampeDiProva {
protected:
    void TearDown() override
    {
        // The previews are collected first and deleted afterwards, so the list of windows isn't
        // walked while it changes. A QPointer turns null if its window goes with an earlier one,
        // and deleting null does nothing.
        std::vector<QPointer<report::Preview>> anteprime;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* anteprima = qobject_cast<report::Preview*>(w))
                anteprime.emplace_back(anteprima);
        for (const auto& a : anteprime) delete a.data();
        test::StampeDiProva::TearDown();
    }
    // Calls Main directly, without eseguiModulo, as the test already has its application object.
    // The result is null when Main opens no preview.
    report::Preview* avvia(const QString& id)
    {
        return Main(test::rigaAvvio(QStringLiteral("Modulo_Riconsegna1"), {database().connectionString(), cartella(), id}),
            [](db::Connection& conn, const QString& dir) { return std::make_unique<rptRiconsegna1>(conn, dir); });
    }
};

TEST_P(ReturnReceipt, OneCopyWithTheWorkDoneAndItsCost)
{
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po - Via Po 2', NoDoppiaCopia = False");
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo"), QStringLiteral("80"));
    report::Preview* anteprima = avvia(QString::number(id));
    ASSERT_NE(anteprima, nullptr);
    EXPECT_FALSE(anteprima->isModal());
    EXPECT_EQ(anteprima->windowTitle(), "Ricevuta Riconsegna 1");
    // The queue must hold a single row: copie() goes by the kind of receipt and gives 1 for a
    // return.
    const auto coda = database().rows("Select IDScheda From TStampaScheda");
    ASSERT_EQ(coda.size(), 1u);
    EXPECT_EQ(coda[0][0].toInt(), id);
    const report::Document& doc = anteprima->document();
    ASSERT_EQ(doc.pageCount(), 1);
    // Each text below must occur exactly once, which also shows that the copy isn't printed twice.
    const QString t = pagine(doc)[0];
    for (const char* atteso : {"Riparazioni Po - Via Po 2", "Scheda Manutenzione N.: 42", "Mario Rossi", "Torino TO",
             "Data Consegna", "09/03/2024", "Smartphone", "Nokia Lumia 800", "Accessori Consegnati:", "Intervento Eseguito",
             "Sostituito connettore", "Costo Riparazione", "Intervento Tecnico", "Totale IVA Inclusa", "Firma del cliente"})
        EXPECT_EQ(t.count(QString::fromUtf8(atteso)), 1) << atteso;
    EXPECT_EQ(t.count(QStringLiteral("€ 1.250,50")), 2); // the work and the total
    // The intake date, the estimate and the warranty are not on the return receipt.
    for (const char* assente : {"05/03/2024", "Preventivo", "Garanzia", "fld"})
        EXPECT_FALSE(t.contains(QString::fromUtf8(assente))) << assente;
}

TEST_P(ReturnReceipt, MissingAmountAndDatePrintAsZeroAndEmpty)
{
    // The card has just a number and a model: no client, amount or dates, so the formatting has to
    // cope with the missing values.
    const long long id = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (8, 'X1')"));
    report::Preview* anteprima = avvia(QString::number(id));
    ASSERT_NE(anteprima, nullptr);
    const QString t = pagine(anteprima->document())[0];
    EXPECT_EQ(t.count(QStringLiteral("€ 0,00")), 2);
    EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4}"))));
    // An ID with no card behind it stops Main at schedaEsiste, before a report is made.
    EXPECT_EQ(avvia(QString::number(id + 1000)), nullptr);
}

// Every column the receipt prints at its full size by the schema description: a text is cut
// only in the boxes its half-A4 layout fixes, as on the job sheet: one line for a name, a few
// for a description; the work done and the amounts show whole.
TEST_P(ReturnReceipt, AFullSizeCardIsCutOnlyInTheBoxesTheLayoutFixes)
{
    report::Preview* anteprima = avvia(QString::number(schedaPiena()));
    ASSERT_NE(anteprima, nullptr);
    QTemporaryDir dir;
    const QStringList t = test::testiTagliati(anteprima->document(), dir.filePath(QStringLiteral("intera.pdf")));
    // The comparison is exact: a box that starts to cut its text fails the test, and so does a
    // listed one that no longer does.
    EXPECT_EQ(test::controlliTagliati(t),
        (std::set<std::string>{"fldAccessoriConsegnati", "fldCell", "fldCitta", "fldClienteCommittente", "fldMarcaModello",
            "fldNumeroSeriale", "fldStatoGenerale", "fldTelefono", "fldTipoApparecchio", "lblIndirizzoTel"}))
        << t.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReturnReceipt, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST(ReturnReceiptProgram, MalformedCommandLineEndsAtOnce)
{
    QProcess p;
    auto e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    // Two fields where three are needed: the start must end by itself, with exit code 0 and no
    // window left waiting for the user.
    p.start(test::buildPath(MODULO_PROGRAMMA), {test::campiAvvio({QStringLiteral("a"), QStringLiteral("b")})});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
}

} // namespace
