#pragma once
// Dates read back from their stored text 'YYYY-MM-DD HH:MM:SS' or 'YYYY-MM-DD', the form both
// file and server engines give. A local time costs a pass through the C library's time-zone
// rules, as much as reading the rest of the row: the dates met are kept, for dates recur in a
// table.
#include <QDateTime>
#include <QHash>

namespace fx::db {

// Dates read back, by their stored digits.
using StoredDates = QHash<quint64, QDateTime>;

// The date of the text (n bytes, 19 or 10), kept in dates until their next change; null for
// any other text or an invalid date.
const QDateTime* storedDate(const unsigned char* s, int n, StoredDates& dates);

} // namespace fx::db
