#pragma once
// What a window of the main program needs of the running program: the installation
// folder, the connection string and the operator with the rights. The start-up fills the
// program's one context; an opener hands it to the window's constructor, and a window that
// identifies an operator writes the new operator back into it.
#include <QString>

namespace fx::frame {

struct Contesto {
    QString CartellaProgramma; // installation folder, no final separator
    QString PercorsoDatabase; // SQLite file, empty on a server
    QString StrConnessioneDB;
    QString StrConnessioneCorrente; // same text, taken after upgrade and periodic copy
    QString NomeOperatoreCorrente; // empty: no operator logged in (the administrator)
    bool blnGestioneOperatori = false;
    bool blnAuthUserPerAction = false;

    // True when the current operator is empty or exactly "admin".
    bool UtenteAmministratore() const
    {
        return NomeOperatoreCorrente.isEmpty() || NomeOperatoreCorrente == QLatin1String("admin");
    }
};

// The running program's context (the start-up's, the tests' own in a test program).
inline Contesto& ContestoProgramma()
{
    static Contesto contesto;
    return contesto;
}

} // namespace fx::frame
