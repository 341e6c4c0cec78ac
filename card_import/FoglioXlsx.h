#pragma once
// The export's worksheet on the report engine's workbook writer (an .xlsx file).
#include "card_import/Esportazione.h"

namespace fx::cardimport {

std::unique_ptr<FoglioDiLavoro> apriFoglioXlsx(const QString& percorso, const QString& nomeFoglio);

} // namespace fx::cardimport
