#include "FinestreSms.h"
#include "frmArchivioSms.h"
#include "frmSmsSend.h"

#include <Finestre.h>
#include <Inizio.h>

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
