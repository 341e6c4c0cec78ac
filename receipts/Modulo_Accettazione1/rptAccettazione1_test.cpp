/*
 * Prints the intake receipt for cards in a test database and checks the result at three levels:
 * the items of the preview document, the text of its pages, and the places of words in the PDF.
 * riga builds the launch line, avvia hands it to Main with the factory for this report, and the
 * preview that comes back is examined. These tests run once for each database engine, while the
 * last one starts the built program as a process. Previews are top-level windows and stay until
 * TearDown deletes them.
 */
#include "receipts/Modulo_Accettazione1/rptAccettazione1.h"

#include "main/cardprints/StampeDiProva.h"
#include "platform/report/ReportTestSupport.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/StampeTagliate.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace fx;
using namespace fx::receipts;

namespace {

class IntakeReceipt : public test::StampeDiProva {
protected:
    void TearDown() override
    {
        // The previews are collected before any is deleted, since deleting a window changes the
        // list of top-level ones. A QPointer becomes null if its preview goes away meanwhile, and
        // deleting null does nothing. The base fixture is taken down last, when no preview is
        // left.
        std::vector<QPointer<report::Preview>> anteprime;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* anteprima = qobject_cast<report::Preview*>(w))
                anteprime.emplace_back(anteprima);
        for (const auto& a : anteprime) delete a.data();
        test::StampeDiProva::TearDown();
    }
    QStringList riga(const QString& id)
    {
        // The order of the fields matters: connection string, program folder, card ID.
        return test::rigaAvvio(QStringLiteral("Modulo_Accettazione1"), {database().connectionString(), cartella(), id});
    }
    // Gives nullptr when no preview was opened. Tests must not delete the result, because TearDown
    // does.
    report::Preview* avvia(const QStringList& argomenti)
    {
        return Main(
            argomenti, [](db::Connection& conn, const QString& dir) { return std::make_unique<rptAccettazione1>(conn, dir); });
    }
    static int finestreVisibili()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
        return n;
    }
    static int spunte(const report::Page& p)
    {
        // A tick is counted as two lines of width 20, so eight such lines make four ticks. Another
        // line of that width in the layout would upset the count.
        return int(std::count_if(p.items.begin(), p.items.end(), [](const report::PageItem& i) {
            return i.kind == report::PageItem::Kind::Line && i.lineWidth == 20;
        })) / 2;
    }
};

