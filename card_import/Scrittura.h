#pragma once
// The write of an import: the plan's customers and cards in one transaction, numbered from
// the card counter through db::writeWithReservedNumbers (a block reserved ahead where writers
// go on beside one another, the counter's lock at the commit), and what other writers
// committed meanwhile set right under the writers' lock, before the commit.
#include "card_import/Importazione.h"
#include "card_import/Piano.h"

#include <QDate>

namespace fx::db {
class Connection;
enum class TransactionEnd;
} // namespace fx::db

namespace fx::cardimport::importazione {

class Scrittura {
public:
    Scrittura(db::Connection& cn, Piano& piano, const QDate& oggi, const Avanzamento& avanzamento, qsizetype totale,
        const SosteImportazione& soste);

    // Cancel when the operator cancelled: nothing stays.
    db::TransactionEnd scrivi();
    // The line of the file being written, 0 outside the lines.
    qsizetype corrente() const { return corrente_; }

private:
    db::TransactionEnd righe(long long primo);
    std::vector<long long> creaClienti(const std::vector<Params>& daCreare, const std::vector<size_t>& ordine);
    void sottoIlBlocco();

    db::Connection& cn_;
    Piano& piano_;
    const QDate oggi_;
    const Avanzamento& avanzamento_;
    const qsizetype totale_;
    const SosteImportazione& soste_;
    qsizetype corrente_ = 0;
    long long blocco_ = 0;
    RighePropie proprie_;
    std::vector<long long> idClienti_; // of each new customer of the plan, as written
};

} // namespace fx::cardimport::importazione
