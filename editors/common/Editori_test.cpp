// The editor programs on screen (offscreen platform), started as their starters start them.
#include "editors/Committenti/Committenti.h"
#include "editors/Destinazioni/Destinazioni.h"
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/Fornitori/Fornitori.h"
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "editors/Vettori/Vettori.h"
#include "editors/common/Programma.h"
#include "editors/common/frmEdit.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/AttesaFile.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/DatabaseSorvegliato.h"
#include "testsupport/Modale.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors;

namespace {

// The bytes run blue, green, red: red and green at 0xFF make yellow. Read as red, green, blue the
// same number would be cyan.
constexpr std::int64_t Giallo = 0x0000FFFF;

using Testi = std::map<QString, QString>;

// Fills controls found by object name, trying a line box, a multi-line box and a check box in
// turn. The map is sorted, so they are filled in name order, not in the order a test writes them.
// An unknown name fails the test but the remaining texts are still typed.
void scrivi(QWidget* finestra, const Testi& testi)
{
    for (const auto& [nome, testo] : testi) {
        if (auto* b = finestra->findChild<QLineEdit*>(nome)) {
            // setText does not emit editingFinished, which comes from a user leaving the box. It
            // is emitted by hand so that whatever listens to it runs before the next control is
            // filled.
            b->setText(testo);
            emit b->editingFinished();
        } else if (auto* a = finestra->findChild<QPlainTextEdit*>(nome)) {
            a->setPlainText(testo);
        } else if (auto* s = finestra->findChild<QCheckBox*>(nome)) {
            // "-1" ticks the box; any other text, such as the "0" used further down, clears it.
            s->setChecked(testo == QLatin1String("-1"));
        } else {
            ADD_FAILURE() << "nessun controllo " << nome.toStdString();
        }
    }
}

// The click runs its handlers before it returns, so a record window opened by it has come and gone
// by then. Whatever must happen inside that window has to be arranged before the press. A missing
// button ends this helper only, not the test that called it.
void premi(QWidget* finestra, const char* nome)
{
    auto* b = finestra->findChild<QPushButton*>(QString::fromLatin1(nome));
    ASSERT_NE(b, nullptr) << nome;
    b->click();
}

class EditoriTest : public test::SchemaTest {
protected:
    // A failed ASSERT leaves a test at once with its list still open, so the lists are closed
    // here. Pending deletions normally wait for an event loop, hence the explicit delivery, and
    // both steps come before the base class takes down its part.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmMain*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::SchemaTest::TearDown();
    }

    // Builds what a starter passes: the connection string, then a second field that is empty for
    // programs without an owner. The folder matters just to the test that starts Destinazioni from
    // it.
    frame::RigaAvvio riga(const QString& secondo = QString(), const QString& cartella = QString())
    {
        frame::RigaAvvio r;
        r.strConn = database().connectionString();
        r.campi = {r.strConn, secondo};
        r.cartellaPropria = cartella;
        return r;
    }

    // Returns the first visible list window, or null. With two lists open the choice would be
    // arbitrary, which is why the tests close one and deliver its deletion before they open the
    // next.
    static frmMain* elenco()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmMain*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // result may be null, so callers check it before use.
    frmMain* apri(const Descrizione& d, const QString& cartella = QString())
    {
        EXPECT_TRUE(avviaEditor(d, riga(QString(), cartella)));
        return elenco();
    }

    static ui::Grid* griglia(frmMain* f) { return f->findChild<ui::Grid*>(QStringLiteral("FG")); }

    // Opens the record window with `comando` and saves it with the texts typed.
    static void salvaDa(frmMain* f, const char* comando, const Testi& testi, const char* bottone = "cmdSalva")
    {
        // Set up before the press below, since the press does not return while the record window
        // is open. A window still visible after the button, as when the save is refused, is closed
        // here so that the press can end.
        test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
            scrivi(w, testi);
            premi(w, bottone);
            if (w->isVisible())
                premi(w, "cmdChiudi");
        });
        premi(f, comando);
    }
};

// One program's part in the insert test: the texts typed into a new record, then one column to
// read back and the text it must hold.
struct Programma {
    const char* nome;
    const Descrizione& (*descrizione)();
    Testi nuovo;
    const char* colonnaControllata;
    const char* valoreAtteso;
};

