// User identification, the company records and values that MySQL's own escapes would
// change, against the private MariaDB server.
#include "accounting/MariaFixture.h"
#include "accounting/frmInputBox.h"
#include "platform/db/DbError.h"
#include "platform/types/Error.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace fx::test {
namespace {

// Adds two users to the fresh database: one with the awkward name and the code C0D1CE, whose
// generated ID is kept in rossi, and Bianchi with the code ALTRO, whose ID a test must look up.
class Utenti : public MariaTest {
protected:
    void SetUp() override
    {
        MariaTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the inserts below would go through a connection that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name is bound as a parameter, so the server stores its apostrophe and backslashes as
        // they are. Its last two characters are a backslash and an n, not a line break.
        rossi = std::int32_t(insert(QStringLiteral("Insert Into TUserAuth (UserName, CodiceSeriale) Values (?, ?)"),
            {kTricky, QStringLiteral("C0D1CE")}));
        insert(QStringLiteral("Insert Into TUserAuth (UserName, CodiceSeriale) Values ('Bianchi', 'ALTRO')"));
    }
    // An apostrophe and a backslash: the backslash is an escape in MySQL's literals.
    const QString kTricky = QStringLiteral("D'Amico \\' C:\\dati\\n");
    std::int32_t rossi = 0;
};

// The code dialog needs no database to be drawn: the caption over a box for a short code.
TEST(CodiceUtente, TheDialogFitsItsCodeAndKeepsItsButtonsAtTheFoot)
{
    contabili::frmInputBox w;
    w.lblDescrizioneInput->setText(QStringLiteral("Codice Identificativo"));
    const QStringList p = problemiImpaginazione(&w, QStringLiteral("QZ_Contabili_frmInputBox"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    w.show();
    // Lets the pending show and layout events run, so the positions and width read below are the
    // final ones.
    QCoreApplication::processEvents();
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    // Top to bottom the order must be caption, box, button; y() is measured from each widget's
    // parent.
    EXPECT_GT(ok->y(), w.txtInputString->y());
    EXPECT_GT(w.txtInputString->y(), w.lblDescrizioneInput->y());
    EXPECT_LT(w.txtInputString->width(), 400);
}

TEST_F(Utenti, ANameWithApostropheAndBackslashRoundTripsUnchanged)
{
    EXPECT_EQ(bu->GetUserID_ByUserName(kTricky, cs()), rossi);
    EXPECT_EQ(bu->GetUserName_ByID(rossi, cs()), kTricky);
    // The start of the stored name is not enough: the lookup compares the whole name and answers
    // -1 when no user has it.
    EXPECT_EQ(bu->GetUserID_ByUserName(QStringLiteral("D'Amico"), cs()), -1);
    // Pasted between quotes in a statement, this text would make the condition true for every row;
    // -1 shows that it is compared as a plain name.
    EXPECT_EQ(bu->GetUserID_ByUserName(QStringLiteral("' or '1'='1"), cs()), -1);
    // An unknown ID gives an empty string, not an exception. QString equality does not tell a null
    // string from an empty one.
    EXPECT_EQ(bu->GetUserName_ByID(99999, cs()), QString());
    db().execute(QStringLiteral("Insert Into TCategorieArticoli Values ('0001', ?)"), {kTricky});
    EXPECT_EQ(bu->StringaPosizioneCategoria2(QStringLiteral("0001"), cs()), kTricky);
}

// No server at the socket: the library's first call says first, in Italian, that the server
// cannot be reached and what to do, the client library's text after it.
TEST(ServerContabile, NoServerAtTheSocketSaysWhatHappenedAndWhatToDo)
{
    // A new, empty directory guarantees that the socket path below names nothing, whatever servers
    // run on the machine.
    QTemporaryDir vuota;
    ASSERT_TRUE(vuota.isValid());
    const auto bu = makeBusinessUtils();
    try {
        bu->GetUserID_ByUserName(QStringLiteral("Rossi"),
            QStringLiteral("Provider=MariaDB;Socket=%1;Database=contabilita;User ID=root")
                .arg(vuota.filePath(QStringLiteral("mysqld.sock"))));
        ADD_FAILURE() << "a call with no server answered";
    } catch (const std::exception& e) {
        const QString testo = errorDescription(e);
        EXPECT_TRUE(testo.startsWith(QStringLiteral("Il server del database non è raggiungibile"))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("poi ripetere il comando"))) << testo.toStdString();
        // The opening parenthesis is part of the match: the technical detail has to follow the
        // advice in brackets, not replace it.
        EXPECT_TRUE(testo.contains(QStringLiteral(" (Connessione al server MariaDB non riuscita: "))) << testo.toStdString();
    }
}

// The server ends the library's session: the call that meets it fails, and its box asks to
// repeat the command instead of restarting the program; the library connects again at its next
// call, which answers.
TEST_F(Utenti, ASessionTheServerEndedFailsOnceAndTheRepeatedCallWorks)
{
    // This call makes the library open its session and leave it open; otherwise the list below
    // would be empty and the test would stop there.
    ASSERT_EQ(bu->GetUserID_ByUserName(kTricky, cs()), rossi);
    QStringList elenco;
    // Database() limits the list to sessions on this test's database, and Connection_ID() leaves
    // out the fixture's own, which must survive to send the KILL commands and to poll afterwards.
    for (auto rs = db().openRecordset(
             QStringLiteral("Select ID From information_schema.PROCESSLIST Where DB = Database() And ID <> Connection_ID()"));
         !rs->eof(); rs->moveNext()) {
        elenco << rs->value(0).toString();
    }
    ASSERT_FALSE(elenco.empty());
    for (const QString& id : elenco) db().execute(QStringLiteral("KILL CONNECTION ") + id);
    // Each gone from the server: its end has reached its client's socket.
    const QString rimaste
        = QStringLiteral("Select Count(*) From information_schema.PROCESSLIST Where ID In (%1)").arg(elenco.join(u','));
    // KILL returns before the session has really ended, so the count is polled for up to 30
    // seconds. Calling the library earlier could still find a working session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return one(rimaste).toInt() == 0; }, 30000));
    try {
        bu->GetUserID_ByUserName(kTricky, cs());
        ADD_FAILURE() << "the call met no ended session";
    } catch (const std::exception& e) {
        const QString testo = errorDescription(e);
        EXPECT_TRUE(testo.startsWith(QStringLiteral("La connessione al server del database si è interrotta")))
            << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("Ripetere il comando"))) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
    }
    // The same object is used again, with no new initialisation: the failed call must have left it
    // able to reconnect.
    EXPECT_EQ(bu->GetUserID_ByUserName(kTricky, cs()), rossi);
}

