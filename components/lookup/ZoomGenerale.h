#pragma once
// The suite's generic lookup (library QZ_Ricerca): Avvia shows the rows of any SELECT in a
// modal window; GetCodiceSelezionato gives the first column of the row chosen, or with
// multiple choice the codes of the marked rows each followed by "§"; empty text when
// nothing was chosen.
//
// Dictionary keys (exact case): "StrConn", "strSqlSelectGenerica", "strTitoloGenerico",
// "strColWidths" (per cent of the grid width for columns 1, 2, ... separated by ";"),
// "strMultiSelect" (truth value). Values are kept for the whole process: a key left out
// keeps the value an earlier lookup gave it.
#include "platform/types/Dictionary.h"
#include "platform/types/Value.h"

#define QZ_RICERCA_API __attribute__((visibility("default")))

namespace fx::lookup {

class QZ_RICERCA_API ZoomGenerale {
public:
    ZoomGenerale() = default;
    // Unloads every lookup window still loaded.
    ~ZoomGenerale();
    ZoomGenerale(const ZoomGenerale&) = delete;
    ZoomGenerale& operator=(const ZoomGenerale&) = delete;

    // Throws the database's error (connection string that does not open, statement
    // refused) before the window shows; the answer then stays empty.
    void Avvia(const fx::Dictionary& params);
    fx::Value GetCodiceSelezionato() const;
};

// One lookup over `sql` under the title `titolo` on the database of strConn: the first column
// of the row chosen, empty text when nothing was chosen.
QZ_RICERCA_API QString scegliCodice(const QString& strConn, const QString& sql, const QString& titolo);

} // namespace fx::lookup
