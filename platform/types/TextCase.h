#pragma once
// A user's text in upper case, as the suite stores it where the settings ask for capitals.
#include <QString>

namespace fx {

// Upper case a character at a time, as the platform did: each character becomes its one
// upper-case letter, or stays as it is when it has none ("ß", "ﬁ", "ﬂ": QString::toUpper
// writes "SS", "FI", "FL"), so the text keeps its length and fits the column it fitted.
QString upperCase(const QString& text);

} // namespace fx