TEST_P(IntakeReceipt, TwoCopiesInAPreviewThatEndsTheProgramWhenClosed)
{
    // NoDoppiaCopia is set, yet this receipt must still come out in two copies.
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po - Via Po 2', InfoSchedaManut = "
                    "'Condizioni del servizio', NoDoppiaCopia = True");
    // The second string gives the values of the columns in the first, in the same order. The
    // estimate of 80 less the card's deposit of 20 gives the balance of 60 expected below.
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo, isInGaranzia, TipoDocAcquisto, NumeroDocAcquisto, "
                                                       "DataDocAcquisto, IsFarePreventivo"),
        QStringLiteral("80, True, 'S', '45', #2024-01-15#, True"));
    // Rows another print left in the queue are replaced by this card's two copies.
    database().exec("Insert Into TStampaScheda (IDScheda) Values (999)");
    report::Preview* anteprima = avvia(riga(QString::number(id)));
    ASSERT_NE(anteprima, nullptr);
    EXPECT_TRUE(anteprima->isVisible());
    EXPECT_FALSE(anteprima->isModal());
    EXPECT_EQ(anteprima->windowTitle(), "Ricevuta Accettazione 1");
    const auto coda = database().rows("Select IDScheda From TStampaScheda");
    ASSERT_EQ(coda.size(), 2u);
    EXPECT_EQ(coda[0][0].toInt(), id);
    EXPECT_EQ(coda[1][0].toInt(), id);

    const report::Document& doc = anteprima->document();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(spunte(doc.pages[0]), 4); // warranty SI and estimate SI, in each copy
    // Both copies share the one page, which is why each text below must occur exactly twice.
    const QString t = pagine(doc)[0];
    for (const char* atteso :
        {"Riparazioni Po - Via Po 2", "Scheda Manutenzione N.: 42", "Cliente/Committente", "Dati Apparecchio", "Mario Rossi",
            "Via Roma 1", "10100", "Torino TO", "01234567890 - RSSMRA80A01L219X", "011555666", "3331234567", "mario@example.com",
            "Data Ingresso", "05/03/2024", "Smartphone", "Nokia Lumia 800", "SN123", "Non si accende", "Caricabatterie",
            "Graffiato", "Garanzia", "Scontrino N.45 del 15/01/2024", "Effettuare Preventivo:", "€ 80,00", "Acconto:", "€ 20,00",
            "Costo:", "€ 60,00", "Condizioni del servizio", "Firma del cliente"})
        EXPECT_EQ(t.count(QString::fromUtf8(atteso)), 2) << atteso;
    // A field left with its own name as text would show up here.
    EXPECT_FALSE(t.contains(QStringLiteral("fld")));
    // texts() is compared entry by entry, so "Effettuare Preventivo:" does not count as
    // "Preventivo:", as it would in the page text.
    EXPECT_EQ(doc.texts().count(QStringLiteral("Preventivo:")), 2);
    // The document's own text has two spaces after "Scontrino"; the page text checked above shows
    // one.
    EXPECT_EQ(doc.texts().count(QStringLiteral("Scontrino  N.45 del 15/01/2024")), 2);
    EXPECT_EQ(codiciPerMeta(doc), (QStringList{"CODE-128:42", "CODE-128:42"}));

    // Closing the preview closes the last window: the program's event loop ends.
    QTimer::singleShot(0, anteprima, &QWidget::close);
    // If the loop does not end by itself, this timer ends it after 10 s with code 99, so the test
    // fails instead of hanging.
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guardia.start(10000);
    // The close is queued on a zero timer because it has to happen while this loop runs; closed
    // earlier, the window could not end it.
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_P(IntakeReceipt, EstimateOfZeroHidesItsBoxesAndTheBalanceGoesNegative)
{
    const long long id
        = schedaCompleta(QStringLiteral("CostoPreventivo, isInGaranzia, IsFarePreventivo"), QStringLiteral("0, False, False"));
    report::Preview* anteprima = avvia(riga(QString::number(id)));
    ASSERT_NE(anteprima, nullptr);
    EXPECT_EQ(spunte(anteprima->document().pages[0]), 4); // warranty NO and estimate NO, in each copy
    const QString t = pagine(anteprima->document())[0];
    EXPECT_FALSE(anteprima->document().texts().contains(QStringLiteral("Preventivo:")));
    EXPECT_TRUE(t.contains(QStringLiteral("Effettuare Preventivo:")));
    // The hidden estimate must not print its zero. The deposit is 20 and the balance -20, so no
    // other amount is zero either.
    EXPECT_FALSE(t.contains(QStringLiteral("€ 0,00")));
    EXPECT_EQ(t.count(QStringLiteral("€ -20,00")), 2);
    // "€ -20,00" does not contain "€ 20,00", so this counts the deposits alone, one in each copy.
    EXPECT_EQ(t.count(QStringLiteral("€ 20,00")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral("Scontrino")));

    // A Null estimate and deposit count as 0.
    const long long nulla = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (43)"));
    anteprima = avvia(riga(QString::number(nulla)));
    ASSERT_NE(anteprima, nullptr);
    // Deposit and balance, in two copies, make four; the estimate is zero too but hidden.
    EXPECT_EQ(pagine(anteprima->document())[0].count(QStringLiteral("€ 0,00")), 4);
}

