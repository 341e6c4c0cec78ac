/*
 * Checks the notice dialog through its widgets, as a user would work with it, and then reads the
 * queue table to see what was written. The window is opened with show(), which is enough to
 * trigger its load and lets the test go on, whereas a modal run would block. The last test takes
 * the database file away during the load, to check that a window that could not read its data
 * writes nothing.
 */
#include "main/notices/sms/frmSmsSend.h"
#include "main/notices/sms/testing/DatabaseSms.h"

#include "main/frame/Contesto.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/FileVia.h"

#include <QCoreApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::sms;

namespace {

// The window keeps a reference to contesto, so that member has to outlive it. Each test holds its
// window in a local pointer, which is destroyed before the fixture.
class frmSmsSendTest : public fx::sms::test::DatabaseSms {
protected:
    std::unique_ptr<frmSmsSend> apri(const QString& strIDSchede)
    {
        // Must be set before show(), since the load opens its connection with this string.
        contesto.StrConnessioneDB = database().connectionString();
        auto f = std::make_unique<frmSmsSend>(contesto, ParametriInvioSms{strIDSchede});
        f->show();
        return f;
    }
    template <class W> W* trova(QWidget* f, const char* nome)
    {
        W* w = f->findChild<W*>(QString::fromLatin1(nome));
        // Names the missing widget in the failure, which the bare null pointer would not.
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    long long righe() { return db().scalar(QStringLiteral("Select Count(*) From TSmsOut")).toInt(); }
    frame::Contesto contesto;
};

TEST_P(frmSmsSendTest, OffersTheNumberAndSendQueues)
{
    db().execute(QStringLiteral("Update TImpostazioni Set MessaggioPredefSMS = 'La sua riparazione e` pronta'"));
    // The phone field holds a number followed by a word. The box is expected to offer just the
    // number, closed by a semicolon: "3331234567;".
    const long long s = scheda(cliente(QStringLiteral("3331234567 ufficio")));
    auto f = apri(QString::number(s));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Invio Avviso SMS"));
    EXPECT_EQ(trova<QLabel>(f.get(), "lblNumeriCellulare")->text(), QStringLiteral("Numeri di Cellulare (separati da ;)"));
    EXPECT_EQ(trova<QLabel>(f.get(), "Label1")->text(), QStringLiteral("Messaggio"));
    EXPECT_EQ(trova<QLabel>(f.get(), "Label2")->text(),
        QStringLiteral("I messaggi verranno messi nella coda di invio da dove potrà essere avviato l'invio effettivo."));
    EXPECT_EQ(trova<QPushButton>(f.get(), "cmdInvia")->text(), QStringLiteral("Invia"));
    EXPECT_EQ(trova<QPushButton>(f.get(), "cmdChiudi")->text(), QStringLiteral("Chiudi"));
    EXPECT_EQ(trova<QLineEdit>(f.get(), "txtNumeriCellulare")->text(), QStringLiteral("3331234567;"));
    EXPECT_EQ(trova<QPlainTextEdit>(f.get(), "txtMessaggio")->toPlainText(), QStringLiteral("La sua riparazione e` pronta"));

    // Adds a second number by hand, one that the load did not propose for the card.
    trova<QLineEdit>(f.get(), "txtNumeriCellulare")->setText(QStringLiteral("3331234567;3409876543;"));
    trova<QPushButton>(f.get(), "cmdInvia")->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    const auto r = database().rows(QStringLiteral("Select ID_Scheda, Destinatario, Messaggio, Inviato From TSmsOut Order By ID"));
    ASSERT_EQ(r.size(), 2u);
    // The proposed number is stored with its card s, while the typed one has no card and gets 0 in
    // the last check.
    EXPECT_EQ(r[0][0].toInt(), s);
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("3331234567"));
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("La sua riparazione e` pronta"));
    EXPECT_FALSE(r[0][3].toBool());
    EXPECT_EQ(r[1][0].toInt(), 0);
}

TEST_P(frmSmsSendTest, CloseQueuesNothing)
{
    const long long s = scheda(cliente(QStringLiteral("3331234567")));
    // The card list ends with a separator here, unlike in the test above.
    auto f = apri(QString::number(s) + QLatin1Char(';'));
    trova<QPushButton>(f.get(), "cmdChiudi")->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(righe(), 0);
}

TEST_P(frmSmsSendTest, WithoutCardsAndATextOfAtMost160Characters)
{
    db().execute(QStringLiteral("Update TImpostazioni Set MessaggioPredefSMS = 'Pronto'"));
    auto f = apri(QString());
    EXPECT_EQ(trova<QLineEdit>(f.get(), "txtNumeriCellulare")->text(), QString());
    auto* testo = trova<QPlainTextEdit>(f.get(), "txtMessaggio");
    EXPECT_EQ(testo->toPlainText(), QStringLiteral("Pronto"));
    // Setting the text from code goes through the same limit as typing: 200 characters go in and
    // 160 remain, and those 160 are what is queued.
    testo->setPlainText(QString(200, QLatin1Char('x')));
    EXPECT_EQ(testo->toPlainText().size(), frmSmsSend::LunghezzaMassima);
    trova<QLineEdit>(f.get(), "txtNumeriCellulare")->setText(QStringLiteral("3471234567"));
    trova<QPushButton>(f.get(), "cmdInvia")->click();
    EXPECT_EQ(db().scalar(QStringLiteral("Select Messaggio From TSmsOut")).toString(), QString(160, QLatin1Char('x')));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, frmSmsSendTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// On SQLite, whose file can be taken away from the folder.
class frmSmsSendSqlite : public frmSmsSendTest { };

// Opened with the database away: one box, and the window closes without queueing anything, even
// once the database is back; the next opening offers the numbers again.
TEST_P(frmSmsSendSqlite, OpenedWithTheDatabaseAwayItClosesAndQueuesNothing)
{
    const long long s = scheda(cliente(QStringLiteral("3331234567")));
    ui::DialogScript dialoghi;
    // Declared outside the block so that the same window can be tried again after the file is
    // back.
    std::unique_ptr<frmSmsSend> f;
    {
        fx::test::FileVia via(database().connectionString());
        ASSERT_TRUE(via.via());
        f = apri(QString::number(s));
        ASSERT_EQ(dialoghi.requests().size(), 1u);
        EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
        EXPECT_FALSE(f->caricato());
        EXPECT_FALSE(f->isEnabled());
    }
    // The number can still be set from code, but the window is disabled, so its button ignores the
    // click. The handler also returns by itself when the load has failed.
    trova<QLineEdit>(f.get(), "txtNumeriCellulare")->setText(QStringLiteral("3409876543;"));
    trova<QPushButton>(f.get(), "cmdInvia")->click();
    // Gives the window the chance to finish closing before its visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(righe(), 0);
    EXPECT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();

    // A new window, with the database in place, loads normally and adds no box to the one already
    // counted.
    auto g = apri(QString::number(s));
    EXPECT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(trova<QLineEdit>(g.get(), "txtNumeriCellulare")->text(), QStringLiteral("3331234567;"));
}

INSTANTIATE_TEST_SUITE_P(Motori, frmSmsSendSqlite, testing::Values(db::Engine::SQLite), fx::test::EngineParamName());

} // namespace
