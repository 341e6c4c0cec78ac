#pragma once
// The lookup's parameters and answer, process-wide: a key that a lookup leaves out of its
// dictionary keeps the value an earlier lookup of the same program gave it.
#include <QString>

namespace fx::lookup {

struct ModVarCond {
    QString StrConn;
    QString strSqlSelectGenerica;
    QString strTitoloGenerico;
    QString strColWidths;
    bool blnMultiSelect = false;
    QString strCodiceSelezionato;
};

ModVarCond& varCond();

} // namespace fx::lookup
