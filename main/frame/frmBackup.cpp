/*
 * The window for a manual backup: the operator picks a folder and the database is copied there
 * under a name made from its file name and the time. The run has a fixed order: test the folder,
 * copy, record the date, close the connection, then compact the database. Everything runs on the
 * window thread, so the waiting message is painted by hand before the copy blocks it.
 */
#include "main/frame/frmBackup.h"

#include "main/frame/Contesto.h"
#include "shared/programma/AttesaDatabase.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/Compattazione.h"
#include "shared/SuSchermo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace fx::frame {

namespace {

// Whether a file can be created in the folder: what the copy needs, whatever the rights say.
bool scrivibile(const QString& cartella)
{
    if (!QFileInfo(cartella).isDir())
        return false;
    // The X's are replaced to give a name not yet in use, and the file is removed when the object
    // is destroyed, so the test leaves nothing behind.
    QTemporaryFile prova(QDir(cartella).filePath(QStringLiteral("Fixora_XXXXXX.tmp")));
    return prova.open();
}

} // namespace

QString CartellaCopiaProposta()
{
    const QString scrivania = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Without an existing desktop folder the home folder is proposed.
    return !scrivania.isEmpty() && QFileInfo(scrivania).isDir() ? scrivania : QDir::homePath();
}

frmBackup::frmBackup(Contesto& contesto, QWidget* parent) : QWidget(parent, Qt::Window), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Copia di BackUp"));
    // Closing the window deletes the object, so it must be created with new and not used after it
    // is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    fx::ui::Form f(this);
    f.note(QStringLiteral("Seleziona la destinazione del BackUp"));
    txtCartellaBackup = fx::ui::box(this, QStringLiteral("txtCartellaBackup"));
    txtCartellaBackup->setText(CartellaCopiaProposta());
    cmdSfoglia = fx::ui::button(this, QStringLiteral("cmdSfoglia"), QStringLiteral("Sfoglia"));
    f.row(QString(), txtCartellaBackup, {cmdSfoglia});
    lblMessaggioAttesa = f.wide(
        fx::ui::label(this, QStringLiteral("lblMessaggioAttesa"), QStringLiteral("Attendere prego. Copia in corso ...")));
    // Its row is there from the start: a window that grew for it as the copy starts would
    // squeeze the wrapped note above into one line.
    QSizePolicy riservata = lblMessaggioAttesa->sizePolicy();
    riservata.setRetainSizeWhenHidden(true);
    lblMessaggioAttesa->setSizePolicy(riservata);
    lblMessaggioAttesa->hide();
    cmdEsegui = fx::ui::button(this, QStringLiteral("cmdEsegui"), QStringLiteral("Esegui copia"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdEsegui, cmdChiudi});
    connect(cmdSfoglia, &QPushButton::clicked, this, &frmBackup::cmdSfoglia_Click);
    connect(cmdEsegui, &QPushButton::clicked, this, &frmBackup::cmdEsegui_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
}

void frmBackup::cmdSfoglia_Click()
{
    const QString scelta = fx::ui::BrowseForFolder(this, QStringLiteral("Seleziona la destinazione"), txtCartellaBackup->text());
    // An empty answer means the dialog was cancelled; the folder already entered stays.
    if (!scelta.isEmpty())
        txtCartellaBackup->setText(scelta);
}

void frmBackup::cmdEsegui_Click()
{
    const QString cartella = txtCartellaBackup->text();
    if (!scrivibile(cartella)) {
        fx::ui::MsgBox(QStringLiteral("Impossibile scrivere nella cartella ") + QDir::toNativeSeparators(cartella)
                + QStringLiteral(": la copia non è stata eseguita. Scegliere una cartella esistente e accessibile."),
            fx::ui::Critical, QStringLiteral("Errore"));
        return;
    }
    Intercetta([&] {
        // Taken once, so the copy's name and the recorded date agree even if the copy runs past
        // midnight.
        const QDateTime adesso = orologio();
        {
            // Lives only in this inner block: the connection is released before the compaction,
            // which works from the connection string.
            auto cn = fx::db::Connection::open(contesto_.StrConnessioneCorrente);
            const QString destinazione = QDir(cartella).filePath(NomeCopiaManuale(NomeFileDatabase(*cn), adesso));
            // Set again because an earlier run in the same window leaves "Copia Completata" here.
            lblMessaggioAttesa->setText(QStringLiteral("Attendere prego. Copia in corso ..."));
            lblMessaggioAttesa->show();
            // Paints the message before the copy blocks the thread; with user input held back, a
            // second click cannot start another copy inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            CopiaSenzaSovrascrivere(*cn, destinazione);
            lblMessaggioAttesa->setText(QStringLiteral("Copia Completata"));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Written after the copy, so a copy that throws leaves the old date. The copy itself
            // therefore still holds the previous date.
            cn->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {adesso.date()});
        }
        const MotivoAttesa motivo(AttesaAltriProgrammi);
        // The copy is already complete here, so a false result concerns the compaction alone.
        const bool compattato = fx::shared::CompattaDatabase(contesto_.StrConnessioneCorrente, fx::shared::avvisiFinestra());
        fx::ui::MsgBox(
            compattato ? QStringLiteral("Copia e compattazione eseguita!") : QStringLiteral("Compattazione non eseguita."),
            fx::ui::OkOnly, QStringLiteral("Fine"));
    });
}

} // namespace fx::frame
