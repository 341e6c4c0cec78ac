/*
 * Builds the export form and runs the export from its button. The constructor hands the progress
 * bar and cancel button to one BarraAvanzamento, which then answers inCorso and annulla. A click
 * on Esporta must pass two checks, the mapping row count and the file path, before the work is
 * announced, the range read and esportaPratiche called. Whatever that call leaves in the result
 * decides whether an end message appears.
 */
#include "card_import/TabEsportazione.h"

#include "card_import/Avanzamento.h"
#include "card_import/Esportazione.h"
#include "card_import/FoglioXlsx.h"
#include "platform/db/ConnectionOwner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

namespace fx::cardimport {

TabEsportazione::TabEsportazione(db::ConnectionOwner& cn, std::function<int()> righeMappatura, QWidget* parent)
    : QWidget(parent), righeMappatura_(std::move(righeMappatura)), cn_(cn)
{
    ui::Form generale(this);
    LabelEsportazione = generale.note(
        QStringLiteral("Prima di eseguire l'esportazione devi creare uno schema di associazione Colonne -> Dati Esportati."));
    LabelEsportazione->setObjectName(QStringLiteral("LabelEsportazione"));
    LabelEsportaInExcel = generale.note(QStringLiteral(" Le schede vengono esportate in formato Excel."));
    LabelEsportaInExcel->setObjectName(QStringLiteral("LabelEsportaInExcel"));

    // Card numbers up to six digits.
    txtSchedaNumDal = generale.row(
        QStringLiteral("Dalla Scheda N."), ui::sized(ui::box(this, QStringLiteral("txtSchedaNumDal")), 8, ui::Content::Number));
    // Both bounds stay plain text until an export starts and intervalloSchede reads them;
    // untouched, they are 0 and 999999.
    txtSchedaNumDal->setText(QStringLiteral("0"));
    txtSchedaNumAl = generale.row(
        QStringLiteral("Alla Scheda N."), ui::sized(ui::box(this, QStringLiteral("txtSchedaNumAl")), 8, ui::Content::Number));
    txtSchedaNumAl->setText(QStringLiteral("999999"));
    txtFileEsportato = ui::box(this, QStringLiteral("txtFileEsportato"));
    cmdSfogliaEsportazione = ui::button(this, QStringLiteral("cmdSfogliaEsportazione"), QStringLiteral("Sfoglia"));
    generale.row(QStringLiteral("File Esportato"), txtFileEsportato, {cmdSfogliaEsportazione});

    prgEsportazione = new QProgressBar(this);
    prgEsportazione->setObjectName(QStringLiteral("prgEsportazione"));
    cmdAnnullaEsportazione = ui::button(this, QStringLiteral("cmdAnnullaEsportazione"), QStringLiteral("Annulla"));
    cmdEsporta = ui::button(this, QStringLiteral("cmdEsporta"), QStringLiteral("Esporta"));
    generale.buttons({prgEsportazione, cmdAnnullaEsportazione, cmdEsporta});
    // Made once the bar and the button exist, since it takes both; inCorso and annulla use it
    // without a null check.
    avanzamento_ = new BarraAvanzamento(prgEsportazione, cmdAnnullaEsportazione, this);

    connect(cmdSfogliaEsportazione, &QPushButton::clicked, this, [this] { cmdSfogliaEsportazione_Click(); });
    connect(cmdEsporta, &QPushButton::clicked, this, [this] { cmdEsporta_Click(); });
}

bool TabEsportazione::inCorso() const
{
    return avanzamento_->inCorso();
}

void TabEsportazione::annulla()
{
    avanzamento_->annulla();
}

void TabEsportazione::cmdSfogliaEsportazione_Click()
{
    const QString scelto = ui::GetSaveFileName(
        window(), QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), NomeFileProposto);
    // An empty choice keeps the path already in the box.
    if (!scelto.isEmpty())
        txtFileEsportato->setText(scelto);
}

void TabEsportazione::cmdEsporta_Click()
{
    // Asked at each click, so rows added or removed in the grid since the tab was built count.
    if (righeMappatura_() == 0) {
        ui::MsgBox(
            QStringLiteral("Bisogna creare uno schema di importazione/esportazione nella sezione dedicata all'Importazione"),
            ui::OkOnly, QStringLiteral("Attenzione"));
        return;
    }
    if (txtFileEsportato->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("File Mancante"), ui::OkOnly | ui::Critical, QStringLiteral("Errore"));
        return;
    }
    emit lavoroInCorso(true);
    // Stays empty when a step below throws before the assignment, which is how the last test tells
    // a failed run from a finished one.
    std::optional<EsitoEsportazione> esito;
    frame::Intercetta([&] {
        const std::optional<IntervalloSchede> intervallo = intervalloSchede(txtSchedaNumDal->text(), txtSchedaNumAl->text());
        const Avanzamento passo = avanzamento_->inizia();
        esito = esportaPratiche(*cn_, intervallo, txtFileEsportato->text(), apriFoglioXlsx, passo);
    });
    // Closed after Intercetta so that a failed export ends the progress and the signal too, and
    // before the message box, which would otherwise keep the window in its working state until
    // answered.
    avanzamento_->fine();
    emit lavoroInCorso(false);
    if (esito && !esito->annullata)
        ui::MsgBox(messaggioFine(*esito), ui::OkOnly, QStringLiteral("Fine"));
}

} // namespace fx::cardimport