// The values are picked for what could be lost on the way. "x" in the number box ListinoVendita
// gives way to the default 1, "00100" keeps its leading zeros, " 0123 " its blanks and the
// two-line note its line break. The names carry an apostrophe, a percent sign and an underscore.
const std::vector<Programma>& programmi()
{
    static const std::vector<Programma> p = {
        {"Committenti", descrizioneCommittenti,
            {{"txtRagioneSociale", "Dell'Orto Srl"}, {"txtPwd", " segreta "}, {"txtListinoVendita", "x"}}, "ListinoVendita", "1"},
        {"PuntiRiparazione", descrizionePuntiRiparazione, {{"txtRagioneSociale", "Centro Sud"}, {"txtCap", "00100"}}, "Cap",
            "00100"},
        {"Fornitori", descrizioneFornitori, {{"txtRagioneSociale", "Ricambi 100%"}, {"txtPIVA", " 0123 "}}, "PIVA", " 0123 "},
        {"Vettori", descrizioneVettori, {{"txtRagioneSociale", "Corriere_Rapido"}, {"txtAnnotazioni", "due\nrighe"}},
            "Annotazioni", "due\nrighe"},
        {"FamiglieDispositivi", descrizioneFamiglieDispositivi,
            {{"txtNomeCategoria", "Tablet"}, {"txtUtentiAutorizzati", "anna;luca"}}, "UtentiAut", "anna;luca"},
    };
    return p;
}

