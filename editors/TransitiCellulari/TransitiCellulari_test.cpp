// The movements register: its statement for each filter on both engines, the window (list,
// lookups, clearing a choice) and the print read back from its PDF.
#include "editors/TransitiCellulari/Movimenti.h"
#include "editors/TransitiCellulari/frmMain.h"
#include "editors/TransitiCellulari/rptMovimenti.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/types/ComError.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"

#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors::transiti;

namespace {

// The shade of the print's alternate lines. grigia compares it exactly, so it has to follow any
// change of the report's colour.
const QColor Grigio(224, 224, 224);
QString oggi()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The period the window opens with and no other filter: the fixture's document of 1999 falls
// outside, the others inside.
FiltroMovimenti tutto()
{
    FiltroMovimenti f;
    f.dal = QStringLiteral("01/01/2000");
    f.al = oggi();
    return f;
}

// --- The statement without a database ------------------------------------------------

TEST(Movimenti, TheConditionsAreEqualitiesInTheirOrder)
{
    FiltroMovimenti f;
    // Day first and without leading zeros: this must be read as 1 February 2003, not as 2 January.
    f.dal = QStringLiteral("1/2/2003");
    f.al = QStringLiteral("31/12/2004");
    EXPECT_EQ(condizioniMovimenti(f).sql, " DataDoc >= ? and DataDoc <= ?");
    EXPECT_EQ(condizioniMovimenti(f).params, (Params{QDate(2003, 2, 1), QDate(2004, 12, 31)}));
    f.sigla = QStringLiteral("A");
    // An apostrophe would end a quoted SQL text. Here it must reach the parameters unchanged and
    // leave no trace in the statement.
    f.num = QStringLiteral("O'1");
    f.seriale = QStringLiteral("IMEI'7");
    f.idCausale = QStringLiteral("4");
    f.idCentroAss = QStringLiteral("12");
    f.idCommittente = QStringLiteral("3");
    EXPECT_EQ(condizioniMovimenti(f).sql,
        " DataDoc >= ? and DataDoc <= ? and Sigla = ? and Num = ?"
        " and TDocTrasportoRighe.Matricola = ? and ID_Causale = 4 and ID_CentroAss = 12"
        " and ID_Committente = 3");
    // Five values for eight conditions: two dates and three texts are parameters, while the three
    // keys stand in the statement as numbers.
    EXPECT_EQ(condizioniMovimenti(f).params, (Params{QDate(2003, 2, 1), QDate(2004, 12, 31), "A", "O'1", "IMEI'7"}));
    // "0" is no choice.
    f.idCentroAss = QStringLiteral("0");
    EXPECT_FALSE(condizioniMovimenti(f).sql.contains(QStringLiteral("ID_CentroAss")));
    // The full statement only wraps the conditions, so its parameters must be exactly theirs,
    // neither more nor reordered.
    EXPECT_TRUE(sqlMovimenti(f).sql.startsWith(colonneMovimenti() + QStringLiteral(" Where ") + condizioniMovimenti(f).sql));
    EXPECT_TRUE(sqlMovimenti(f).sql.contains(QStringLiteral(" Order By DataDoc")));
    EXPECT_EQ(sqlMovimenti(f).params, condizioniMovimenti(f).params);
}

TEST(Movimenti, ADateBoxWithoutADateIsATypeMismatch)
{
    FiltroMovimenti f = tutto();
    // It has the form of a date but February has no day 31, so the calendar is checked and not
    // just the pattern. FAIL does not throw: the catch below can only be reached by an error of
    // the function.
    f.al = QStringLiteral("31/02/2020");
    try {
        condizioniMovimenti(f);
        FAIL() << "nessun errore";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
    }
}

TEST(Movimenti, TheDescriptionListsTheFilledFiltersInOrder)
{
    FiltroMovimenti f = tutto();
    f.al = QStringLiteral("31/12/2024");
    EXPECT_EQ(descrizioneFiltri(f), "Dal 01/01/2000 al 31/12/2024");
    f.sigla = QStringLiteral("A");
    // The principal is filled before the number and the serial, yet is printed after them: the
    // order is fixed and does not follow the filling.
    f.committente = QStringLiteral("Alfa Srl");
    EXPECT_EQ(descrizioneFiltri(f), "Dal 01/01/2000 al 31/12/2024 - Sigla: A - Committente: Alfa Srl");
    f.num = QStringLiteral("10");
    f.seriale = QStringLiteral("IMEI1");
    f.causale = QStringLiteral("Entrata");
    f.centroAss = QStringLiteral("Centro Sud");
    EXPECT_EQ(descrizioneFiltri(f),
        "Dal 01/01/2000 al 31/12/2024 - Sigla: A - Num: 10 - Seriale: IMEI1 - Causale: Entrata"
        " - Centro Ass.: Centro Sud - Committente: Alfa Srl");
}

TEST(Movimenti, TheLookupsNameTheirStatementsAndTitles)
{
    // The reasons are ordered by ID and the other two lookups by name. The window tests choose
    // rows by position and rest on these orders.
    EXPECT_EQ(definizioneRicerca(Scelta::Causale).elenco, "Select ID, NomeCausale as Causale From TCausaliDDT Order by ID");
    EXPECT_EQ(definizioneRicerca(Scelta::Causale).titolo, "Elenco Causali di Movimentazione");
    EXPECT_EQ(definizioneRicerca(Scelta::CentroAss).elenco,
        "Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale");
    EXPECT_EQ(definizioneRicerca(Scelta::CentroAss).titolo, "Elenco PuntiRiparazione");
    EXPECT_EQ(definizioneRicerca(Scelta::Committente).elenco, "Select ID, Committente From TCommittenti Order by Committente");
    EXPECT_EQ(definizioneRicerca(Scelta::Committente).titolo, "Elenco Committenti");
}

// --- A fixture of transport documents ------------------------------------------------

struct Riga {
    // Both pointers are borrowed: the texts must live until documento has written the line.
    const char* matricola;
    const char* descrizione;
};

// Six documents, each placed for a rule: one before the period, one without centre and principal,
// one with two lines, one repeating a serial number, one with no lines and an apostrophe in its
// number, one a few days old. The tests run once for each database engine.
class Registro : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion in the base's SetUp only leaves that function, so without this check
        // the inserts would go on with a database that is not ready.
        if (HasFatalFailure())
            return;
        alfa_ = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Alfa Srl')"));
        beta_ = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (2, 'Beta SpA')"));
        nord_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        sud_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Sud')"));
        // The reasons of the schema: 1 "Invio a Centro Esterno" U, 2 "Ricezione da Centro
        // Esterno" E, 3 "Uscita" U, 4 "Entrata" E.
        documento(QDate(1999, 12, 31), "A", "1", "E", 4, nord_, alfa_, {{"SN1999", "Fuori periodo"}});
        // Centre and principal 0 match no row: this document is listed only because the joins are
        // left joins.
        documento(QDate(2000, 1, 1), "C", "5", "E", 4, 0, 0, {{"IMEI000", "Primo"}});
        documento(QDate(2010, 5, 10), "A", "10", "E", 4, 0, alfa_, {{"IMEI111", "Nokia 3310"}, {"IMEI222", "Samsung S2"}});
        documento(QDate(2015, 3, 3), "B", "7", "U", 1, nord_, 0, {{"IMEI111", "Nokia 3310"}});
        documento(QDate(2018, 8, 8), "A", "O'1", "U", 3, sud_, beta_, {});
        // A recent movement: listed as the window opens.
        documento(QDate::currentDate().addDays(-3), "B", "99", "E", 2, sud_, beta_, {{"IMEI1115", "Recente"}});
    }

    // Writes the heading, then the lines in the given order, which the line key in the list's
    // ordering later gives back. An empty vector writes a document without lines. Returns the
    // document's key.
    long long documento(const QDate& data, const char* sigla, const char* num, const char* tipo, int causale, long long centro,
        long long committente, const std::vector<Riga>& righe)
    {
        const long long id = db().insertGetId(
            QStringLiteral("Insert Into TDocTrasporto (DataDoc, Sigla, Num, TipoMovim, ID_Causale, ID_CentroAss, "
                           "ID_Committente) Values (?, ?, ?, ?, ?, ?, ?)"),
            {Value(data), Value(QString::fromLatin1(sigla)), Value(QString::fromLatin1(num)), Value(QString::fromLatin1(tipo)),
                Value(causale), Value(centro), Value(committente)});
        for (const Riga& r : righe)
            db().execute(
                QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, Matricola, Descrizione) Values (?, ?, ?)"),
                {Value(id), Value(QString::fromLatin1(r.matricola)), Value(QString::fromLatin1(r.descrizione))});
        return id;
    }

    // "Num/Matricola" of each listed movement, in the list's order.
    QStringList elenco(const FiltroMovimenti& f)
    {
        QStringList out;
        // The real statement runs on the engine under test, so its joins, conditions and order are
        // checked together. A document without lines has a null serial number and comes out as
        // "O'1/".
        const db::Statement s = sqlMovimenti(f);
        const auto rs = db().openRecordset(s.sql, db::CursorType::ForwardOnly, s.params);
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(QStringLiteral("Num")).toString() + u'/' + rs->value(QStringLiteral("Matricola")).toString();
        return out;
    }

    long long alfa_ = 0, beta_ = 0, nord_ = 0, sud_ = 0;
};

