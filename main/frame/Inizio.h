#pragma once
// The start-up's names for the program's context and the access routines every window
// calls. Windows take the context (Contesto) from their opener; Inizio's names are the
// same values, for the start-up that fills them.
#include "main/frame/Contesto.h"

#include <QString>
#include <functional>

namespace fx::frame {

struct Inizio {
    static inline QString& CartellaProgramma = ContestoProgramma().CartellaProgramma;
    static inline QString& PercorsoDatabase = ContestoProgramma().PercorsoDatabase;
    static inline QString& StrConnessioneDB = ContestoProgramma().StrConnessioneDB;
    static inline QString& StrConnessioneCorrente = ContestoProgramma().StrConnessioneCorrente;
    static inline QString& NomeOperatoreCorrente = ContestoProgramma().NomeOperatoreCorrente;
    static inline bool& blnGestioneOperatori = ContestoProgramma().blnGestioneOperatori;
    static inline bool& blnAuthUserPerAction = ContestoProgramma().blnAuthUserPerAction;
};

// True when the current operator is empty or exactly "admin".
bool UtenteAmministratore();

// Asks for the master password; True when it is right. Cancel refuses.
bool ChiediPasswordMaster();

// Identifies an operator by password alone; the name, which becomes the current operator,
// or "-1" when cancelled or unknown.
QString RiconoscimentoUtente(const QString& strConn);

} // namespace fx::frame