// Takes each program through the same life of a record: insert, cancelled insert, change, refused
// delete, confirmed delete. The row counts build on one another, so the steps cannot be reordered.
TEST_P(EditoriTest, EachProgramInsertsModifiesAndDeletes)
{
    for (const Programma& p : programmi()) {
        SCOPED_TRACE(p.nome);
        const Descrizione& d = p.descrizione();
        // Emptying the table makes the counts exact: the grid's heading row plus Zeta gives 2.
        database().exec(QStringLiteral("Delete From ") + d.tabella);
        database().exec(QStringLiteral("Insert Into ") + d.tabella + u'(' + d.colonnaNome + QStringLiteral(") Values ('Zeta')"));
        ui::DialogScript risposte;
        frmMain* f = apri(d);
        ASSERT_NE(f, nullptr);
        ui::Grid* fg = griglia(f);
        ASSERT_EQ(fg->rows(), 2);

        // Insert: the new row first, yellow, bold and selected; the other row unchanged.
        salvaDa(f, "cmdInserisci", p.nuovo);
        ASSERT_EQ(fg->rows(), 3);
        // Grid column 1 holds the new row's key, which the queries below use to find the same row
        // in the table.
        const long long id = fg->textMatrix(1, 1).toLongLong();
        EXPECT_GT(id, 0);
        EXPECT_EQ(fg->cellBackColor(1, 1), Giallo);
        // The last column is checked to show that the bold reaches the end of the row.
        EXPECT_TRUE(fg->cellFontBold(1, fg->cols() - 1));
        EXPECT_NE(fg->cellBackColor(2, 1), Giallo);
        EXPECT_EQ(fg->row(), 1);
        const auto righe = database().rows(QStringLiteral("Select * From ") + d.tabella + QStringLiteral(" Where ID = ?"), {id});
        ASSERT_EQ(righe.size(), 1u);
        // A column name cannot be a bound parameter, so it is joined into the text; the key is
        // bound.
        const auto scritto = database().rows(QStringLiteral("Select ") + QString::fromLatin1(p.colonnaControllata)
                + QStringLiteral(" From ") + d.tabella + QStringLiteral(" Where ID = ?"),
            {id});
        EXPECT_EQ(scritto[0][0].toString(), QString::fromUtf8(p.valoreAtteso));

        // A record window closed without saving adds nothing.
        test::QuandoSiApre<FinestraRecord>([](FinestraRecord* w) { premi(w, "cmdChiudi"); });
        premi(f, "cmdInserisci");
        EXPECT_EQ(fg->rows(), 3);

        // Modify: the row is read again in its place.
        fg->select(2, 1);
        // Counts on the first field of each description being the one stored in its name column,
        // where 'Zeta bis' is looked for below.
        salvaDa(f, "cmdModifica", {{d.campi.front().controllo, QStringLiteral("Zeta bis")}});
        EXPECT_EQ(fg->rows(), 3);
        EXPECT_EQ(fg->cellBackColor(2, 1), Giallo);
        EXPECT_EQ(database()
                      .rows(QStringLiteral("Select Count(*) From ") + d.tabella + u' ' + QStringLiteral("Where ") + d.colonnaNome
                          + QStringLiteral(" = 'Zeta bis'"))[0][0]
                      .toInt(),
            1);

        // Delete answered No keeps the row; Yes removes it from the table and the grid.
        fg->select(1, 1);
        // Answers are queued before the press, because the question is asked and answered while
        // the press is running.
        risposte.answer(ui::MsgBoxResult::No);
        premi(f, "cmdElimina");
        EXPECT_EQ(fg->rows(), 3);
        EXPECT_EQ(risposte.last().prompt, d.domandaElimina);
        risposte.answer(ui::MsgBoxResult::Yes);
        premi(f, "cmdElimina");
        // The heading and 'Zeta bis' remain.
        EXPECT_EQ(fg->rows(), 2);
        EXPECT_TRUE(
            database().rows(QStringLiteral("Select ID From ") + d.tabella + QStringLiteral(" Where ID = ?"), {id}).empty());
        // The window must be gone before the next round, or elenco() could return this program's
        // list again.
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A row in use is refused at once, with the program's own message in place of the usual question,
// and stays in both the grid and the table.
TEST_P(EditoriTest, GuardedDeletesAreRefusedWithTheirMessage)
{
    // Leaves 'Usato', inserted below, as the sole family, so that it is grid row 1 and the grid
    // has 2 rows.
    database().exec(QStringLiteral("Delete From TTipiApparecchi"));
    database().exec(QStringLiteral("Insert Into TCommittenti (Committente) Values ('Usato')"));
    database().exec(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Usato')"));
    const long long comm = database().rows(QStringLiteral("Select ID From TCommittenti"))[0][0].toInt();
    const long long centro = database().rows(QStringLiteral("Select ID From TCentriAss"))[0][0].toInt();
    // One transport document names both the customer and the service centre, so it blocks the
    // delete in two programs.
    database().exec(QStringLiteral("Insert Into TDocTrasporto (ID_Committente, ID_CentroAss) Values (?, ?)"), {comm, centro});
    database().exec(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (7, 'Usato')"));
    // The card refers to the family by its Codice, 7, so the guard has to be given that code and
    // not the row's ID.
    database().exec(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Cod_TipoApparecchio) Values (1, 7)"));
    struct Caso {
        const Descrizione& (*descrizione)();
        const char* messaggio;
    };
    const Caso casi[] = {
        {descrizioneCommittenti, "L'anagrafica risulta già utilizzata in un documento di traspoto"},
        {descrizionePuntiRiparazione, "L'anagrafica risulta già utilizzata in un documento di traspoto"},
        {descrizioneFamiglieDispositivi, "La categoria risulta già utilizzata per caricare una scheda. Impossibile eliminarla."},
    };
    for (const Caso& c : casi) {
        ui::DialogScript risposte;
        frmMain* f = apri(c.descrizione());
        ASSERT_NE(f, nullptr);
        griglia(f)->select(1, 1);
        premi(f, "cmdElimina");
        // Exactly one message: the refusal comes without the confirmation question before it, and
        // no answer was queued for one.
        ASSERT_EQ(risposte.requests().size(), 1u);
        EXPECT_EQ(risposte.last().prompt, QString::fromUtf8(c.messaggio));
        EXPECT_EQ(risposte.last().title, QStringLiteral("Attenzione"));
        EXPECT_EQ(griglia(f)->rows(), 2);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TCommittenti"))[0][0].toInt(), 1);
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TTipiApparecchi"))[0][0].toInt(), 1);
}

// The uniqueness rule seen from the screen: the message names the row that holds the value, and
// the record window stays open with what was typed.
TEST_P(EditoriTest, ADuplicateIsRefusedAndTheRecordWindowStaysOpen)
{
    database().exec(QStringLiteral("Insert Into TCommittenti (Committente, Utente) Values ('Rossi', 'mario')"));
    database().exec(QStringLiteral("Insert Into TFornitori (RagioneSociale, PIVA) Values ('Bianchi', '0123')"));
    struct Caso {
        const Descrizione& (*descrizione)();
        Testi testi;
        const char* messaggio;
    };
    // "  mario " must clash with the stored mario, so the user name is compared without its
    // surrounding blanks. The VAT number is typed exactly as stored, since that field keeps its
    // blanks.
    const Caso casi[] = {
        {descrizioneCommittenti, {{"txtRagioneSociale", "Nuovo"}, {"txtUtente", "  mario "}},
            "Il nome utente scelto è già stato assegnato a Rossi"},
        {descrizioneFornitori, {{"txtRagioneSociale", "Nuovo"}, {"txtPIVA", "0123"}},
            "La Partita IVA è già stata assegnata all'anagrafica Bianchi"},
    };
    for (const Caso& c : casi) {
        ui::DialogScript risposte;
        frmMain* f = apri(c.descrizione());
        ASSERT_NE(f, nullptr);
        // Noted inside the handler, because the window has to be closed before the press on the
        // list returns and could not be asked afterwards.
        bool apertaDopo = false;
        test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
            scrivi(w, c.testi);
            premi(w, "cmdSalva");
            apertaDopo = w->isVisible();
            premi(w, "cmdChiudi");
        });
        premi(f, "cmdInserisci");
        EXPECT_TRUE(apertaDopo);
        // Checked first because last() below needs at least one message to have been shown.
        ASSERT_FALSE(risposte.requests().empty());
        EXPECT_EQ(risposte.last().prompt, QString::fromUtf8(c.messaggio));
        EXPECT_EQ(griglia(f)->rows(), 2);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The seeded row alone in each table: nothing of the refused record was kept.
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TCommittenti"))[0][0].toInt(), 1);
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TFornitori"))[0][0].toInt(), 1);
}

// Covers the supplier list's filter, its reset button and the rule Descrizione calls
// soloUltimaEvidenziata.
TEST_P(EditoriTest, FiltersResetAndHighlightsFollowEachProgramsRule)
{
    for (const char* n : {"Alfa", "Beta", "Gamma"})
        database().exec(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values (?)"), {QString::fromLatin1(n)});
    frmMain* f = apri(descrizioneFornitori());
    ASSERT_NE(f, nullptr);
    ui::Grid* fg = griglia(f);
    // In the list window this name belongs to the filter box. "mm" occurs in Gamma alone, so the
    // heading and one row are left.
    scrivi(f, {{"txtRagioneSociale", "mm"}});
    premi(f, "cmdCerca");
    ASSERT_EQ(fg->rows(), 2);
    EXPECT_EQ(fg->textMatrix(1, 2), QStringLiteral("Gamma"));
    // Reset alone keeps the rows; the next search lists every supplier.
    premi(f, "cmdResetFiltri");
    EXPECT_EQ(fg->rows(), 2);
    premi(f, "cmdCerca");
    // The heading and the three suppliers.
    ASSERT_EQ(fg->rows(), 4);
    // Only the row refreshed last is yellow; both stay bold.
    fg->select(1, 1);
    // Nothing is typed, yet the save still has the row read again and highlighted.
    salvaDa(f, "cmdModifica", {});
    fg->select(2, 1);
    salvaDa(f, "cmdModifica", {});
    EXPECT_NE(fg->cellBackColor(1, 1), Giallo);
    EXPECT_TRUE(fg->cellFontBold(1, 1));
    EXPECT_EQ(fg->cellBackColor(2, 1), Giallo);
}

TEST_P(EditoriTest, TheRecordWindowsShowWhatEachProgramAsks)
{
    ui::DialogScript risposte;
    frmMain* f = apri(descrizioneFornitori());
    ASSERT_NE(f, nullptr);
    QString titolo;
    // The caption is copied out, since the record window is closed before the check below.
    test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
        titolo = w->windowTitle();
        premi(w, "cmdChiudi");
    });
    premi(f, "cmdInserisci");
    EXPECT_EQ(titolo, QStringLiteral("Inserimento Record"));
    // The supplier list goes first, so that the next apri() finds the customer list.
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    f = apri(descrizioneCommittenti());
    ASSERT_NE(f, nullptr);
    test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
        auto* pwd = w->findChild<QLineEdit*>(QStringLiteral("txtPwd"));
        ASSERT_NE(pwd, nullptr);
        EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
        // The limit is read through ui::maxLength, the platform's own helper, and not from the
        // line box itself.
        EXPECT_EQ(ui::maxLength(w->findChild<QLineEdit*>(QStringLiteral("txtCap"))), 5);
        // The default of a new record, the same 1 that an unreadable number falls back to in the
        // insert test.
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtListinoVendita"))->text(), QStringLiteral("1"));
        premi(w, "cmdChiudi");
    });
    premi(f, "cmdInserisci");
}

// The principals and the service centres start Destinazioni from their own folder with
// the owner of the record, saved first.
TEST_P(EditoriTest, DestinationsStartForTheSavedRecord)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString uscita = cartella.filePath(QStringLiteral("campi.txt"));
    {
        // A small shell script under the name Destinazioni is what the editor will start. It
        // writes its first argument to a .tmp file and then renames it, so the awaited file
        // appears complete. arg() puts the path in place of each %1 and leaves %s to printf.
        QFile s(cartella.filePath(QStringLiteral("Destinazioni")));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n").arg(uscita).toUtf8());
        // Closed before it is run: Linux refuses to execute a file that is still open for writing.
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Caso {
        const Descrizione& (*descrizione)();
        const char* tabella;
        const char* chiave;
    };
    for (const Caso& c : {Caso{descrizioneCommittenti, "TCommittenti", "ID_Committente="},
             Caso{descrizionePuntiRiparazione, "TCentriAss", "ID_CentroAssistenza="}}) {
        // The first round's file would end the wait below at once and show the wrong owner's key.
        QFile::remove(uscita);
        ui::DialogScript risposte;
        frmMain* f = apri(c.descrizione(), cartella.path());
        ASSERT_NE(f, nullptr);
        // The owner key needs an ID, so pressing the destinations button on a new record has to
        // save it first. The window then holds an existing record, and the second save must change
        // that row.
        test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
            scrivi(w, {{"txtRagioneSociale", "Nuovo"}});
            premi(w, "cmdGestioneDestinazioni");
            // A later save updates the same row.
            scrivi(w, {{"txtRagioneSociale", "Nuovo bis"}});
            premi(w, "cmdSalva");
        });
        premi(f, "cmdInserisci");
        EXPECT_TRUE(risposte.requests().empty());
        const auto righe
            = database().rows(QStringLiteral("Select ID, ") + QString::fromLatin1(c.descrizione().colonnaNome.toLatin1())
                + QStringLiteral(" From ") + QString::fromLatin1(c.tabella));
        // Two rows here would mean that the later save had inserted the record again.
        ASSERT_EQ(righe.size(), 1u);
        EXPECT_EQ(righe[0][1].toString(), QStringLiteral("Nuovo bis"));
        // The started program runs on its own, so its file may appear some time after the press
        // has returned.
        ASSERT_TRUE(test::AttendiFile(uscita));
        QFile out(uscita);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // The second field joins the owner key and the saved row's ID: for ID 1 the customer
        // program passes ID_Committente=1.
        EXPECT_EQ(QString::fromUtf8(out.readAll()),
            test::campiAvvio(
                {database().connectionString(), QString::fromLatin1(c.chiave) + QString::number(righe[0][0].toInt())}));
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(Proprietario, OnlyAKeyAndDigitsNameAnOwner)
{
    struct Caso {
        const char* campo;
        long long committente, centro;
    };
    // The key decides which of the two numbers is set, and the other stays 0. Leading zeros are
    // accepted, so 0012 reads as 12.
    const Caso buoni[] = {{"ID_Committente=5", 5, 0}, {"ID_CentroAssistenza=3", 0, 3}, {"ID_Committente=0012", 12, 0}};
    for (const Caso& c : buoni) {
        const auto p = leggiProprietario(QString::fromLatin1(c.campo));
        ASSERT_TRUE(p) << c.campo;
        EXPECT_EQ(p->idCommittente, c.committente);
        EXPECT_EQ(p->idCentroAssistenza, c.centro);
    }
    // Refused in turn: text after the digits, a key in lower case, no equals sign, no digits, a
    // blank, a sign, a number too large for 64 bits, an empty field and a condition added after
    // the digits.
    for (const char* cattivo : {"ID_Committente=5x", "id_committente=5", "ID_Committente5", "ID_Committente=",
             "ID_Committente= 5", "ID_Committente=-5", "ID_Committente=99999999999999999999", "", "ID_CentroAssistenza=3 or 1=1"})
        EXPECT_FALSE(leggiProprietario(QString::fromLatin1(cattivo))) << cattivo;
}

// An owner is a kind and a number together. Choosing a new default must clear the earlier one of
// the same owner and leave the other owner's alone.
TEST_P(EditoriTest, DestinationsBelongToTheirOwnerAndOneIsTheDefault)
{
    database().exec(QStringLiteral("Insert Into TCommittenti (Committente) Values ('Rossi')"));
    const long long rossi = database().rows(QStringLiteral("Select ID From TCommittenti"))[0][0].toInt();
    // The same number for a service centre's destination: another owner.
    database().exec(QStringLiteral("Insert Into TDestinazioni (Nome, ID_Committente, ID_CentroAssistenza, Predefinita) "
                                   "Values ('Sede A', ?, 0, True), ('Del centro', 0, ?, True)"),
        {rossi, rossi});
    // Started through its own function and not through apri(), since this program needs the owner
    // in the second field.
    ASSERT_TRUE(avviaDestinazioni(riga(QStringLiteral("ID_Committente=") + QString::number(rossi))));
    frmMain* f = elenco();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("txtAnagrafica"))->text(), QStringLiteral("Rossi"));
    ui::Grid* fg = griglia(f);
    // Of the two stored destinations just the customer's is listed, under the heading.
    ASSERT_EQ(fg->rows(), 2);
    // The name is in grid column 3 here, where the supplier list has it in column 2.
    EXPECT_EQ(fg->textMatrix(1, 3), QStringLiteral("Sede A"));

    salvaDa(f, "cmdInserisci", {{"txtRagioneSociale", "Sede B"}, {"chkPredefinita", "-1"}});
    // Ordering by name fixes the positions checked below: Del centro, Sede A, Sede B.
    const auto righe
        = database().rows(QStringLiteral("Select Nome, ID_Committente, ID_CentroAssistenza, Predefinita From TDestinazioni "
                                         "Order By Nome"));
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0][0].toString(), QStringLiteral("Del centro"));
    EXPECT_TRUE(righe[0][3].toBool()); // another owner keeps its default
    EXPECT_EQ(righe[1][0].toString(), QStringLiteral("Sede A"));
    // Sede A gave up its default when Sede B was saved with the box ticked.
    EXPECT_FALSE(righe[1][3].toBool());
    EXPECT_EQ(righe[2][1].toInt(), rossi);
    // The new row belongs to the customer alone, so its service centre number is 0.
    EXPECT_EQ(righe[2][2].toInt(), 0);
    EXPECT_TRUE(righe[2][3].toBool());

    // Clearing the box clears the stored flag; the owner stays.
    fg->select(1, 1);
    // The row just inserted is at the top of the list, which makes it the one selected for the
    // change.
    ASSERT_EQ(fg->textMatrix(1, 3), QStringLiteral("Sede B"));
    salvaDa(f, "cmdModifica", {{"chkPredefinita", "0"}});
    const auto dopo
        = database().rows(QStringLiteral("Select Predefinita, ID_Committente From TDestinazioni Where Nome = 'Sede B'"));
    EXPECT_FALSE(dopo[0][0].toBool());
    EXPECT_EQ(dopo[0][1].toInt(), rossi);
}

