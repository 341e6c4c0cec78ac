#pragma once
// The quality-control tests of the device categories (TTestCQ), without windows: the
// categories to choose from, the tests of one category, whether a test has results on a
// job card, and the save of a category's tests in one write transaction.
#include <QString>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::editors {

struct Categoria {
    long long codice = 0;
    QString nome;
};
// "Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"
std::vector<Categoria> categorieTest(db::Connection& cn);

struct TestCQ {
    long long id = 0; // 0: not stored yet
    QString descrizione;
    bool attivo = true;
};
std::vector<TestCQ> testDellaCategoria(db::Connection& cn, long long codice);

// True when a job card holds a result of the test.
bool testUsato(db::Connection& cn, long long id);

// The longest description the table takes.
inline constexpr int LunghezzaDescrizioneTest = 50;

// Writes the grid of a category: rows without a description are skipped, stored tests
// updated, new ones inserted for the category, the removed ones deleted unless a job
// card took a result of them meanwhile. Descriptions are stored as typed, cut to the
// column's length. Everything or nothing.
void salvaTest(db::Connection& cn, long long codice, const std::vector<TestCQ>& righe, const std::vector<long long>& eliminati);

} // namespace fx::editors
