#pragma once
// Program-wide values of the main program and the access routines every window calls.
#include <QString>
#include <functional>

namespace fx::frame {

struct Inizio {
    static inline QString CartellaProgramma;        // installation folder, no final separator
    static inline QString PercorsoDatabase;         // SQLite file, empty on a server
    static inline QString StrConnessioneDB;
    static inline QString StrConnessioneCorrente;   // same text, taken after upgrade and periodic copy
    static inline QString NomeOperatoreCorrente;    // empty: no operator logged in (the administrator)
    static inline bool blnGestioneOperatori = false;
    static inline bool blnAuthUserPerAction = false;
};

// True when the current operator is empty or exactly "admin".
bool UtenteAmministratore();

// Asks for the master password; True when it is right. Cancel refuses.
bool ChiediPasswordMaster();

// Identifies an operator by password alone; the name, which becomes the current operator,
// or "-1" when cancelled or unknown.
QString RiconoscimentoUtente(const QString& strConn);

} // namespace fx::frame
