#pragma once
// The rows of the summary by principal: one per grid row whose card number is a number,
// in a print table private to the connection that prints it.
#include "transport_documents/Salvataggio.h"

#include <QString>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::bolle {

// Drops and creates tmp_StampaAppXCommittente on `cn` (a table only that connection sees)
// and fills it from the rows; the principal keeps its whole name.
void preparaRiepilogo(db::Connection& cn, const std::vector<RigaDDT>& righe);
// The summary's rows, grouped by principal.
QString sqlRiepilogo();
// "Sigla Num del Data" as the editor shows them.
QString riferimentoRiepilogo(const QString& sigla, const QString& num, const QString& dataDoc);

} // namespace fx::bolle
