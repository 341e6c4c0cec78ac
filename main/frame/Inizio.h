#pragma once
// The access routines of the running program: the administrator test, the master
// password and the identification of an operator. Windows take the program's values
// (Contesto) from their opener; these routines read the program's own context.
#include "main/frame/Contesto.h"

#include <QString>
#include <functional>

namespace fx::frame {

// True when the program's current operator is empty or exactly "admin".
bool UtenteAmministratore();

// Asks for the master password; True when it is right. Cancel refuses.
bool ChiediPasswordMaster();

// Identifies an operator by password alone; the name, which becomes the current operator,
// or "-1" when cancelled or unknown.
QString RiconoscimentoUtente(const QString& strConn);

} // namespace fx::frame
