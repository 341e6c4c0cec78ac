#include "main/frame/frmRicostruzioneDatabase.h"

#include "main/frame/Contesto.h"
#include "main/frame/Manutenzione.h"
#include "shared/programma/AttesaDatabase.h"
#include "shared/programma/Errori.h"

#include "platform/db/DbError.h"
#include "platform/os/Files.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TitleBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace fx::frame {

frmRicostruzioneDatabase::frmRicostruzioneDatabase(Contesto& contesto, QWidget* parent) : QDialog(parent), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmRicostruzioneDatabase"));
    setWindowTitle(QStringLiteral("Ricostruzione Database"));
    fx::ui::Form f(this);
    LabelScopoProgramma = f.note(
        QStringLiteral("La presente funzione provvede a ricostruire il database al fine di recuperare possibili situazioni "
                       "di dati danneggiati. Assicurarsi che nessun utente abbia il programma aperto oltre a quello "
                       "attualmente in uso."));
    LabelScopoProgramma->setObjectName(QStringLiteral("LabelScopoProgramma"));
    LabelAttendere = f.wide(new QLabel(QStringLiteral("Attendere prego, ricostruzione dati in corso ...."), this));
    LabelAttendere->setObjectName(QStringLiteral("LabelAttendere"));
    // The notes of what the rebuild changed go below it, as long as they are.
    LabelAttendere->setWordWrap(true);
    LabelAttendere->hide();
    cmdEsegui = fx::ui::button(this, QStringLiteral("cmdEsegui"), QStringLiteral("Esegui"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdEsegui, cmdChiudi});
    // Its text alone leaves the title bar too narrow for the title.
    setMinimumWidth(fx::ui::frameWidthForTitle(this));
    connect(cmdEsegui, &QPushButton::clicked, this, &frmRicostruzioneDatabase::cmdEsegui_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

// The label shown below the explanation needs room the window must give: a wrapped text sets
// no minimum height of the window, which would squeeze it instead.
void frmRicostruzioneDatabase::mostraAttendere(const QString& testo)
{
    LabelAttendere->setText(testo);
    LabelAttendere->show();
    layout()->activate();
    const int serve = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    if (height() < serve)
        resize(width(), serve);
}

void frmRicostruzioneDatabase::cmdEsegui_Click()
{
    mostraAttendere(QStringLiteral("Attendere prego, ricostruzione dati in corso ...."));
    cmdEsegui->setEnabled(false);
    cmdChiudi->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        QString errore;
        const QString temporanea = fx::os::privateTempDir(&errore);
        if (temporanea.isEmpty())
            throw fx::db::DbError(
                fx::db::DbError::Generic, QStringLiteral("Impossibile ottenere la cartella temporanea: %1.").arg(errore));
        const MotivoAttesa motivo(AttesaAltriProgrammi);
        const QStringList note
            = RicostruisciDatabase(contesto_.StrConnessioneCorrente, contesto_.CartellaProgramma, temporanea, orologio());
        QString esito = QStringLiteral("Ricostruzione dati completata.");
        if (!note.isEmpty())
            esito += QStringLiteral("\n\nValori corretti per conservare le righe:\n") + note.join(u'\n');
        mostraAttendere(esito);
    } catch (const std::exception& e) {
        // The live database is unchanged on every failure: the rebuild may be tried again.
        LabelAttendere->hide();
        cmdEsegui->setEnabled(true);
        MostraErrore(e);
    }
    cmdChiudi->setEnabled(true);
}

} // namespace fx::frame
