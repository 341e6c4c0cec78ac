#pragma once
// The SMS windows as the main program opens them: the queue window behind the main
// window's command (closed by it before the database copy) and the compose window that the
// job card and the job list show for their cards.
#include <QString>

namespace fx::sms {

// Registers frmArchivioSms with the main window's commands.
void RegistraFinestreSms();

// Shows frmSmsSend modal for the cards in strIDSchede, on the program's database.
void MostraInvioSms(const QString& strIDSchede);

} // namespace fx::sms