TEST_P(Registro, FromTheYear2000ToTodayEveryMovementOldestFirst)
{
    // Five documents make six rows: number 10 has two lines, and O'1 has none but still takes a
    // row.
    EXPECT_EQ(elenco(tutto()), QStringList({"5/IMEI000", "10/IMEI111", "10/IMEI222", "7/IMEI111", "O'1/", "99/IMEI1115"}));
}

TEST_P(Registro, EachFilterIsAnEquality)
{
    FiltroMovimenti f = tutto();
    f.seriale = QStringLiteral("IMEI111");
    // The whole serial number, not a part of it: IMEI1115 stays out; the document without
    // lines too.
    EXPECT_EQ(elenco(f), QStringList({"10/IMEI111", "7/IMEI111"}));

    f = tutto();
    f.sigla = QStringLiteral("A");
    EXPECT_EQ(elenco(f), QStringList({"10/IMEI111", "10/IMEI222", "O'1/"}));
    f.num = QStringLiteral("O'1");
    EXPECT_EQ(elenco(f), QStringList({"O'1/"}));
    // The only document with Sigla A and Num 1 is that of 1999, outside the period, and O'1 is no
    // match because the whole number is compared.
    f.num = QStringLiteral("1");
    EXPECT_EQ(elenco(f), QStringList());

    f = tutto();
    f.idCausale = QStringLiteral("4");
    // The document of 1999 has this reason too; the period still applies beside the chosen key.
    EXPECT_EQ(elenco(f), QStringList({"5/IMEI000", "10/IMEI111", "10/IMEI222"}));

    f = tutto();
    f.idCentroAss = QString::number(sud_);
    EXPECT_EQ(elenco(f), QStringList({"O'1/", "99/IMEI1115"}));

    f = tutto();
    f.idCommittente = QString::number(alfa_);
    EXPECT_EQ(elenco(f), QStringList({"10/IMEI111", "10/IMEI222"}));

    // Both ends of the range are included.
    f = tutto();
    // These are the very dates of documents 10 and O'1, so a strict comparison at either end would
    // lose rows.
    f.dal = QStringLiteral("10/05/2010");
    f.al = QStringLiteral("08/08/2018");
    EXPECT_EQ(elenco(f), QStringList({"10/IMEI111", "10/IMEI222", "7/IMEI111", "O'1/"}));
}

