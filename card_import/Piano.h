#pragma once
// The plan of an import: the file read and checked line by line outside any transaction
// (LetturaFile.cpp), then matched against the tables as they stand (Piano): which lines
// become cards, which are duplicates, which customers the run creates. Under its turn the
// run takes in again what other writers committed since (Piano::guardaAltri).
#include "card_import/FileCsv.h"
#include "card_import/Importazione.h"
#include "card_import/Mappatura.h"
#include "card_import/Resoconto.h"
#include "platform/db/ValueLimits.h"
#include "platform/types/Value.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <array>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::cardimport::importazione {

// The text fields of a card, in the order of the insert after the customer.
enum Testo {
    Modello,
    SerialNumber,
    SerialNumber2,
    DifettoSegnalato,
    NoteInterne,
    AccessoriConsegnati,
    RifDDTEntrataComm,
    RifDocRic,
    NumeroTesti
};
extern const std::array<QString, NumeroTesti> ColonneTesto;

enum class Destinazione { Nessuna, Testo, Committente, Marca, Cliente, DataAcquisto };

struct Colonna {
    Destinazione destinazione = Destinazione::Nessuna;
    int testo = -1; // the Testo for Destinazione::Testo
};

// An accepted line, read and checked: what the write needs of it.
struct RigaLetta {
    qsizetype riga = 0; // in the file, from 1
    std::array<QString, NumeroTesti> testi;
    QString committente; // as written, empty for none
    QString marca;
    QString cliente; // trimmed, two characters or more, empty for none
    Value acquisto;
    QString etichettaRif;
};

// The file read: its accepted lines, in the order of the file.
struct FileLetto {
    std::vector<RigaLetta> righe;
    qsizetype totale = 0; // the lines after the header
    bool annullato = false;
};

// Reads and checks every line of the file (the notes of the lines go to `resoconto`), before
// anything is written. Throws fx::Error for a file of more than MassimoColonne columns, one
// whose headings match no row of the mapping, and a line that cannot be stored (the notes of
// the lines before it told); `avanzamento` is asked after each line.
FileLetto leggiFile(db::Connection& cn, const FileCsv& file, const std::vector<RigaMappatura>& mappatura, Resoconto& resoconto,
    const Avanzamento& avanzamento);

// Names compare as the database compares texts: regardless of letter case.
inline QString chiaveNome(const QString& nome)
{
    return nome.toCaseFolded();
}

// A card the run will insert: its line and the codes found for it.
struct SchedaDaScrivere {
    const RigaLetta* riga;
    long long committente;
    long long marca;
    long long cliente; // the ID of a customer already there, 0 for none or a new one
    int nuovoCliente; // else the customer the run creates, -1 for none
    bool doppione = false; // its reference came in from another writer since the tables were read
    long long numero = 0; // once written
    // Its principal's or brand's name is not in its list: told only of a card that goes in.
    bool committenteIgnoto = false;
    bool marcaIgnota = false;
};

// The rows of the run once they are in: its customers' IDs in ascending order, its block of
// card numbers.
struct RighePropie {
    std::vector<long long> clienti;
    long long primo = 0;
    long long ultimo = 0;
    bool dentro = false; // the rows are in
};

// What another writer committed meanwhile changed in the plan: new customers of the run now
// found (their index), cards now duplicates (their index), customers the cards were matched to
// and that are gone (their ID, with the index of the new customer of their name).
struct Cambi {
    std::vector<int> clienti;
    std::vector<size_t> schede;
    std::vector<std::pair<long long, int>> eliminati;
};

// A customer the run creates, by the first card that names it.
struct NuovoCliente {
    QString nome;
    qsizetype riga;
};

// What the run writes, decided before any write from the tables as they stand: which lines
// become cards (duplicates and unknown names are reported) and which customers are created,
// so that the write transaction holds nothing but the inserts.
class Piano {
public:
    // Reads the tables the lines are matched against.
    void prepara(db::Connection& cn);
    void riserva(size_t righe);
    // A line whose principal, brand or customer has a code the card cannot hold (an older
    // release's, past 32 bits) is set aside with a note naming it: the run goes on.
    void aggiungi(const RigaLetta& r);

    // Takes in what other writers committed since the tables were read, past the highest IDs
    // seen then (every other writer of customers and cards draws its IDs while it holds the
    // writers' lock, and imports take turns, so nothing older comes in later): a customer of a
    // name the run creates is taken instead, a card of a reference the run inserts makes that
    // line a duplicate. `proprie` keeps the run's own rows out once they are in.
    Cambi guardaAltri(db::Connection& cn, const RighePropie& proprie);

    long long statoPredefinito() const { return statoPredefinito_; }
    // In the order the lines first name them, as they were created one by one.
    const std::vector<NuovoCliente>& nuoviClienti() const { return nuoviClienti_; }
    // For each of them the customer another writer made meanwhile, 0 while the run makes it.
    const std::vector<long long>& trovati() const { return trovati_; }
    std::vector<SchedaDaScrivere>& schede() { return schede_; }
    int inserite() const;

    // The notes on lines the plan made, once: the duplicates.
    std::vector<Avviso> prendiAvvisi();
    // The notes of the cards that go in: one that goes without its principal or brand says so.
    std::vector<Avviso> noteDelleSchede() const;

private:
    // The codes of a table by name, and those found by the names as written (no folding
    // for a name met again).
    struct Codici {
        QHash<QString, long long> perChiave;
        QHash<QString, long long> trovati;
    };

    void guardaEliminati(db::Connection& cn, const RighePropie& proprie, Cambi& cambi);
    void giaEsiste(const RigaLetta& r);
    bool fuoriLimiti(const RigaLetta& r, const db::ColumnLimits& campo, long long codice, const QString& di, const QString& nome);
    std::pair<long long, int> clienteDi(const RigaLetta& r);
    int nuovoCliente(const QString& nome, qsizetype riga);
    static long long codice(const QString& nome, Codici& codici, bool& ignoto);

    long long statoPredefinito_ = 0;
    db::ColumnLimits campoCommittente_;
    db::ColumnLimits campoMarca_;
    db::ColumnLimits campoCliente_;
    long long ultimoCliente_ = 0; // the highest IDs looked at
    long long ultimaScheda_ = 0;
    Codici committenti_;
    Codici marche_;
    QHash<QString, long long> clienti_;
    QHash<long long, NuovoCliente> usati_; // the customers there the lines name, by ID, with the first line naming each
    QHash<QString, int> nuovi_; // index in nuoviClienti_
    QHash<QString, std::pair<long long, int>> perNome_; // clienteDi by the name as written
    std::vector<NuovoCliente> nuoviClienti_;
    std::vector<long long> trovati_;
    QSet<QString> riferimenti_;
    QHash<QString, size_t> conRiferimento_; // the card of each reference, by chiaveDoppione
    std::vector<SchedaDaScrivere> schede_;
    std::vector<Avviso> avvisi_;
};

} // namespace fx::cardimport::importazione