// Runs the whole suite once for each database engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Motori, EditoriTest, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// Started with a malformed command line, every program ends at once without a window and
// without opening the database it names, a real file.
TEST(ProgrammiEditori, AMalformedLineEndsTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Holds the database file named on the command lines and can tell afterwards whether it was
    // left as it was.
    const test::DatabaseSorvegliato db(dir.filePath(QStringLiteral("FixoraDB.db")));
    const QString strConn = db.connessione();
    struct Caso {
        const char* programma;
        QStringList argomenti;
    };
    // The first five cases lack the second field, or both. The Destinazioni cases do have two
    // fields, but the owner is empty, followed by a letter, without digits or in lower case. The
    // third of them is put together by hand with the separator character 0x00C7.
    const Caso casi[] = {
        {"Committenti", {strConn}},
        {"PuntiRiparazione", {}},
        {"Fornitori", {strConn}},
        {"Vettori", {strConn}},
        {"FamiglieDispositivi", {strConn}},
        {"Destinazioni", {test::campiAvvio({strConn, {}})}},
        {"Destinazioni", {test::campiAvvio({strConn, QStringLiteral("ID_Committente=5x")})}},
        {"Destinazioni", {strConn + QString(QChar(0x00C7)) + QStringLiteral("ID_CentroAssistenza=")}},
        {"Destinazioni", {test::campiAvvio({strConn, QStringLiteral("id_committente=5")})}},
    };
    for (const Caso& c : casi) {
        QProcess p;
        // Starts the built programs themselves as separate processes, so they must be present
        // under the SP folder.
        p.start(test::distDir() + QStringLiteral("/SP/") + QString::fromLatin1(c.programma), c.argomenti);
        // Fails if the program cannot be started or is still running after 60 seconds, as it would
        // be with a window waiting for the user.
        ASSERT_TRUE(p.waitForFinished(60000)) << c.programma;
        // Tells a crash from an orderly end; the exit code must then be 0 as well, so a malformed
        // line is not reported as an error.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.programma;
        EXPECT_EQ(p.exitCode(), 0) << c.programma;
        EXPECT_TRUE(db.intatto()) << c.programma << " " << c.argomenti.join(' ').toStdString();
    }
}

} // namespace
