/*
 * Replaces the Null fields of the current record with a zero or an empty text, chosen by column
 * kind, and saves once after the loop. Errors are swallowed at two levels: a refused field is
 * skipped, while any other failure cancels the pending edit.
 */
#include "shared/CampiNull.h"

#include "platform/db/Recordset.h"
#include "platform/types/Error.h"

namespace fx::shared {

void EliminaCampiNull(db::Recordset& record)
{
    bool cambiato = false;
    try {
        for (int i = 0; i < record.fieldCount(); ++i) {
            if (!record.value(i).isNull())
                continue;
            const db::FieldInfo& campo = record.fieldInfo(i);
            Value nuovo;
            switch (campo.kind) {
            case db::ColumnKind::Integer:
            case db::ColumnKind::Single:
            case db::ColumnKind::Money:
                nuovo = Value(0);
                break;
            case db::ColumnKind::Bit:
                // This continue belongs to the for loop, not the switch: the field is passed over
                // and stays Null.
                if (!campo.tinyInteger)
                    continue;
                nuovo = Value(0);
                break;
            case db::ColumnKind::Text:
            case db::ColumnKind::Memo:
                nuovo = Value(QString());
                break;
            default:
                continue;
            }
            try {
                record.setValue(campo.name, nuovo);
                cambiato = true;
            } catch (const Error&) {
                // The field keeps its value.
            }
        }
        // When no field took a new value there is nothing to save, so update is not called.
        if (cambiato)
            record.update();
    } catch (const Error&) {
        try {
            record.cancelUpdate();
        } catch (const Error&) {
            // Nothing was being edited.
        }
    }
}

} // namespace fx::shared