TEST_P(Registro, TheChosenRowGivesItsNameAndDirection)
{
    const std::optional<RigaScelta> entrata = leggiScelta(db(), Scelta::Causale, QStringLiteral("4"));
    ASSERT_TRUE(entrata);
    EXPECT_EQ(entrata->id, "4");
    EXPECT_EQ(entrata->nome, "Entrata");
    EXPECT_EQ(entrata->tipoMovim, "E");
    const std::optional<RigaScelta> centro = leggiScelta(db(), Scelta::CentroAss, QString::number(sud_));
    ASSERT_TRUE(centro);
    EXPECT_EQ(centro->nome, "Centro Sud");
    EXPECT_EQ(leggiScelta(db(), Scelta::Committente, QString::number(beta_))->nome, "Beta SpA");
    // A whole number without a row is an ordinary empty result, unlike the next code, which is not
    // a number and throws.
    EXPECT_FALSE(leggiScelta(db(), Scelta::Committente, QStringLiteral("9999")));
    // Joined to the statement as text, this would select every principal.
    EXPECT_THROW(leggiScelta(db(), Scelta::Committente, QStringLiteral("1 or 1=1")), ComError);
}

// --- The window ----------------------------------------------------------------------

// A movement with every column the print reads at its full size (texts in words), its service
// centre and principal too, found by filters that name each at its full size: the filters and
// the headings show whole, the list's text columns keep one line and cut what it cannot hold.
TEST_P(Registro, AFullSizeMovementIsCutOnlyInItsOneLineColumns)
{
    // Fills an existing row with values at the columns' full size and returns them, so that the
    // filter can name the same texts. The exceptions are the columns that need a particular value,
    // each with its reason.
    const auto pieni = [&](const char* tabella, long long id, const std::vector<test::Eccezione>& eccezioni) {
        auto valori = test::valoriAlLimite(QString::fromLatin1(tabella), eccezioni, test::Testi::AParole);
        test::scriviValori(db(), QString::fromLatin1(tabella), id, valori);
        return valori;
    };
    const auto centro = pieni("TCentriAss", nord_, {});
    const auto committente = pieni("TCommittenti", alfa_,
        {{QStringLiteral("Codice"), QStringLiteral("the principal's code"), Value(1)},
            {QStringLiteral("ListinoVendita"), QStringLiteral("the price list applied: 1 to 5"), Value(5)}});
    const long long id = documento(QDate(2020, 2, 2), "A", "1", "E", 4, nord_, alfa_, {});
    // The keys and the date keep real values: at their limits the joins would find no centre or
    // principal, and the document would leave the filter's period.
    const auto testata = pieni("TDocTrasporto", id,
        {{QStringLiteral("ID_Causale"), QStringLiteral("chosen from the reasons: \"Entrata\""), Value(4)},
            {QStringLiteral("TipoMovim"), QStringLiteral("the reason's direction"), Value(QStringLiteral("E"))},
            {QStringLiteral("ID_CentroAss"), QStringLiteral("the centre chosen"), Value(nord_)},
            {QStringLiteral("ID_Committente"), QStringLiteral("the principal chosen"), Value(alfa_)},
            {QStringLiteral("AggiornaSchedaXUscita"), QStringLiteral("a yes or no"), Value(0)},
            {QStringLiteral("DataDoc"), QStringLiteral("within the filter's period"), Value(QDate(2020, 2, 2))}});
    // Inserted almost empty just to obtain a key; the full-size values are written over it next.
    const long long riga = db().insertGetId(
        QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, Descrizione) Values (?, 'x')"), {Value(id)});
    const auto righe = pieni("TDocTrasportoRighe", riga,
        {{QStringLiteral("ID_DocTrasporto"), QStringLiteral("the document's key"), Value(id)},
            {QStringLiteral("EU"), QStringLiteral("the document's direction"), Value(QStringLiteral("E"))}});
    const auto testo = [](const std::vector<test::ValoreAlLimite>& v, const char* c) {
        return test::valoreDi(v, QString::fromLatin1(c)).pieno.toString();
    };
    FiltroMovimenti f;
    f.dal = QStringLiteral("01/01/2000");
    f.al = QStringLiteral("31/12/2020");
    f.sigla = testo(testata, "Sigla");
    f.num = testo(testata, "Num");
    f.seriale = testo(righe, "Matricola");
    f.idCausale = QStringLiteral("4");
    f.causale = QStringLiteral("Entrata");
    f.idCentroAss = QString::number(nord_);
    f.centroAss = testo(centro, "RagioneSociale");
    f.idCommittente = QString::number(alfa_);
    f.committente = testo(committente, "Committente");
    QTemporaryDir dir;
    // Composed straight from the statement and the description, without the window or its preview.
    const report::Document doc = componiMovimenti(db(), sqlMovimenti(f), descrizioneFiltri(f));
    ASSERT_EQ(doc.pageCount(), 1);
    // The document carries the whole serial number, although the list's column for it is among
    // those cut below.
    EXPECT_TRUE(doc.texts().contains(f.seriale));
    const QStringList t = test::testiTagliati(doc, dir.filePath(QStringLiteral("movimenti.pdf")));
    // The set must match exactly: a heading or filter text that gets cut fails the test, and so
    // does a column that no longer needs cutting.
    EXPECT_EQ(test::controlliTagliati(t),
        (std::set<std::string>{"fldCentroAssistenza", "fldCommittente", "fldDescrizione", "fldNum", "fldSeriale"}))
        << t.join(u'\n').toStdString();
}

