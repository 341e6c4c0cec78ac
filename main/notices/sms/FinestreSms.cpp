/*
 * Connects the SMS windows to the main frame: open and close callbacks for the queue window, a
 * blocking modal dialog for composing.
 */
#include "main/notices/sms/FinestreSms.h"
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/frmSmsSend.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"

#include <QApplication>

namespace fx::sms {

void RegistraFinestreSms()
{
    // The context is fetched at each opening, not at registration.
    frame::Finestre::registra(
        frame::Finestra::ArchivioSms, [] { frmArchivioSms::mostra(frame::ContestoProgramma()); },
        [] { frmArchivioSms::chiudi(); });
}

void MostraInvioSms(const QString& strIDSchede)
{
    frmSmsSend finestra(frame::ContestoProgramma(), ParametriInvioSms{strIDSchede}, QApplication::activeWindow());
    finestra.exec();
}

} // namespace fx::sms
