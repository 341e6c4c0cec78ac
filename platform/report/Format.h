#pragma once
// Output formats of report fields, with Italian separators: "#,##0.00" -> 1.250,00,
// "#0.00" -> 1250,00, "dd/mm/yyyy" -> 05/03/2024. A Null or Empty value prints empty.
#include "platform/types/Value.h"

#include <QString>

namespace fx::report {

QString formatValue(const Value& value, const QString& format);
// The text of a value without a format, as the regional settings write it.
QString defaultText(const Value& value);

} // namespace fx::report