class Finestra : public Registro {
protected:
    void SetUp() override
    {
        Registro::SetUp();
        if (HasFatalFailure())
            return;
        // The window gets only the connection string and opens the fixture's data by itself, so
        // the documents must be written before this point.
        f_ = std::make_unique<frmMain>(database().connectionString());
        f_->show();
    }
    // The hook is removed and the window destroyed before the base tears down, since the window
    // was opened on the base's database.
    void TearDown() override
    {
        report::setPreviewHook({});
        f_.reset();
        Registro::TearDown();
    }

    // "Num/Seriale" of each grid row.
    QStringList righe() const
    {
        QStringList out;
        // Row 0 holds the headings and column 0 has none, so the data start at 1; column 3 is
        // Numero and column 5 Seriale.
        for (int r = 1; r < f_->FG->rows(); ++r) out << f_->FG->textMatrix(r, 3) + u'/' + f_->FG->textMatrix(r, 5);
        return out;
    }

    // Chooses the lookup's row (from 1) once it opens, or closes it without a choice (0).
    static void nellaRicerca(int riga, QString* titolo = nullptr)
    {
        // Call this before the click that opens the lookup: the action waits for the dialog, and
        // the click returns only once the dialog is closed. The title is written through the
        // pointer at that time, so its variable must still exist.
        test::QuandoSiApre<QDialog>([riga, titolo](QDialog* w) {
            EXPECT_EQ(w->objectName(), "frmZoomGenerale");
            if (titolo)
                *titolo = w->windowTitle();
            auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
            ASSERT_NE(fg, nullptr);
            fg->setFocus();
            if (riga > 0)
                fg->select(riga, 1);
            // Return takes the selected row, Escape leaves without a choice.
            QTest::keyClick(fg, riga > 0 ? Qt::Key_Return : Qt::Key_Escape);
        });
    }

