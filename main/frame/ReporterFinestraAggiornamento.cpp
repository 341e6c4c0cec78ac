/*
 * Shows the progress of a schema upgrade in a window made on demand. mostra creates the window or
 * reuses the open one, the two step methods write into it and do nothing while there is none, and
 * chiudi destroys it. Each change is painted at once, since the upgrade keeps the thread busy.
 * Errors go to a message box and need no window.
 */
#include "main/frame/ReporterFinestraAggiornamento.h"

#include "main/frame/frmInformativa.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>

namespace fx::frame {

namespace {

// The upgrade runs on the window thread: let the window paint between statements.
void ridisegna()
{
    // User input stays queued, so no click or key reaches a handler in the middle of the upgrade.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Defined here, where frmInformativa is a complete type: unique_ptr needs that to delete it.
ReporterFinestraAggiornamento::ReporterFinestraAggiornamento() = default;
ReporterFinestraAggiornamento::~ReporterFinestraAggiornamento() = default;

void ReporterFinestraAggiornamento::mostra(const QString& titolo)
{
    if (!finestra_)
        finestra_ = std::make_unique<frmInformativa>();
    finestra_->lblTitoloProcedura->setText(titolo);
    finestra_->txtLavoriCompletati->clear();
    finestra_->show();
    ridisegna();
}

void ReporterFinestraAggiornamento::passoInCorso(const QString& operazione)
{
    if (!finestra_)
        return;
    finestra_->lblOperazioneInCorso->setText(operazione);
    ridisegna();
}

void ReporterFinestraAggiornamento::passoCompletato(const QString& lavoro)
{
    if (!finestra_)
        return;
    finestra_->txtLavoriCompletati->appendPlainText(lavoro);
    finestra_->lblOperazioneInCorso->clear();
    ridisegna();
}

void ReporterFinestraAggiornamento::errore(const QString& titolo, const QString& testo)
{
    ui::MsgBox(testo, ui::Critical, titolo);
}

void ReporterFinestraAggiornamento::chiudi()
{
    finestra_.reset();
    ridisegna();
}

} // namespace fx::frame
