/*
 * Drives the upgrade's window through its reporter, first by hand and then by real upgrades of a
 * temporary SQLite database. The window is looked up among the application's top-level widgets, as
 * a user would see it, and its texts are read by object name. The last two tests create a database
 * at the base version, disturb it with a clashing column or a held lock, and check that the
 * upgrade still reaches the current version.
 */
#include "main/frame/ReporterFinestraAggiornamento.h"
#include "main/frame/frmInformativa.h"
#include "platform/db/Connection.h"
#include "platform/db/TurnLock.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/Creazione.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/TempInstall.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace fx;

namespace {

// A window that exists but is hidden counts as not open, so nullptr covers both cases.
QWidget* finestraAperta()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmInformativa") && w->isVisible())
            return w;
    return nullptr;
}

// The object name is added to the failure message, so a missing widget can be told from the
// others.
template <typename T> T* controllo(QWidget* finestra, const char* nome)
{
    T* c = finestra->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

TEST(frmInformativa, ShowsTheProgressAndGoesAway)
{
    frame::ReporterFinestraAggiornamento r;
    // A step reported before mostra() must not bring the window up by itself.
    r.passoInCorso(QStringLiteral("prima della finestra"));
    EXPECT_EQ(finestraAperta(), nullptr);

    r.mostra(QStringLiteral("Controllo aggiornamento database"));
    QWidget* f = finestraAperta();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(controllo<QLabel>(f, "lblTitoloProcedura")->text(), QStringLiteral("Controllo aggiornamento database"));
    EXPECT_EQ(controllo<QLabel>(f, "lblOpComplete")->text(), QStringLiteral("Operazioni completate:"));

    r.passoInCorso(QStringLiteral("Aggiornamento alla versione 1.9.0 in corso"));
    EXPECT_EQ(controllo<QLabel>(f, "lblOperazioneInCorso")->text(), QStringLiteral("Aggiornamento alla versione 1.9.0 in corso"));
    // Each completed step adds a line to the log, without a trailing line break, and empties the
    // line of the step in progress.
    r.passoCompletato(QStringLiteral("Aggiornamento alla versione 1.9.0"));
    r.passoCompletato(QStringLiteral("Aggiornamento alla versione 1.9.1"));
    EXPECT_EQ(controllo<QPlainTextEdit>(f, "txtLavoriCompletati")->toPlainText(),
        QStringLiteral("Aggiornamento alla versione 1.9.0\nAggiornamento alla versione 1.9.1"));
    EXPECT_EQ(controllo<QLabel>(f, "lblOperazioneInCorso")->text(), QString());

    r.chiudi();
    EXPECT_EQ(finestraAperta(), nullptr);
    EXPECT_EQ(r.finestra(), nullptr);
}

TEST(frmInformativa, ErrorsGoToACriticalBox)
{
    // Has to be alive before the error is reported: it records the message box, whose title, style
    // and text are checked below.
    ui::DialogScript boxes;
    frame::ReporterFinestraAggiornamento r;
    r.errore(QStringLiteral("Errore"), QStringLiteral("Errore verificatosi durante l'aggiunta del campo X nella tabella T"));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Errore"));
    // Masked, so other flags in the style do not affect the check.
    EXPECT_EQ(boxes.last().style & ui::Critical, ui::Critical);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Errore verificatosi durante l'aggiunta del campo X nella tabella T"));
}

// The window is up while the steps run and gone when the upgrade ends; a column that
// cannot be added shows its box and the upgrade goes on.
TEST(frmInformativa, UpgradeOnScreen)
{
    test::TempInstall inst;
    const QString cs = db::ConnectionString::sqlite(inst.databasePath());
    {
        frame::ReporterFinestraAggiornamento nessuno;
        schema::creaDatabase(cs, schema::VersioneBase, nessuno);
    }
    {
        const auto c = db::Connection::open(cs);
        // A copy of the definition of Indirizzo that differs only in the case of its name. SQLite
        // compares column names without regard to case, so the upgrade's own Indirizzo clashes
        // with it and cannot be added.
        db::ColumnDef simile = schema::colonna(QStringLiteral("TCommittenti"), QStringLiteral("Indirizzo")).def;
        simile.name = QStringLiteral("INDIRIZZO");
        c->catalog().addColumn(QStringLiteral("TCommittenti"), simile);
    }

    struct ReporterFinestraDiProva : frame::ReporterFinestraAggiornamento {
        int passiConFinestra = 0;
        int passi = 0;
        void passoInCorso(const QString& o) override
        {
            // Counted before the base class handles the step, so the window must already be up
            // when the step is announced, not opened by it.
            ++passi;
            if (finestraAperta())
                ++passiConFinestra;
            ReporterFinestraAggiornamento::passoInCorso(o);
        }
    } r;
    ui::DialogScript boxes;
    schema::Aggiornamento(cs, r, {}).AggiornaDatabase();

    // The steps announced between VersioneBase and VersioneCorrente; the number changes when the
    // upgrade gains or loses one. The second count matches only if the window was visible at each
    // of them.
    EXPECT_EQ(r.passi, 33);
    EXPECT_EQ(r.passiConFinestra, 33);
    EXPECT_EQ(finestraAperta(), nullptr);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Errore"));
    EXPECT_TRUE(boxes.last().prompt.startsWith(
        QStringLiteral("Errore verificatosi durante l'aggiunta del campo Indirizzo nella tabella TCommittenti")));
    EXPECT_EQ(db::Connection::open(cs)->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(),
        schema::VersioneCorrente);
}

// Another workstation upgrading the same file: the window comes up at once and says so while
// this start waits for it; once the other is done this one goes on and opens on its work.
TEST(frmInformativa, AnotherWorkstationsUpgradeIsWaitedForOnScreen)
{
    test::TempInstall inst;
    const QString cs = db::ConnectionString::sqlite(inst.databasePath());
    {
        frame::ReporterFinestraAggiornamento nessuno;
        schema::creaDatabase(cs, schema::VersioneBase, nessuno);
    }
    // Plays the other workstation by holding the upgrade's turn. The optional lets the timer
    // release it early by destroying the lock.
    std::optional<db::TurnLock> altra(std::in_place, cs, schema::TurnoAggiornamento);
    ASSERT_TRUE(altra->take());
    QString detto;
    QTimer controllo;
    // Seen while the wait lets the window's events through; then the other workstation is done.
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        // Ticks after the release do nothing, so the text first seen is kept.
        if (!altra)
            return;
        if (QWidget* f = finestraAperta())
            if (auto* l = f->findChild<QLabel*>(QStringLiteral("lblOperazioneInCorso")); l && !l->text().isEmpty()) {
                detto = l->text();
                altra.reset();
            }
    });
    // Started before the upgrade, which does not return until it has had its turn; the lock is
    // released only from a tick.
    controllo.start(10);
    frame::ReporterFinestraAggiornamento r;
    schema::Aggiornamento(cs, r, {}).AggiornaDatabase();
    controllo.stop();
    EXPECT_EQ(detto, schema::AttesaAltraPostazione);
    // The lock is gone only if a tick found the window with a text, which proves that the wait was
    // shown.
    EXPECT_FALSE(altra.has_value());
    EXPECT_EQ(finestraAperta(), nullptr);
    EXPECT_EQ(db::Connection::open(cs)->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(),
        schema::VersioneCorrente);
}

} // namespace