    // The pages' texts of the print the preview shows, and its document.
    QStringList stampa(report::Document* documento = nullptr)
    {
        // The preview is handled inside the click, so the pages are ready when it returns. The
        // hook refers to local variables and must be removed before they go. Without the flag, a
        // preview that never opened would look like a print with no pages.
        QStringList pagine;
        bool aperta = false;
        report::setPreviewHook([&](report::Preview& p) {
            aperta = true;
            EXPECT_EQ(p.windowTitle(), "Movimenti apparecchiature");
            QTemporaryDir dir;
            // The PDF is read back inside the hook, because the temporary folder disappears when
            // the hook ends.
            const QString pdf = dir.filePath(QStringLiteral("movimenti.pdf"));
            report::writePdf(p.document(), pdf);
            pagine = report::test::pdfPages(pdf);
            if (documento)
                *documento = p.document();
            p.close();
        });
        f_->cmdStampa->click();
        report::setPreviewHook({});
        EXPECT_TRUE(aperta);
        return pagine;
    }

    std::unique_ptr<frmMain> f_;
};

TEST_P(Finestra, OpensOnEveryMovementUpToToday)
{
    EXPECT_EQ(f_->windowTitle(), "Movimentazione apparecchiature");
    EXPECT_EQ(f_->txtDataDal->text(), "01/01/2000");
    EXPECT_EQ(f_->txtDataAl->text(), oggi());
    // Nobody has pressed the search button: showing the window loads the list.
    EXPECT_EQ(righe(), QStringList({"5/IMEI000", "10/IMEI111", "10/IMEI222", "7/IMEI111", "O'1/", "99/IMEI1115"}));
    const QStringList intestazioni
        = {"Data", "Sigla", "Numero", "Movim", "Seriale", "Descrizione", "Centro Assistenza", "Committente"};
    ASSERT_EQ(f_->FG->cols(), 9);
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(f_->FG->textMatrix(0, c), intestazioni[c - 1]);
    EXPECT_EQ(f_->FG->textMatrix(1, 1), "01/01/2000");
    EXPECT_EQ(f_->FG->textMatrix(2, 6), "Nokia 3310");
    // Row 5 is document O'1, which has no lines: its centre and principal come from the heading
    // and must show all the same.
    EXPECT_EQ(f_->FG->textMatrix(5, 7), "Centro Sud");
    EXPECT_EQ(f_->FG->textMatrix(5, 8), "Beta SpA");
    EXPECT_EQ(f_->FG->row(), 1);
    // Read-only: no insert, modify or delete.
    EXPECT_FALSE(f_->cmdInserisci->isVisible());
    EXPECT_FALSE(f_->cmdModifica->isVisible());
    EXPECT_FALSE(f_->cmdElimina->isVisible());
    EXPECT_TRUE(f_->cmdStampa->isVisible());
    for (QLineEdit* b : {f_->txtCausale, f_->txtID_CentroAss, f_->txtID_Committente}) {
        EXPECT_TRUE(b->isReadOnly());
        // The tag "0" is the filter's "no choice", so the first list is not narrowed by centre,
        // principal or reason.
        EXPECT_EQ(ui::tag(b), "0");
        EXPECT_EQ(b->toolTip(), "Luogo dove si trova l'apparecchio");
    }
}

