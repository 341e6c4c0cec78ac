#pragma once
// A shop's history for the tests at its real size: customers and job cards written in one
// INSERT … SELECT per table, in the engine's own SQL (seconds for hundreds of thousands of
// cards, where a statement a card would take minutes under the sanitizers). Only columns
// every release's schema has, so that a database at an older version takes them too.
#include <QString>

namespace fx::test {

// `clienti` customers ("Cliente N", N from 1), then `schede` cards numbered from primoNumero on,
// each of one of those customers in turn with a serial number of its own ("35" and n on 13
// digits). The database's value checks see every row, as the program's own writes.
void schedeInBlocco(const QString& connectionString, int schede, int clienti, int primoNumero = 1);

} // namespace fx::test
