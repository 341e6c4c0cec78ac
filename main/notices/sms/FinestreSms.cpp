#include "main/notices/sms/FinestreSms.h"
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/frmSmsSend.h"

#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"

#include <QApplication>

namespace fx::sms {

void RegistraFinestreSms()
{
    frame::Finestre::registra(
        frame::Finestra::ArchivioSms, [] { frmArchivioSms::mostra(frame::Inizio::StrConnessioneDB); },
        [] { frmArchivioSms::chiudi(); });
}

void MostraInvioSms(const QString& strIDSchede)
{
    frmSmsSend finestra(frame::Inizio::StrConnessioneDB, QApplication::activeWindow());
    finestra.strIDSchede = strIDSchede;
    finestra.exec();
}

} // namespace fx::sms