TEST_P(Finestra, TheFiltersAndTheListFitTheScreen)
{
    // Beyond the general layout check, sizes are compared with each other and not with fixed
    // pixels, so the test does not depend on the font.
    const QStringList p = test::problemiImpaginazione(f_.get(), QStringLiteral("TransitiCellulari_frmMain"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // A date takes ten digits, the direction one letter; the places take their names.
    EXPECT_LT(f_->txtDataDal->width() * 2, f_->txtID_Committente->width());
    EXPECT_LT(f_->txtTipoMovim->width() * 3, f_->txtDataDal->width());
    // The alignment also carries vertical flags; the mask leaves the horizontal part to compare.
    EXPECT_EQ(f_->txtDataAl->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_GT(f_->FG->height(), f_->FrameFiltri->height()) << "the list takes the room the filters leave";
}

TEST_P(Finestra, TheSearchTakesTheTypedFilters)
{
    f_->txtSeriale->setText(QStringLiteral("IMEI111"));
    // Typing alone does not reload the list.
    EXPECT_EQ(righe().size(), 6);
    f_->cmdCerca->click();
    EXPECT_EQ(righe(), QStringList({"10/IMEI111", "7/IMEI111"}));
    // The filters add up: with IMEI111 still in its box, the search for A and O'1 would find
    // nothing.
    f_->txtSeriale->clear();
    f_->txtSigla->setText(QStringLiteral("A"));
    f_->txtNum->setText(QStringLiteral("O'1"));
    f_->cmdCerca->click();
    EXPECT_EQ(righe(), QStringList({"O'1/"}));
}

TEST_P(Finestra, TheReasonLookupShowsTheDirectionInColour)
{
    QString titolo;
    // The reasons are ordered by ID, so row 4 is the reason with ID 4, "Entrata".
    nellaRicerca(4, &titolo);
    f_->cmdSelezCausale->click();
    EXPECT_EQ(titolo, "Elenco Causali di Movimentazione");
    EXPECT_EQ(f_->txtCausale->text(), "Entrata");
    EXPECT_EQ(ui::tag(f_->txtCausale), "4");
    EXPECT_EQ(f_->txtTipoMovim->text(), "E");
    // These colour numbers hold blue in the high byte and red in the low one: 0x00FF0000 is blue
    // for an entry, and 0x000000FF below is red for an exit.
    EXPECT_EQ(f_->txtTipoMovim->palette().color(QPalette::Text), ui::fromOleColor(0x00FF0000));
    // The list waits for the search.
    EXPECT_EQ(righe().size(), 6);
    f_->cmdCerca->click();
    EXPECT_EQ(righe(), QStringList({"5/IMEI000", "10/IMEI111", "10/IMEI222"}));

    nellaRicerca(3);
    f_->cmdSelezCausale->click();
    EXPECT_EQ(f_->txtCausale->text(), "Uscita");
    EXPECT_EQ(f_->txtTipoMovim->text(), "U");
    EXPECT_EQ(f_->txtTipoMovim->palette().color(QPalette::Text), ui::fromOleColor(0x000000FF));

    // Closed without a choice: no reason filter.
    nellaRicerca(0);
    f_->cmdSelezCausale->click();
    // "Uscita" was chosen before: leaving the lookup clears name, key and direction together
    // rather than keeping the old choice.
    EXPECT_EQ(f_->txtCausale->text(), "");
    EXPECT_EQ(ui::tag(f_->txtCausale), "0");
    EXPECT_EQ(f_->txtTipoMovim->text(), "");
}

TEST_P(Finestra, DeleteClearsTheChosenPrincipalBackspaceDoesNot)
{
    QString titolo;
    // Ordered by name: Alfa Srl, Beta SpA.
    nellaRicerca(2, &titolo);
    f_->cmdCercaCommittente->click();
    EXPECT_EQ(titolo, "Elenco Committenti");
    EXPECT_EQ(f_->txtID_Committente->text(), "Beta SpA");
    EXPECT_EQ(ui::tag(f_->txtID_Committente), QString::number(beta_));
    f_->cmdCerca->click();
    EXPECT_EQ(righe(), QStringList({"O'1/", "99/IMEI1115"}));

    // Backspace must leave both the name and the key. If only one changed, the box would show one
    // principal and the search would use another.
    QTest::keyClick(f_->txtID_Committente, Qt::Key_Backspace);
    EXPECT_EQ(f_->txtID_Committente->text(), "Beta SpA");
    EXPECT_EQ(ui::tag(f_->txtID_Committente), QString::number(beta_));
    // Delete empties the name and sets the key back to "0", so the next search lists all six rows
    // again.
    QTest::keyClick(f_->txtID_Committente, Qt::Key_Delete);
    EXPECT_EQ(f_->txtID_Committente->text(), "");
    EXPECT_EQ(ui::tag(f_->txtID_Committente), "0");
    f_->cmdCerca->click();
    EXPECT_EQ(righe().size(), 6);

    nellaRicerca(1, &titolo);
    f_->cmdCercaCentroAssistenza->click();
    EXPECT_EQ(titolo, "Elenco PuntiRiparazione");
    EXPECT_EQ(f_->txtID_CentroAss->text(), "Centro Nord");
    f_->cmdCerca->click();
    // Centro Nord also has the document of 1999, which the period keeps out; the principal cleared
    // above no longer narrows the search.
    EXPECT_EQ(righe(), QStringList({"7/IMEI111"}));
    QTest::keyClick(f_->txtID_CentroAss, Qt::Key_Delete);
    EXPECT_EQ(ui::tag(f_->txtID_CentroAss), "0");
    EXPECT_EQ(f_->txtID_CentroAss->text(), "");
}

TEST_P(Finestra, AWrongDateIsReportedAndTheListStays)
{
    // In place before the search, so that the error's message box is recorded here.
    ui::DialogScript risposte;
    f_->txtDataAl->setText(QStringLiteral("31/02/2020"));
    f_->cmdCerca->click();
    ASSERT_FALSE(risposte.messages().empty());
    EXPECT_TRUE(risposte.messages().back().contains(QStringLiteral("Tipo non corrispondente")));
    // The failed search must not empty the grid: the six rows of the opening remain.
    EXPECT_EQ(righe().size(), 6);
}

TEST_P(Finestra, ThePrintListsTheGridsRowsWithTheFilters)
{
    f_->txtSigla->setText(QStringLiteral("A"));
    nellaRicerca(1);
    f_->cmdCercaCommittente->click();
    ASSERT_EQ(f_->txtID_Committente->text(), "Alfa Srl");
    f_->cmdCerca->click();
    ASSERT_EQ(righe(), QStringList({"10/IMEI111", "10/IMEI222"}));

    const QStringList pagine = stampa();
    ASSERT_EQ(pagine.size(), 1);
    const QString p = pagine[0];
    EXPECT_TRUE(p.contains(QStringLiteral("Movimentazione apparecchiature")));
    EXPECT_TRUE(p.contains(QStringLiteral("Dal 01/01/2000 al ") + oggi() + QStringLiteral(" - Sigla: A - Committente: Alfa Srl")))
        << p.toStdString();
    for (const char* t : {"Data", "Sigla", "Numero", "Movim", "Seriale", "Descrizione", "Centro Assistenza", "Committente",
             "10/05/2010", "Nokia 3310", "Samsung S2", "Alfa Srl"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(t))) << t;
    // IMEI000 belongs to a document with Sigla C: its absence shows that the print follows the
    // search and does not list the whole register.
    EXPECT_FALSE(p.contains(QStringLiteral("IMEI000")));
    EXPECT_LT(p.indexOf(QStringLiteral("IMEI111")), p.indexOf(QStringLiteral("IMEI222")));
    // Spaces and line breaks are removed first, because text read back from a PDF may be split at
    // other points than it was written.
    EXPECT_TRUE(QString(p).remove(u' ').remove(u'\n').contains(QStringLiteral("Pag.1/1")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Stampato il \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")).match(p).hasMatch())
        << p.toStdString();

    // The print takes the last search, with the filter texts of the moment.
    f_->txtSigla->setText(QStringLiteral("B"));
    const QString dopo = stampa().join(u'\n');
    EXPECT_TRUE(dopo.contains(QStringLiteral("- Sigla: B - Committente: Alfa Srl")));
    EXPECT_TRUE(dopo.contains(QStringLiteral("IMEI222")));
}

// The y of the text item, or -1.
double rigaDi(const report::Page& page, const QString& text)
{
    // The whole text must match, and the first match wins. The shading test takes a negative
    // result as the sign that the line is on another page.
    for (const report::PageItem& item : page.items)
        if (item.kind == report::PageItem::Kind::Text && item.text == text)
            return item.rect.center().y();
    return -1;
}

// True when a fill of exactly this grey covers the given height. The limit of 400 leaves out
// taller grey areas, which are not the band of one line.
bool grigia(const report::Page& page, double y)
{
    for (const report::PageItem& item : page.items)
        if (item.kind == report::PageItem::Kind::Fill && item.fill == Grigio && item.rect.top() < y && item.rect.bottom() > y
            && item.rect.height() < 400)
            return true;
    return false;
}

TEST_P(Finestra, ThePrintShadesEverySecondLineStartingPlainOnEachPage)
{
    // Many lines on one document, on several pages, in the order they were written.
    std::vector<Riga> righe;
    // Owns the bytes that the lines point to, so it must live until documento has written them.
    std::vector<QByteArray> testi;
    // Padded to three digits, as in M007, so each line has a text of its own that can be looked up
    // whole.
    for (int i = 1; i <= 130; ++i) testi.push_back(QStringLiteral("M%1").arg(i, 3, 10, QChar(u'0')).toLatin1());
    for (const QByteArray& t : testi) righe.push_back({t.constData(), "Lotto"});
    documento(QDate(2012, 1, 1), "Z", "500", "E", 4, 0, 0, righe);
    f_->txtSigla->setText(QStringLiteral("Z"));
    f_->cmdCerca->click();
    // 130 lines and the row of headings.
    ASSERT_EQ(f_->FG->rows(), 131);
    EXPECT_EQ(f_->FG->textMatrix(1, 5), "M001");
    EXPECT_EQ(f_->FG->textMatrix(130, 5), "M130");

    report::Document doc;
    const QStringList pagine = stampa(&doc);
    ASSERT_GE(pagine.size(), 3);
    ASSERT_EQ(doc.pageCount(), pagine.size());
    const QString n = QString::number(pagine.size());
    // Goes on from page to page without being reset, so a line that is missing or out of order
    // stops the count early and the final check for 131 fails.
    int attesa = 1;
    for (int i = 0; i < doc.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(QString(pagine[i]).remove(u' ').remove(u'\n').contains(QStringLiteral("Pag.%1/%2").arg(i + 1).arg(n)));
        // The page's lines in the grid's order, the first plain, then alternating.
        const report::Page& page = doc.pages[size_t(i)];
        // Starts again on each page: position 0 must be plain, position 1 grey, position 2 plain,
        // whatever the last line of the page before was.
        int suPagina = 0;
        for (; attesa <= 130; ++attesa) {
            const double y = rigaDi(page, QStringLiteral("M%1").arg(attesa, 3, 10, QChar(u'0')));
            if (y < 0)
                break;
            EXPECT_EQ(grigia(page, y), suPagina % 2 == 1) << attesa;
            ++suPagina;
        }
        // At least two lines on every page, so that both a plain and a grey one have been checked
        // there.
        EXPECT_GT(suPagina, 1);
    }
    EXPECT_EQ(attesa, 131);
}

// Every test of the two fixtures is repeated for each engine that the test database offers at run
// time.
INSTANTIATE_TEST_SUITE_P(Motori, Registro, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Motori, Finestra, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// Started with a malformed line, the program ends at once without a window.
TEST(ProgrammaTransiti, AMalformedLineEndsTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("nessuno.db"));
    const QString strConn = QStringLiteral("Provider=SQLite;Data Source=") + db;
    // Two malformed starts: a connection string with nothing after it, and no arguments at all.
    for (const QStringList& argomenti : {QStringList{strConn}, QStringList{}}) {
        QProcess p;
        p.start(test::distDir() + QStringLiteral("/SP/TransitiCellulari"), argomenti);
        // A program that opened a window would stay running and fail here once the minute is over.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    // SQLite normally creates a missing file when it opens one, so its absence shows that no
    // connection was made.
    EXPECT_FALSE(QFile::exists(db));
}

} // namespace