// The words of the PDF's first page with their boxes, as pdftotext -bbox reads them.
struct Parola {
    QString testo;
    double xMin, yMin, xMax;
};
std::vector<Parola> parole(const QString& pdf)
{
    // Options -f 1 and -l 1 limit the output to the first page, and the last "-" sends it to
    // standard output.
    const QString html = report::test::run(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
            QStringLiteral("-")});
    // The groups are xMin, yMin, xMax and the word, while Parola starts with the word, hence
    // captured(4) comes first below. yMax is matched but not kept.
    static const QRegularExpression voce(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    std::vector<Parola> r;
    for (auto it = voce.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        r.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return r;
}

// Large amounts stay inside their room: each ends clear of the next caption, and the
// captions keep their places (positions in points, 20 twips each).
TEST_P(IntakeReceipt, AmountsKeepClearOfTheNextCaption)
{
    // The amounts are chosen so that the balance has five digits as well: 12345.67 - 1234.56 =
    // 11111.11.
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo"), QStringLiteral("12345.67"));
    database().exec(QStringLiteral("Update TApparecchi Set AccontoRiparazione = 1234.56 Where ID = %1").arg(id));
    report::Preview* anteprima = avvia(riga(QString::number(id)));
    ASSERT_NE(anteprima, nullptr);
    // Called for the PDF it produces, which ultimoPdf names afterwards; the text it returns is not
    // needed here.
    pagine(anteprima->document());
    const std::vector<Parola> tutte = parole(ultimoPdf());
    // Gives the first word that matches exactly, or nothing. Each caption and amount is printed in
    // both copies, so the row found is checked for being one and the same further down.
    const auto trova = [&](const char* testo) {
        const auto it
            = std::find_if(tutte.begin(), tutte.end(), [&](const Parola& p) { return p.testo == QLatin1String(testo); });
        return it == tutte.end() ? std::optional<Parola>() : std::optional<Parola>(*it);
    };
    const auto acconto = trova("Acconto:");
    ASSERT_TRUE(acconto);
    // The estimate's own caption, not the last word of "Effettuare Preventivo:" further left.
    std::optional<Parola> preventivo;
    // Of the words "Preventivo:" within 1.5 points of the height of "Acconto:" and to its left,
    // the rightmost wins.
    for (const Parola& p : tutte)
        if (p.testo == QLatin1String("Preventivo:") && std::abs(p.yMin - acconto->yMin) < 1.5 && p.xMin < acconto->xMin
            && (!preventivo || p.xMin > preventivo->xMin))
            preventivo = p;
    const auto costo = trova("Costo:");
    const auto stima = trova("12.345,67");
    const auto deposito = trova("1.234,56");
    const auto saldo = trova("11.111,11");
    // The optionals are dereferenced from here on, so all must be present; on failure the PDF's
    // text is printed to show what was there.
    ASSERT_TRUE(preventivo && acconto && costo && stima && deposito && saldo) << report::test::pdfText(ultimoPdf()).toStdString();
    for (const auto& p : {*acconto, *costo, *stima, *deposito, *saldo})
        EXPECT_NEAR(p.yMin, preventivo->yMin, 1.5) << p.testo.toStdString();
    // Distances are taken from the estimate's caption, so the page margin cancels out: (6803 -
    // 5102) / 20 = 85.05 points, and 170.1 for the next caption.
    EXPECT_NEAR(acconto->xMin - preventivo->xMin, (6803 - 5102) / 20.0, 1.0);
    EXPECT_NEAR(costo->xMin - preventivo->xMin, (8504 - 5102) / 20.0, 1.0);
    // In points, so 40 twips: less than the 85 twips the layout leaves between an amount and the
    // next caption.
    constexpr double Distacco = 2.0;
    EXPECT_GT(stima->xMin, preventivo->xMax);
    EXPECT_LT(stima->xMax + Distacco, acconto->xMin);
    EXPECT_LT(deposito->xMax + Distacco, costo->xMin);
    EXPECT_GT(saldo->xMin, costo->xMax + Distacco);
    // Right-aligned: the balance ends at the rules' right end.
    EXPECT_NEAR(saldo->xMax - preventivo->xMin, (10276 - 5102) / 20.0, 3.0);
}

TEST_P(IntakeReceipt, MalformedLineOrMissingCardEndsWithoutAWindow)
{
    // A valid card exists, so each refusal below comes from the line itself and not from an empty
    // table.
    const long long id = schedaCompleta();
    // In order: no fields at all, a bare connection string, a line without the card ID, an ID that
    // is no number, and an ID that no card has.
    const QStringList righe[] = {
        {QStringLiteral("Modulo_Accettazione1")},
        {QStringLiteral("Modulo_Accettazione1"), database().connectionString()},
        test::rigaAvvio(QStringLiteral("Modulo_Accettazione1"), {database().connectionString(), cartella()}),
        riga(QStringLiteral("quarantadue")),
        riga(QString::number(id + 1000)),
    };
    for (const QStringList& r : righe) {
        EXPECT_EQ(avvia(r), nullptr) << r.join(u' ').toStdString();
        EXPECT_EQ(finestreVisibili(), 0);
    }
    // A refused line must not leave a card in the print queue either.
    EXPECT_TRUE(database().rows("Select IDScheda From TStampaScheda").empty());
}

TEST_P(IntakeReceipt, LogoRule)
{
    const long long id = schedaCompleta();
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // The content is PNG under a .gif name, so the logo has to load whatever its extension says.
    ASSERT_TRUE(logo.save(cartella() + QStringLiteral("/LogoDocumento.gif"), "PNG"));
    const struct {
        const char* impostazione;
        int immagini; // the stripe is always there, in both copies
    } casi[] = {{"Null", 4}, {"''", 2}, {"'Manca.png'", 2}, {"'LogoDocumento.gif'", 4}};
    // The stripe gives two images, one in each copy, and a logo adds two more. Null still finds
    // the logo file in the program folder, while the name of a missing file prints none and does
    // not stop the receipt.
    for (const auto& c : casi) {
        database().exec(QStringLiteral("Update TImpostazioni Set FileLogo = %1").arg(QString::fromLatin1(c.impostazione)));
        report::Preview* anteprima = avvia(riga(QString::number(id)));
        ASSERT_NE(anteprima, nullptr);
        const auto& items = anteprima->document().pages[0].items;
        EXPECT_EQ(std::count_if(items.begin(), items.end(),
                      [](const report::PageItem& i) { return i.kind == report::PageItem::Kind::Image; }),
            c.immagini)
            << c.impostazione;
        anteprima->close();
    }
}

TEST_P(IntakeReceipt, QualityControlResultsAndCategoryNotesInTheConditionsBox)
{
    database().exec("Update TImpostazioni Set UtilizzaNotePerStampaCQ = True, InfoSchedaManut = 'Condizioni del servizio'");
    const long long id = schedaCompleta(QStringLiteral("AttivaCQ"), QStringLiteral("True"));
    const char* const test[] = {"Audio", "Display", "Wifi", "Camera", "Tasti"};
    // Creates tests 101 to 105 for device type 7 and their results for card number 42; the results
    // refer to the card's number and not to its ID. The second test, "Display", is the one that
    // fails.
    for (int i = 0; i < 5; ++i) {
        database().exec(
            QStringLiteral("Insert Into TTestCQ (ID, Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (%1, 7, '%2', True)")
                .arg(i + 101)
                .arg(QString::fromLatin1(test[i])));
        database().exec(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (42, %1, %2)")
                            .arg(i + 101)
                            .arg(i == 1 ? QStringLiteral("False") : QStringLiteral("True")));
    }
    report::Preview* anteprima = avvia(riga(QString::number(id)));
    ASSERT_NE(anteprima, nullptr);
    QString t = pagine(anteprima->document(), true)[0];
    EXPECT_FALSE(t.contains(QStringLiteral("Condizioni del servizio")));
    // A passed test prints "OK" and a failed one "##". The pattern accepts any spacing between the
    // two results, because they stand in columns.
    EXPECT_EQ(t.count(QRegularExpression(QStringLiteral("Audio = OK\\s+Display = ##"))), 2);
    EXPECT_EQ(t.count(QRegularExpression(QStringLiteral("Wifi = OK\\s+Camera = OK"))), 2);
    EXPECT_EQ(t.count(QStringLiteral("Tasti = OK")), 2);
    anteprima->close();

    // With notes on the device type, the box must show them in place of the test results, so
    // "Audio" disappears.
    database().exec("Update TTipiApparecchi Set Annotazioni = 'Backup a carico del cliente' Where Codice = 7");
    anteprima = avvia(riga(QString::number(id)));
    ASSERT_NE(anteprima, nullptr);
    t = pagine(anteprima->document())[0];
    EXPECT_EQ(t.count(QStringLiteral("Backup a carico del cliente")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral("Audio")));
}

TEST_P(IntakeReceipt, CardWithoutCustomerPrintsEmptyCustomerFields)
{
    // The card has just a number and a model, so all customer columns are missing.
    const long long id = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (8, 'X1')"));
    report::Preview* anteprima = avvia(riga(QString::number(id)));
    ASSERT_NE(anteprima, nullptr);
    const QString t = pagine(anteprima->document())[0];
    EXPECT_EQ(t.count(QStringLiteral("Scheda Manutenzione N.: 8")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("E-Mail:")));
    // " - " and "@" would be separators or contents left over from empty customer fields, and the
    // other two are placeholder texts.
    for (const char* vuoto : {"fld", " - ", "@", "Riferimento Garanzia"})
        EXPECT_FALSE(t.contains(QString::fromLatin1(vuoto))) << vuoto;
}

// Every column the receipt prints at its full size by the schema description: a text is cut
// only in the boxes its half-A4 layout fixes, as on the job sheet: one line for a name, a few
// for a description. An amount takes a smaller body and prints whole, clear of its caption.
TEST_P(IntakeReceipt, AFullSizeCardIsCutOnlyInTheBoxesTheLayoutFixes)
{
    report::Preview* anteprima = avvia(riga(QString::number(schedaPiena())));
    ASSERT_NE(anteprima, nullptr);
    QTemporaryDir dir;
    const QStringList t = test::testiTagliati(anteprima->document(), dir.filePath(QStringLiteral("intera.pdf")));
    // The sets must be equal, so the test also fails when a listed box stops being cut. The amount
    // fields are not listed, which is how their printing whole is checked.
    EXPECT_EQ(test::controlliTagliati(t),
        (std::set<std::string>{"fldAccessoriConsegnati", "fldCell", "fldCitta", "fldClienteCommittente", "fldMarcaModello",
            "fldNumeroSeriale", "fldRiferimentoGaranzia", "fldStatoGenerale", "fldTelefono", "fldTipoApparecchio",
            "lblIndirizzoTel"}))
        << t.join(u'\n').toStdString();
}

// Repeats each TEST_P above for the engines the test database offers, with the engine in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, IntakeReceipt, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// The installed program itself: a malformed command line ends it at once, without a window.
TEST(IntakeReceiptProgram, MalformedCommandLineEndsAtOnce)
{
    // Three lines are tried: no argument, a single text that holds no fields, and three fields
    // whose card ID "x" is no number.
    for (const QStringList& argomenti : {QStringList{}, QStringList{QStringLiteral("nessun campo")},
             QStringList{test::campiAvvio({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")})}}) {
        QProcess p;
        p.setProcessEnvironment([] {
            auto e = QProcessEnvironment::systemEnvironment();
            // The offscreen platform lets the program start on a machine without a display.
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return e;
        }());
        p.start(test::buildPath(MODULO_PROGRAMMA), argomenti);
        ASSERT_TRUE(p.waitForStarted(10000));
        // A program that opened a window would keep running and fail here after 30 s.
        ASSERT_TRUE(p.waitForFinished(30000)) << argomenti.join(u' ').toStdString();
        // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

} // namespace