TEST_F(Utenti, TheCodeDialogAnswersTheUsersId)
{
    struct Case {
        const char* what;
        std::function<void(contabili::frmInputBox*)> act;
        // 0 stands for the ID in rossi, known only at run time; -1 is the literal answer expected
        // when no user is identified.
        std::int32_t expected;
    };
    const std::vector<Case> cases{
        {"code of a user",
            [](contabili::frmInputBox* w) {
                w->txtInputString->setText(QStringLiteral("C0D1CE"));
                w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            },
            0},
        {"Enter in the box",
            [](contabili::frmInputBox* w) {
                // Real key events, unlike setText, also prove that the box accepts typing and that
                // Return confirms like the OK button.
                QTest::keyClicks(w->txtInputString, QStringLiteral("C0D1CE"));
                QTest::keyClick(w->txtInputString, Qt::Key_Return);
            },
            0},
        {"unknown code",
            [](contabili::frmInputBox* w) {
                // A code that matches nobody still ends the dialog with -1, unlike an empty one,
                // which keeps it open.
                w->txtInputString->setText(QStringLiteral("' or ''='"));
                w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            },
            -1},
        {"Chiudi", [](contabili::frmInputBox* w) { w->findChild<QPushButton*>(QStringLiteral("cmdChiudi"))->click(); }, -1},
        {"closed", [](contabili::frmInputBox* w) { w->close(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString title, caption;
        // The action is registered before the call because GetUserID_BySerialCode does not return
        // until the dialog has closed. Title and caption are copied out first, since the action
        // closes the window.
        QuandoSiApre<contabili::frmInputBox>([&](contabili::frmInputBox* w) {
            title = w->windowTitle();
            caption = w->lblDescrizioneInput->text();
            EXPECT_EQ(w->txtInputString->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(w->txtInputString->text().isEmpty());
            c.act(w);
        });
        // For the first case expected is 0, so the answer is compared with rossi; for Chiudi it is
        // -1 and is compared as it stands.
        EXPECT_EQ(bu->GetUserID_BySerialCode(cs()), c.expected == 0 ? rossi : c.expected);
        EXPECT_EQ(title, QStringLiteral("Riconoscimento Utente"));
        EXPECT_EQ(caption, QStringLiteral("Codice Identificativo"));
    }
}

TEST_F(Utenti, AnEmptyCodeKeepsTheDialogOpen)
{
    bool stillOpen = false;
    QuandoSiApre<contabili::frmInputBox>([&](contabili::frmInputBox* w) {
        // The box is still empty at this click, so the dialog must refuse it. The second click,
        // with a valid code, is what lets the waiting call return.
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        stillOpen = w->isVisible();
        w->txtInputString->setText(QStringLiteral("ALTRO"));
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    const std::int32_t id = bu->GetUserID_BySerialCode(cs());
    EXPECT_TRUE(stillOpen);
    // The fixture keeps only the first user's ID, so Bianchi's is read back by name.
    EXPECT_EQ(id, one(QStringLiteral("Select ID From TUserAuth Where UserName = 'Bianchi'")).toInt());
}

// A failed lookup closes the dialog and reaches the caller as any member's error does, and the
// next call, on a database that answers, works.
TEST_F(Utenti, AFailedLookupReachesTheCallerAndTheNextCallWorks)
{
    // server() has removed any database entry, so the one appended here is the only one, and it
    // names a database the fixture does not create.
    const QString assente = server() + QStringLiteral(";Database=fx_conta_assente");
    bool closed = false;
    QuandoSiApre<contabili::frmInputBox>([&](contabili::frmInputBox* w) {
        w->txtInputString->setText(QStringLiteral("C0D1CE"));
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        // Read straight after the click: the dialog must already be hidden when the failed lookup
        // returns control to the handler.
        closed = !w->isVisible();
    });
    EXPECT_THROW(bu->GetUserID_BySerialCode(assente), db::DbError);
    EXPECT_TRUE(closed);
    QuandoSiApre<contabili::frmInputBox>([&](contabili::frmInputBox* w) {
        w->txtInputString->setText(QStringLiteral("C0D1CE"));
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    // Uses the same object as the failed call, so any state left behind by the error would show
    // here.
    EXPECT_EQ(bu->GetUserID_BySerialCode(cs()), rossi);
}

TEST_F(Utenti, TheCompanyRecordsOpenOnlyOnAClosedConnection)
{
    db().execute(QStringLiteral("Insert Into TDitta (RagioneSociale) Values ('Fixora srl')"));
    db().execute(QStringLiteral("Insert Into TPuntatori (MerciVendite) Values (7)"));
    // AperturaDataBase takes no connection string, so it has to be given here first.
    bu->InitializeLibrary(cs());
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Recordset> ditta, puntatori;
    // Starts from three null pointers and fills them all: an open connection and the two
    // recordsets, each on its inserted row.
    bu->AperturaDataBase(conn, ditta, puntatori);
    ASSERT_TRUE(conn && conn->isOpen());
    ASSERT_TRUE(ditta && puntatori);
    EXPECT_EQ(ditta->value(QStringLiteral("RagioneSociale")).toString(), QStringLiteral("Fixora srl"));
    EXPECT_EQ(puntatori->value(QStringLiteral("MerciVendite")).toInt(), 7);

    std::unique_ptr<db::Recordset> d2, p2;
    // The connection passed in is already open, so the call leaves both new recordsets null and
    // does not throw.
    bu->AperturaDataBase(conn, d2, p2);
    EXPECT_FALSE(d2);
    EXPECT_FALSE(p2);

    bu->ChiusuraDataBase(conn, ditta, puntatori);
    // Closing keeps the connection object, which can still be asked for its state, while the
    // recordset pointer is reset to null.
    EXPECT_FALSE(conn->isOpen());
    EXPECT_FALSE(ditta);
    // A second initialisation while the object's connection is open fails, the string kept.
    EXPECT_THROW(bu->InitializeLibrary(cs()), ComError);
}

TEST_F(Utenti, TheEngineKeepsTypesAndBindsEveryKindOfValue)
{
    db().execute(QStringLiteral("Create Table Tipi (ID INT AUTO_INCREMENT PRIMARY KEY, T VARCHAR(20), M DECIMAL(19,4), "
                                "D DATETIME, F DOUBLE, B BLOB, N INT)"));
    // A leap day one second short of the last before midnight exposes a lost time part or a
    // shifted day. Whole seconds are used because a plain DATETIME column stores no fraction.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    // The blob is given its length, 3, because its first byte is zero and would otherwise end it
    // at once. 0.125 has an exact binary form, and the null covers a value with no type of its
    // own.
    const long long id = db().insertGetId(QStringLiteral("Insert Into Tipi (T, M, D, F, B, N) Values (?, ?, ?, ?, ?, ?)"),
        {kTricky, Currency::fromRaw(-12345678), when, 0.125, QByteArray("\0\x01\xff", 3), Value::null()});
    EXPECT_GT(id, 0);
    // The same row is read twice, once with a bound ID and once with no parameters, and both ways
    // must return equal values and types. The unfiltered query is enough because the table holds
    // one row.
    for (const bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "prepared" : "text");
        auto rs = bound
            ? db().openRecordset(QStringLiteral("Select T, M, D, F, B, N From Tipi Where ID = ?"), db::CursorType::Static, {id})
            : db().openRecordset(QStringLiteral("Select T, M, D, F, B, N From Tipi"), db::CursorType::Static);
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->value(0).toString(), kTricky);
        EXPECT_EQ(rs->value(1).toCurrency(), Currency::fromRaw(-12345678));
        EXPECT_EQ(rs->value(2).toDateTime(), when);
        EXPECT_DOUBLE_EQ(rs->value(3).toDouble(), 0.125);
        EXPECT_EQ(rs->value(4).toBlob(), QByteArray("\0\x01\xff", 3));
        EXPECT_TRUE(rs->value(5).isNull());
        // The column's declared type, DECIMAL(19,4), must be reported as money and not as a
        // general number.
        EXPECT_EQ(rs->fieldInfo(1).kind, db::ColumnKind::Money);
    }
    EXPECT_EQ(db().engine(), db::Engine::MariaDB);
    // The table was created as Tipi; finding it as tipi shows that the catalog lookup ignores
    // case.
    EXPECT_TRUE(db().catalog().tableExists(QStringLiteral("tipi")));
    EXPECT_EQ(db().catalog().columnSize(QStringLiteral("Tipi"), QStringLiteral("T")), 20);
    // A transaction rolled back leaves nothing.
    db().beginTrans();
    db().execute(QStringLiteral("Delete From Tipi"));
    db().rollbackTrans();
    // The delete removed the only row inside the transaction, so a count of 1 proves that the
    // rollback restored it.
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Tipi")).toInt(), 1);
    EXPECT_THROW(db().execute(QStringLiteral("Select * From Nessuna")), db::DbError);
}

} // namespace
} // namespace fx::test
