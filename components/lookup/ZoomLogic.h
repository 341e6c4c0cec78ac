#pragma once
// The lookup's rules that need no screen: the sorted statement, the column widths in per
// cent, the answer of a multiple choice.
#include <QString>
#include <utility>
#include <vector>

namespace fx::lookup {

// The statement ordered by its field at the given position (1 = first column), replacing
// its own top-level Order By. The position, not the name, names the field: a heading whose
// field has an alias with a blank ("Listino 1") or a table prefix sorts all the same.
QString sortedStatement(const QString& sql, int fieldPosition, bool ascending);

// "strColWidths": whole numbers separated by ";", the n-th for grid column n, in per cent
// of the grid's width; gives (column, width in twips) for each number. Parts that are
// not whole numbers are skipped.
std::vector<std::pair<int, int>> percentWidths(const QString& colWidths, int gridWidthTwips);

// The codes of the marked rows, in row order, each followed by "§".
QString multipleAnswer(const std::vector<QString>& codes);

} // namespace fx::lookup
