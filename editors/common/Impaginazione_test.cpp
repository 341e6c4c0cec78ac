// The editor programs' windows on a 1366 × 768 screen: the list and the record window of each
// program, as they open, and the windows that programs build of their own.
#include "editors/CollaudiFinali/CollaudiFinali.h"
#include "editors/Committenti/Committenti.h"
#include "editors/Destinazioni/Destinazioni.h"
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/Fornitori/Fornitori.h"
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "editors/Vettori/Vettori.h"
#include "editors/common/frmEdit.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Form.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors;

namespace {

// Runs once per database engine; each window takes its connection string from the engine's test
// database.
class ImpaginazioneEditori : public test::SchemaTest {
protected:
    QString strConn() { return database().connectionString(); }
    // A start-up row with the two fields that eseguiEditor asks for at least: the connection
    // string and an empty second one.
    frame::RigaAvvio riga()
    {
        frame::RigaAvvio r;
        r.strConn = strConn();
        r.campi = {r.strConn, QString()};
        return r;
    }
    // A non-fatal check: a window with problems fails the test but the loop goes on, so one run
    // reports the problems of all the windows, one to a line.
    static void controlla(QWidget* w, const QString& nome)
    {
        const QStringList p = test::problemiImpaginazione(w, nome);
        EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    }
};

// The description is held as a function, so it is fetched when a test runs and not while the table
// below is initialised.
struct Programma {
    const char* nome;
    const Descrizione& (*descrizione)();
};

// Destinazioni is here because the template windows can be built from its description alone; its
// own list window, which needs an owner, is checked in the last test.
const Programma Programmi[] = {
    {"Committenti", descrizioneCommittenti},
    {"PuntiRiparazione", descrizionePuntiRiparazione},
    {"Fornitori", descrizioneFornitori},
    {"Vettori", descrizioneVettori},
    {"FamiglieDispositivi", descrizioneFamiglieDispositivi},
    {"Destinazioni", descrizioneDestinazioni},
};

TEST_P(ImpaginazioneEditori, EachProgramsListAndRecordWindowFitTheScreen)
{
    // The script stands before the first window is built, so a message asked on the way shows up
    // in requests() and fails the test at its end.
    ui::DialogScript risposte;
    for (const Programma& p : Programmi) {
        SCOPED_TRACE(p.nome);
        const QString nome = QString::fromLatin1(p.nome);
        // The factory may return null because no record is opened here; frmMain::apriRecord would
        // use the pointer without a check.
        frmMain elenco(
            p.descrizione(), strConn(), [](frmMain&, long long) -> std::unique_ptr<FinestraRecord> { return nullptr; });
        controlla(&elenco, nome + QStringLiteral("_frmMain"));
        // No key is given, so this is a new record: nothing is read from the table and the boxes
        // keep their design values.
        frmEdit record(p.descrizione(), strConn(), QString());
        controlla(&record, nome + QStringLiteral("_frmEdit"));
    }
    EXPECT_TRUE(risposte.requests().empty());
}

// The short boxes are as wide as what they take, the long ones share their column.
TEST_P(ImpaginazioneEditori, ShortBoxesAreNarrowAndTheRecordWindowHasTwoColumns)
{
    frmEdit record(descrizioneCommittenti(), strConn(), QString());
    record.show();
    // The layout must have settled before any width or position is read.
    QApplication::processEvents();
    auto* cap = qobject_cast<QLineEdit*>(record.controllo(QStringLiteral("txtCap")));
    auto* nome = qobject_cast<QLineEdit*>(record.controllo(QStringLiteral("txtRagioneSociale")));
    // Left as a plain QWidget because only its position is compared.
    auto* telefono = record.controllo(QStringLiteral("txtTelefono"));
    auto* listino = qobject_cast<QLineEdit*>(record.controllo(QStringLiteral("txtListinoVendita")));
    ASSERT_TRUE(cap && nome && telefono && listino);
    // The expected width comes from the same ui::widthFor rule as the box, for five characters of
    // digits, so it holds whatever font the test runs with.
    EXPECT_EQ(cap->width(), ui::widthFor(cap, 5, ui::Content::Number)) << "five digits";
    EXPECT_LT(cap->width() * 3, nome->width());
    auto* partitaIva = record.controllo(QStringLiteral("txtPIVA"));
    EXPECT_LT(cap->width(), partitaIva->width());
    EXPECT_LT(partitaIva->width(), nome->width());
    EXPECT_EQ(listino->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << "the program's alignment stands";
    // Each column of the record window is a form of its own, so positions are mapped to the window
    // before boxes of different columns are compared.
    const auto in = [&](const QWidget* w) { return QRect(w->mapTo(&record, QPoint(0, 0)), w->size()); };
    EXPECT_GT(in(telefono).left(), in(nome).right()) << "the second column beside the first";
    // Being higher than the postcode shows that the phone number starts a new column at the top
    // instead of continuing below the first.
    EXPECT_LT(in(telefono).top(), in(cap).top());
    // The label's name is derived from the control's: txtCap gives lblCap.
    EXPECT_EQ(record.findChild<QLabel*>(QStringLiteral("lblCap")), ui::captionOf(cap));
}

// A postcode shows its five digits whole, in every editor's record window that has one.
TEST_P(ImpaginazioneEditori, APostcodeShowsItsFiveDigitsWhole)
{
    for (const Programma& p : Programmi) {
        SCOPED_TRACE(p.nome);
        frmEdit record(p.descrizione(), strConn(), QString());
        record.show();
        QApplication::processEvents();
        // Looked up with findChild because controllo() raises an error for a name the description
        // does not have, and here a missing box is expected.
        auto* cap = record.findChild<QLineEdit*>(QStringLiteral("txtCap"));
        if (!cap)
            continue; // FamiglieDispositivi
        // Typed key by key, so that the box's own limits apply as they do for a user; setText
        // would not go through the same path.
        QTest::keyClicks(cap, QStringLiteral("20121"));
        EXPECT_EQ(cap->text(), QStringLiteral("20121"));
        EXPECT_LE(cap->fontMetrics().horizontalAdvance(cap->text()), test::spazioDelTesto(cap));
    }
}

// A caption too long to stand beside its box goes above it, and the box keeps its width.
TEST_P(ImpaginazioneEditori, ALongCaptionStandsAboveItsField)
{
    frmEdit record(descrizioneFamiglieDispositivi(), strConn(), QString());
    record.show();
    QApplication::processEvents();
    auto* utenti = qobject_cast<QLineEdit*>(record.controllo(QStringLiteral("txtUtentiAutorizzati")));
    auto* etichetta = record.findChild<QLabel*>(QStringLiteral("lblUtentiAutorizzati"));
    ASSERT_TRUE(utenti && etichetta);
    // A caption placed above the field is not paired with it by the form's row, so colloca sets
    // the buddy itself.
    EXPECT_EQ(etichetta->buddy(), utenti);
    EXPECT_LE(etichetta->geometry().bottom(), utenti->geometry().top());
    EXPECT_GE(utenti->width(), ui::widthFor(utenti, 20));
}

TEST_P(ImpaginazioneEditori, TheWindowsProgramsBuildOfTheirOwnFitTheScreen)
{
    ui::DialogScript risposte;
    frmMainCollaudi collaudi(riga());
    controlla(&collaudi, QStringLiteral("CollaudiFinali_frmMain"));
    frmEditCollaudi test(strConn());
    controlla(&test, QStringLiteral("CollaudiFinali_frmEdit"));
    Proprietario p;
    // The owner is just an ID: this test inserts no customer with it, and the window must still
    // open without asking anything.
    p.idCommittente = 1;
    frmMainDestinazioni destinazioni(p, riga());
    controlla(&destinazioni, QStringLiteral("Destinazioni_Committente"));
    EXPECT_TRUE(risposte.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Motori, ImpaginazioneEditori, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
