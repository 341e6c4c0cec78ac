/*
 * Reads a date's fixed-width text into a number that serves as its key in the caller's hash, and
 * builds the QDateTime only when the key is not there yet.
 */
#include "platform/db/StoredDates.h"

namespace fx::db {

namespace {

constexpr int kKeptDates = 4096;

int digits(const unsigned char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

const QDateTime* storedDate(const unsigned char* s, int n, StoredDates& dates)
{
    // The length comes first, so that the fixed positions read below lie within the text.
    if ((n != 19 && n != 10) || s[4] != '-' || s[7] != '-')
        return nullptr;
    const int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
    int h = 0, mi = 0, sec = 0;
    if (n == 19) {
        if (s[10] != ' ' || s[13] != ':' || s[16] != ':')
            return nullptr;
        h = digits(s + 11, 2), mi = digits(s + 14, 2), sec = digits(s + 17, 2);
    }
    if (y < 0 || m < 0 || d < 0 || h < 0 || mi < 0 || sec < 0)
        return nullptr;
    // Two digits a field keep the keys distinct: '2024-03-05' gives 20240305000000, as its
    // midnight does.
    const quint64 key
        = ((((quint64(y) * 100 + quint64(m)) * 100 + quint64(d)) * 100 + quint64(h)) * 100 + quint64(mi)) * 100 + quint64(sec);
    if (const auto known = dates.constFind(key); known != dates.constEnd())
        return &*known;
    const QDate date(y, m, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return nullptr;
    // Emptied whole at the limit: pointers returned earlier end here.
    if (dates.size() >= kKeptDates)
        dates.clear();
    return &*dates.insert(key, QDateTime(date, time));
}

} // namespace fx::db
