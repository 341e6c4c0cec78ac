#include "card_import/Importazione.h"

#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/Counters.h"
#include "platform/db/LockWait.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "shared/NumeroScheda.h"
#include "shared/SqlLiterals.h"

#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <array>
#include <limits>

namespace fx::cardimport {

namespace {

const QString Fonte = QStringLiteral("CaricaPratiche");
const QString FineRiga = QStringLiteral("\r\n");
const QString NessunaScheda = QStringLiteral(". Nessuna scheda importata.");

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
const std::array<QString, NumeroTesti> ColonneTesto = {
    QStringLiteral("Modello"),
    QStringLiteral("SerialNumber"),
    QStringLiteral("SerialNumber2"),
    QStringLiteral("DifettoSegnalato"),
    QStringLiteral("NoteInterne"),
    QStringLiteral("AccessoriConsegnati"),
    QStringLiteral("RifDDTEntrataComm"),
    QStringLiteral("RifDocRic"),
};

const QStringList ColonneScheda = {
    QStringLiteral("NumeroScheda"),
    QStringLiteral("DataIngresso"),
    QStringLiteral("DataRiparazione"),
    QStringLiteral("ID_StatoRip"),
    QStringLiteral("Cod_Marca"),
    QStringLiteral("RifDocRic"),
    QStringLiteral("Cod_Committente"),
    QStringLiteral("ID_Cliente"),
    QStringLiteral("Modello"),
    QStringLiteral("SerialNumber"),
    QStringLiteral("SerialNumber2"),
    QStringLiteral("DifettoSegnalato"),
    QStringLiteral("NoteInterne"),
    QStringLiteral("DataDocAcquisto"),
    QStringLiteral("AccessoriConsegnati"),
    QStringLiteral("RifDDTEntrataComm"),
};

enum class Destinazione { Nessuna, Testo, Committente, Marca, Cliente, DataAcquisto };

struct Colonna {
    Destinazione destinazione = Destinazione::Nessuna;
    int testo = -1; // the Testo for Destinazione::Testo
};

Colonna colonnaDi(const QString& chiave)
{
    if (!campoNoto(chiave))
        return {};
    if (chiave == QLatin1String("Cod_Committente"))
        return {Destinazione::Committente};
    if (chiave == QLatin1String("Cod_Marca"))
        return {Destinazione::Marca};
    if (chiave == QLatin1String("ID_Cliente"))
        return {Destinazione::Cliente};
    if (chiave == QLatin1String("DataDocAcquisto"))
        return {Destinazione::DataAcquisto};
    for (int i = 0; i < NumeroTesti; ++i)
        if (ColonneTesto[size_t(i)] == chiave)
            return {Destinazione::Testo, i};
    return {};
}

// The target of each heading: the last grid row with exactly that heading. Mappings saved
// by earlier releases hold backquotes for the apostrophes: such a row still matches.
std::vector<Colonna> mappaColonne(const QStringList& intestazioni, const std::vector<RigaMappatura>& mappatura)
{
    std::vector<Colonna> mappa;
    for (const QString& intestazione : intestazioni) {
        const QString salvata = shared::SostituisciApici(intestazione);
        Colonna c;
        bool esatta = false;
        for (const RigaMappatura& r : mappatura) {
            if (r.nomeColonna == intestazione) {
                c = colonnaDi(r.nomeCampo);
                esatta = true;
            } else if (!esatta && salvata != intestazione && r.nomeColonna == salvata)
                c = colonnaDi(r.nomeCampo);
        }
        mappa.push_back(c);
    }
    return mappa;
}

// The start of a text for the status and the messages: a line of megabytes stays one line.
QString inizio(const QString& testo, int massimo = MassimoTestoRiga)
{
    if (testo.size() <= massimo)
        return testo;
    return testo.left(massimo) + QStringLiteral("… (%1 caratteri)").arg(testo.size());
}

QString elenco(const QStringList& nomi)
{
    QStringList citati;
    for (QString n : nomi) {
        // A file in another encoding gives headings full of control characters.
        for (QChar& c : n)
            if (c.unicode() < 0x20)
                c = QChar(0xFFFD);
        citati << u'"' + inizio(n, 50) + u'"';
    }
    return inizio(citati.join(QStringLiteral(", ")), 400);
}

// Names compare as the database compares texts: regardless of letter case.
QString chiaveNome(const QString& nome)
{
    return nome.toCaseFolded();
}

// A lookup table read once per run: name -> code, the first row of a name counting.
QHash<QString, long long> codiciPerNome(db::Connection& cn, const QString& sql)
{
    QHash<QString, long long> codici;
    for (auto rs = cn.openRecordset(sql); !rs->eof(); rs->moveNext()) {
        const QString nome = chiaveNome(rs->value(1).toString());
        if (!codici.contains(nome))
            codici.insert(nome, rs->value(0).toInt());
    }
    return codici;
}

QString chiaveDoppione(const QString& riferimento, long long committente)
{
    return QString::number(committente) + u'\x1f' + chiaveNome(riferimento);
}

// A status line of the run, placed by the line of the file it speaks of.
struct Avviso {
    qsizetype riga;
    QString testo;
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

// The purchase dates of a run, by their text: a file repeats few dates over many lines, and
// reading one and making its value costs a pass through the time-zone rules.
class DateAcquisto {
public:
    const Value& di(QStringView campo)
    {
        const QStringView testo = campo.trimmed();
        if (testo.isEmpty())
            return nessuna_;
        // The key of the lookup borrows the line's characters: no copy for a date met before.
        auto it = lette_.constFind(QString::fromRawData(testo.data(), testo.size()));
        if (it == lette_.constEnd()) {
            const QString chiave = testo.toString();
            const std::optional<QDate> d = italian::parseDate(chiave);
            it = lette_.insert(chiave, d ? Value(*d) : nessuna_);
        }
        return *it;
    }

private:
    const Value nessuna_{QDate(2000, 1, 1)};
    QHash<QString, Value> lette_;
};

// The columns' declared sizes: a value that does not fit fails its line, as the schema's
// sizes are what every window of the suite relies on.
struct Lunghezze {
    std::array<int, NumeroTesti> testi{};
    int nome = 0;
};

Lunghezze leggiLunghezze(db::Connection& cn)
{
    Lunghezze l;
    auto dim = cn.openRecordset(QStringLiteral("Select ") + QStringList(ColonneTesto.begin(), ColonneTesto.end()).join(u',')
        + QStringLiteral(" From TApparecchi Where 1=0"));
    for (int i = 0; i < NumeroTesti; ++i) l.testi[size_t(i)] = dim->fieldInfo(i).definedSize;
    dim.reset();
    auto cli = cn.openRecordset(QStringLiteral("Select NomeCognome From TClienti Where 1=0"));
    l.nome = cli->fieldInfo(0).definedSize;
    return l;
}

[[noreturn]] void rigaRifiutata(qsizetype riga, const QString& perche)
{
    throw Error(Error::Generic, Fonte, QStringLiteral("Riga %1 del file: ").arg(riga) + perche + NessunaScheda);
}

void controllaLunghezza(qsizetype riga, const QString& valore, const QString& colonna, int massimo)
{
    if (massimo > 0 && valore.size() > massimo)
        rigaRifiutata(
            riga, QStringLiteral("il valore di %1 supera la lunghezza massima di %2 caratteri").arg(colonna).arg(massimo));
}

// One line after the header: discarded (a status line) or read into `lette`.
// The text each column gave on the last line that had it: lines that repeat a principal, a
// brand or a model share one text instead of a copy each. The fields are views of the file's
// lines, which live as long as the run.
class UltimiTesti {
public:
    explicit UltimiTesti(qsizetype colonne) : ultimi_(size_t(colonne)) { }

    // The text `fai` makes of `campo`, the field of column `colonna`.
    template <class Fai> const QString& di(qsizetype colonna, QStringView campo, const Fai& fai)
    {
        Ultimo& u = ultimi_[size_t(colonna)];
        if (!u.letto || campo != u.campo) {
            u.testo = fai(campo);
            u.campo = campo;
            u.letto = true;
        }
        return u.testo;
    }

private:
    struct Ultimo {
        QStringView campo;
        QString testo;
        bool letto = false;
    };
    std::vector<Ultimo> ultimi_;
};

QString testoDi(QStringView campo)
{
    return shared::SostituisciApici(campo.trimmed().toString());
}

QString nomeDi(QStringView campo)
{
    return shared::SostituisciApici(campo.toString());
}

void leggiRiga(qsizetype numero, const QString& testo, const QStringList& intestazioni, const std::vector<Colonna>& mappa,
    const Lunghezze& lunghezze, DateAcquisto& date, UltimiTesti& ultimi, std::vector<RigaLetta>& lette,
    std::vector<Avviso>& avvisi)
{
    // SQLite would keep the text after a NUL and PostgreSQL refuses it: neither stores it.
    if (testo.contains(QChar(u'\0')))
        rigaRifiutata(numero, QStringLiteral("contiene un carattere nullo (NUL), che non si può registrare"));
    // Views: only the fields the mapping takes become texts of their own.
    const QList<QStringView> campi = QStringView(testo).split(u';');
    if (campi.size() != intestazioni.size() || campi.size() < 2 || campi[0].isEmpty() || campi[1].isEmpty()) {
        avvisi.push_back({numero, QStringLiteral("Riga Scartata: ") + inizio(testo) + FineRiga + FineRiga});
        return;
    }
    RigaLetta r;
    r.riga = numero;
    r.acquisto = date.di({});
    bool valori = false;
    for (qsizetype i = 0; i < campi.size(); ++i) {
        const QStringView campo = campi[i];
        const Colonna& c = mappa[size_t(i)];
        if (c.destinazione != Destinazione::Nessuna && !campo.trimmed().isEmpty())
            valori = true;
        switch (c.destinazione) {
        case Destinazione::Nessuna:
            break;
        case Destinazione::Testo: {
            const int t = c.testo;
            r.testi[size_t(t)] = ultimi.di(i, campo, testoDi);
            controllaLunghezza(numero, r.testi[size_t(t)], ColonneTesto[size_t(t)], lunghezze.testi[size_t(t)]);
            if (t == RifDocRic)
                r.etichettaRif = intestazioni[i];
            break;
        }
        case Destinazione::Committente:
            r.committente = ultimi.di(i, campo, nomeDi);
            break;
        case Destinazione::Marca:
            r.marca = ultimi.di(i, campo, nomeDi);
            break;
        case Destinazione::Cliente: {
            const QString& nome = ultimi.di(i, campo, testoDi);
            r.cliente = nome.size() >= 2 ? nome : QString();
            controllaLunghezza(numero, r.cliente, QStringLiteral("NomeCognome"), lunghezze.nome);
            break;
        }
        case Destinazione::DataAcquisto:
            r.acquisto = date.di(campo);
            break;
        }
    }
    // A card with none of the file's values would be a blank card the file never asked for.
    if (!valori) {
        avvisi.push_back({numero,
            QStringLiteral("Riga %1 senza valori da importare, non importata: ").arg(numero) + inizio(testo) + FineRiga});
        return;
    }
    lette.push_back(std::move(r));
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
    void prepara(db::Connection& cn)
    {
        auto rs = cn.openRecordset(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni"));
        if (rs->eof())
            throw Error(3021, Fonte, QStringLiteral("Manca la riga delle impostazioni (TImpostazioni)"));
        statoPredefinito_ = rs->value(0).toInt();
        rs.reset();
        // The highest IDs first: a row committed while the tables are read is past them and
        // is looked at again before the write (guardaAltri).
        ultimoCliente_ = cn.scalar(QStringLiteral("Select Max(ID) From TClienti")).toInt();
        ultimaScheda_ = cn.scalar(QStringLiteral("Select Max(ID) From TApparecchi")).toInt();
        committenti_.perChiave = codiciPerNome(cn, QStringLiteral("Select Codice, Committente From TCommittenti Order By ID"));
        marche_.perChiave = codiciPerNome(cn, QStringLiteral("Select Codice, Marca From TMarche Order By ID"));
        clienti_ = codiciPerNome(cn, QStringLiteral("Select ID, NomeCognome From TClienti Order By ID"));
        auto esistenti
            = cn.openRecordset(QStringLiteral("Select RifDocRic, Cod_Committente From TApparecchi Where Cod_Committente <> 0"));
        for (; !esistenti->eof(); esistenti->moveNext())
            if (const QString rif = esistenti->value(0).toString(); !rif.isEmpty())
                riferimenti_.insert(chiaveDoppione(rif, esistenti->value(1).toInt()));
    }

    void aggiungi(const RigaLetta& r)
    {
        bool committenteIgnoto = false;
        bool marcaIgnota = false;
        const long long committente = codice(r.committente, committenti_, committenteIgnoto);
        const long long marca = codice(r.marca, marche_, marcaIgnota);
        // The customer comes first: a line skipped as a duplicate still creates it.
        SchedaDaScrivere s{&r, committente, marca, 0, -1};
        s.committenteIgnoto = committenteIgnoto;
        s.marcaIgnota = marcaIgnota;
        if (!r.cliente.isEmpty()) {
            // A name as written again (the usual case) needs no case folding.
            auto cliente = perNome_.constFind(r.cliente);
            if (cliente == perNome_.constEnd())
                cliente = perNome_.insert(r.cliente, clienteDi(r));
            s.cliente = cliente->first;
            s.nuovoCliente = cliente->second;
        }
        const QString& rif = r.testi[RifDocRic];
        if (!rif.isEmpty() && committente != 0) {
            // Cards earlier in the file count as those already in the database.
            const QString chiave = chiaveDoppione(rif, committente);
            const qsizetype prima = riferimenti_.size();
            riferimenti_.insert(chiave);
            if (riferimenti_.size() == prima) {
                giaEsiste(r);
                return;
            }
            conRiferimento_.insert(chiave, schede_.size());
        }
        schede_.push_back(s);
    }

    // Takes in what other writers committed since the tables were read, past the highest IDs
    // seen then (every other writer of customers and cards draws its IDs while it holds the
    // writers' lock, and imports take turns, so nothing older comes in later): a customer of a
    // name the run creates is taken instead, a card of a reference the run inserts makes that
    // line a duplicate. `proprie` keeps the run's own rows out once they are in.
    Cambi guardaAltri(db::Connection& cn, const RighePropie& proprie)
    {
        Cambi cambi;
        guardaEliminati(cn, proprie, cambi);
        long long ultimo = ultimoCliente_;
        const auto clientiFra = [&](const QString& dove, const Params& estremi) {
            for (auto rs = cn.openRecordset(
                     QStringLiteral("Select ID, NomeCognome From TClienti Where ") + dove, db::CursorType::ForwardOnly, estremi);
                 !rs->eof(); rs->moveNext()) {
                const long long id = rs->value(0).toInt();
                if (std::binary_search(proprie.clienti.begin(), proprie.clienti.end(), id))
                    continue;
                ultimo = std::max<long long>(ultimo, id);
                const auto nuovo = nuovi_.constFind(chiaveNome(rs->value(1).toString()));
                if (nuovo != nuovi_.constEnd() && trovati_[size_t(*nuovo)] == 0) {
                    trovati_[size_t(*nuovo)] = id;
                    cambi.clienti.push_back(*nuovo);
                }
            }
        };
        // The run's own customers are read back only where other IDs fall among theirs.
        const std::vector<long long>& propri = proprie.clienti;
        if (!propri.empty() && propri.back() - propri.front() + 1 == qsizetype(propri.size())) {
            clientiFra(QStringLiteral("ID > ? And ID < ?"), {Value(ultimoCliente_), Value(propri.front())});
            clientiFra(QStringLiteral("ID > ?"), {Value(std::max<long long>(ultimoCliente_, propri.back()))});
        } else
            clientiFra(QStringLiteral("ID > ?"), {Value(ultimoCliente_)});
        ultimoCliente_ = ultimo;
        // Before the rows go in, the cards past the highest ID; once they are in, through the
        // index of the numbers, the cards numbered past the block (a card numbered once the
        // block was reserved is numbered past it) and those without a number past that ID.
        ultimo = ultimaScheda_;
        const QString dove = proprie.dentro
            ? QStringLiteral("(NumeroScheda > ? Or (NumeroScheda Is Null And ID > ?))")
            : QStringLiteral("ID > ? And (NumeroScheda Is Null Or NumeroScheda < ? Or NumeroScheda > ?)");
        const Params estremi = proprie.dentro ? Params{Value(proprie.ultimo), Value(ultimaScheda_)}
                                              : Params{Value(ultimaScheda_), Value(proprie.primo), Value(proprie.ultimo)};
        for (auto rs = cn.openRecordset(
                 QStringLiteral("Select ID, RifDocRic, Cod_Committente From TApparecchi Where Cod_Committente <> 0 And ") + dove,
                 db::CursorType::ForwardOnly, estremi);
             !rs->eof(); rs->moveNext()) {
            ultimo = std::max<long long>(ultimo, rs->value(0).toInt());
            const QString rif = rs->value(1).toString();
            if (rif.isEmpty())
                continue;
            const auto scheda = conRiferimento_.constFind(chiaveDoppione(rif, rs->value(2).toInt()));
            if (scheda != conRiferimento_.constEnd() && !schede_[*scheda].doppione) {
                schede_[*scheda].doppione = true;
                giaEsiste(*schede_[*scheda].riga);
                cambi.schede.push_back(*scheda);
            }
        }
        if (!proprie.dentro)
            ultimaScheda_ = ultimo;
        return cambi;
    }

    void riserva(size_t righe)
    {
        schede_.reserve(righe);
        riferimenti_.reserve(qsizetype(righe) + riferimenti_.size());
    }

    long long statoPredefinito() const { return statoPredefinito_; }
    // In the order the lines first name them, as they were created one by one.
    const std::vector<NuovoCliente>& nuoviClienti() const { return nuoviClienti_; }
    // For each of them the customer another writer made meanwhile, 0 while the run makes it.
    const std::vector<long long>& trovati() const { return trovati_; }
    std::vector<SchedaDaScrivere>& schede() { return schede_; }

    // The status lines of the lines planned, once: a duplicate is told as such, and a card that
    // goes in without its principal or brand says so.
    std::vector<Avviso> prendiAvvisi()
    {
        std::vector<Avviso> avvisi = std::move(avvisi_);
        avvisi_.clear();
        for (const SchedaDaScrivere& s : schede_) {
            if (s.doppione)
                continue;
            const RigaLetta& r = *s.riga;
            if (s.committenteIgnoto)
                avvisi.push_back(nomeIgnoto(r, QStringLiteral("committente"), r.committente,
                    QStringLiteral("nell'elenco dei committenti"), QStringLiteral("senza committente")));
            if (s.marcaIgnota)
                avvisi.push_back(nomeIgnoto(r, QStringLiteral("marca"), r.marca, QStringLiteral("nell'elenco dei marchi"),
                    QStringLiteral("senza marca")));
        }
        return avvisi;
    }

private:
    // A customer the lines were matched to and that another workstation deleted since (a
    // customer with cards is not deleted, and the run's cards are seen only once committed):
    // as after the deletion, its name becomes a customer the run creates, or finds if another
    // writer made one (guardaAltri, after this); the cards not yet written are given it.
    void guardaEliminati(db::Connection& cn, const RighePropie& proprie, Cambi& cambi)
    {
        if (usati_.isEmpty())
            return;
        QString elenco;
        for (auto it = usati_.cbegin(); it != usati_.cend(); ++it) {
            if (!elenco.isEmpty())
                elenco += u',';
            elenco += QString::number(it.key());
        }
        QSet<long long> presenti;
        for (auto rs = cn.openRecordset(QStringLiteral("Select ID From TClienti Where ID In (") + elenco + u')'); !rs->eof();
             rs->moveNext())
            presenti.insert(rs->value(0).toInt());
        QHash<long long, int> perEliminato;
        for (auto it = usati_.begin(); it != usati_.end();) {
            if (presenti.contains(it.key())) {
                ++it;
                continue;
            }
            const int nuovo = nuovoCliente(it->nome, it->riga);
            cambi.eliminati.emplace_back(it.key(), nuovo);
            perEliminato.insert(it.key(), nuovo);
            it = usati_.erase(it);
        }
        if (perEliminato.isEmpty() || proprie.dentro)
            return;
        for (SchedaDaScrivere& s : schede_)
            if (const auto nuovo = perEliminato.constFind(s.cliente); nuovo != perEliminato.constEnd()) {
                s.cliente = 0;
                s.nuovoCliente = *nuovo;
            }
    }

    void giaEsiste(const RigaLetta& r)
    {
        avvisi_.push_back({r.riga,
            QStringLiteral("Non importata: ") + r.etichettaRif + u' ' + r.testi[RifDocRic] + QStringLiteral(" già esiste")
                + FineRiga});
    }

    // The codes of a table by name, and those found by the names as written (no folding
    // for a name met again).
    struct Codici {
        QHash<QString, long long> perChiave;
        QHash<QString, long long> trovati;
    };

    // The customer of a name: its ID when it is there, else the new customer the run creates.
    std::pair<long long, int> clienteDi(const RigaLetta& r)
    {
        if (const auto it = clienti_.constFind(chiaveNome(r.cliente)); it != clienti_.constEnd()) {
            if (!usati_.contains(*it))
                usati_.insert(*it, {r.cliente, r.riga});
            return {*it, -1};
        }
        return {0, nuovoCliente(r.cliente, r.riga)};
    }

    // The index of the customer of a name the run creates, first named by line `riga`.
    int nuovoCliente(const QString& nome, qsizetype riga)
    {
        const QString chiave = chiaveNome(nome);
        auto nuovo = nuovi_.constFind(chiave);
        if (nuovo == nuovi_.constEnd()) {
            nuovo = nuovi_.insert(chiave, int(nuoviClienti_.size()));
            nuoviClienti_.push_back({nome, riga});
            trovati_.push_back(0);
        }
        return *nuovo;
    }

    // A principal or brand by name; one that is not there leaves the card without it (0) and
    // sets `ignoto`.
    static long long codice(const QString& nome, Codici& codici, bool& ignoto)
    {
        if (nome.isEmpty())
            return 0;
        if (const auto it = codici.trovati.constFind(nome); it != codici.trovati.constEnd())
            return *it;
        if (const auto it = codici.perChiave.constFind(chiaveNome(nome)); it != codici.perChiave.constEnd()) {
            codici.trovati.insert(nome, *it);
            return *it;
        }
        ignoto = true;
        return 0;
    }

    // A name that is not there, named with the list the user keeps it in.
    static Avviso nomeIgnoto(
        const RigaLetta& r, const QString& cosa, const QString& nome, const QString& dove, const QString& esito)
    {
        return {r.riga,
            QStringLiteral("Riga %1: %2 \"%3\" non presente %4, scheda importata %5")
                    .arg(r.riga)
                    .arg(cosa, inizio(nome, 60), dove, esito)
                + FineRiga};
    }

    long long statoPredefinito_ = 0;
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

int& attesaTurno()
{
    static int ms = AttesaTurnoMs;
    return ms;
}

// The turn of an import. Where the rows are written in one write transaction of the run's
// connection (no numbers reserved ahead: one writer at a time, SQLite) the turn is that
// transaction's write lock, taken when the write begins; elsewhere an import lock held on a
// connection of its own for as long as the run's reading and write last (its transactions
// come and go; a killed run's turn goes with its connection). While another holds it, the
// wait goes on as long as the other does, told once, in steps between which the window
// answers; none when the operator cancels.
class Turno {
public:
    Turno(db::Connection& cn, const ScriviStato& stato, const Avanzamento& avanzamento, qsizetype totale)
        : cn_(cn), stato_(stato), avanzamento_(avanzamento), totale_(totale), scrittura_(cn.numberReservations() == nullptr)
    {
    }

    // A run that ends without concludi leaves nothing: the write lock's transaction rolls back.
    ~Turno()
    {
        if (!aperta_)
            return;
        try {
            cn_.rollbackTrans();
        } catch (...) {
            // The failure that ended the run is the one to report; a closed connection has rolled back.
        }
    }
    Turno(const Turno&) = delete;
    Turno& operator=(const Turno&) = delete;

    // Before the tables are read; false when the operator cancelled the wait.
    bool perLeggere()
    {
        if (scrittura_)
            return true;
        const QString turnoImportazioni = QStringLiteral("CaricaPratiche");
        blocco_ = db::Connection::open(cn_.connectionString());
        blocco_->beginTrans();
        return attendi([&](int ms) { return blocco_->lockCounterWithin(turnoImportazioni, ms); });
    }

    // Before the rows are written; the same. Where the turn is the write lock, the run's write
    // transaction is open from here to concludi. The engine's own wait for that lock gives up
    // after its busy time: a step is a try without waiting, the pause after it the step's.
    bool perScrivere()
    {
        if (!scrittura_)
            return true;
        aperta_ = attendi([&](int ms) {
            if (cn_.tryBeginWriteTrans())
                return true;
            QThread::msleep(unsigned(ms));
            return false;
        });
        return aperta_;
    }

    // Once the rows are written: they are committed and the turn goes to the next run.
    void concludi()
    {
        if (aperta_) {
            cn_.commitTrans();
            aperta_ = false;
        }
        if (blocco_)
            blocco_->rollbackTrans();
    }

private:
    // `prova` takes the turn waiting at most the milliseconds it is given: false while another
    // holds it.
    bool attendi(const std::function<bool(int ms)>& prova)
    {
        try {
            if (prova(0))
                return true;
            const db::LockWait attesa;
            stato_(QStringLiteral("In attesa che finisca un'altra importazione di schede…") + FineRiga);
            do {
                if (avanzamento_ && !avanzamento_(0, totale_))
                    return false;
            } while (!prova(attesaTurno()));
        } catch (const db::DbError& e) {
            // An engine whose lock gives up by itself.
            if (e.number() != db::DbError::Busy)
                throw;
            throw Error(
                e.number(), Fonte, QStringLiteral("Un'altra importazione di schede è in corso: riprova quando sarà terminata"));
        }
        return true;
    }

    db::Connection& cn_;
    const ScriviStato& stato_;
    const Avanzamento& avanzamento_;
    const qsizetype totale_;
    const bool scrittura_; // the turn is the write lock of the run's own write transaction
    bool aperta_ = false; // that transaction is open
    std::unique_ptr<db::Connection> blocco_; // the import lock's connection
};

SosteImportazione& soste()
{
    static SosteImportazione s;
    return s;
}

void sosta(const std::function<void()>& punto)
{
    if (punto)
        punto();
}

} // namespace

void impostaSoste(SosteImportazione s)
{
    soste() = std::move(s);
}

void impostaAttesaTurno(int ms)
{
    attesaTurno() = ms;
}

EsitoImportazione importaPratiche(db::Connection& cn, const FileCsv& file, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento)
{
    EsitoImportazione esito;
    const QStringList& righe = file.righe;
    if (righe.isEmpty())
        return esito;
    const QStringList intestazioni = righe.constFirst().split(u';');
    if (intestazioni.size() > MassimoColonne)
        throw Error(Error::Generic, Fonte,
            QStringLiteral("Il file ha %1 colonne: se ne possono importare al massimo %2. Nessuna scheda importata.")
                .arg(intestazioni.size())
                .arg(MassimoColonne));
    const std::vector<Colonna> mappa = mappaColonne(intestazioni, mappatura);
    // Another layout, another encoding or no text at all: every line would be a blank card.
    if (std::none_of(mappa.begin(), mappa.end(), [](const Colonna& c) { return c.destinazione != Destinazione::Nessuna; })) {
        QStringList attese;
        for (const RigaMappatura& r : mappatura)
            if (campoNoto(r.nomeCampo) && !attese.contains(r.nomeColonna))
                attese << r.nomeColonna;
        throw Error(Error::Generic, Fonte,
            QStringLiteral("Nessuna intestazione del file corrisponde alla mappatura delle colonne. Attese: %1; trovate: %2. "
                           "Nessuna scheda importata.")
                .arg(attese.isEmpty() ? QStringLiteral("nessuna") : elenco(attese), elenco(intestazioni)));
    }
    const qsizetype totale = righe.size() - 1;

    // Everything the file holds is read and checked before the write transaction opens.
    std::vector<Avviso> avvisi;
    for (const qsizetype r : file.righeNonUtf8)
        avvisi.push_back({r,
            QStringLiteral("Riga %1: un byte non valido in UTF-8 è stato letto come \"%2\"").arg(r).arg(QChar(0xFFFD))
                + FineRiga});
    // The status lines in the order of the file, those of the lines before `finoA` only.
    Piano piano;
    const auto scriviAvvisi = [&](qsizetype finoA, const QString& coda) {
        std::vector<Avviso> avvisiScrittura = piano.prendiAvvisi();
        avvisi.insert(
            avvisi.end(), std::make_move_iterator(avvisiScrittura.begin()), std::make_move_iterator(avvisiScrittura.end()));
        std::stable_sort(avvisi.begin(), avvisi.end(), [](const Avviso& a, const Avviso& b) { return a.riga < b.riga; });
        QString testo;
        for (const Avviso& a : avvisi)
            if (a.riga < finoA)
                testo += a.testo;
        testo += coda;
        if (!testo.isEmpty())
            stato(testo);
    };
    const auto annullata = [&] {
        stato(QStringLiteral("Importazione annullata: nessuna scheda importata.") + FineRiga);
        esito.annullata = true;
        return esito;
    };
    std::vector<RigaLetta> lette;
    lette.reserve(size_t(totale));
    const Lunghezze lunghezze = leggiLunghezze(cn);
    DateAcquisto date;
    UltimiTesti ultimi(intestazioni.size());
    for (qsizetype i = 1; i < righe.size(); ++i) {
        try {
            leggiRiga(i + 1, righe[i], intestazioni, mappa, lunghezze, date, ultimi, lette, avvisi);
        } catch (const Error&) {
            // What the lines before it gave stays told.
            scriviAvvisi(i + 1, QString());
            throw;
        }
        if (avanzamento && !avanzamento(i, totale))
            return annullata();
    }

    qsizetype corrente = 0;
    try {
        // Imports take turns, to their commit; saves go on meanwhile.
        Turno turno(cn, stato, avanzamento, totale);
        if (!turno.perLeggere())
            return annullata();
        piano.prepara(cn);
        sosta(soste().dopoLettura);
        piano.riserva(lette.size());
        for (const RigaLetta& r : lette) piano.aggiungi(r);
        std::vector<SchedaDaScrivere>& schede = piano.schede();
        const Value ingresso(oggi);
        const long long blocco = qsizetype(schede.size());
        RighePropie proprie;
        std::vector<long long> idClienti;
        if (!turno.perScrivere())
            return annullata();
        // The numbers are the run's before its rows go in: a card saved meanwhile on another
        // workstation takes the next one past them, without waiting for the rows.
        const db::TransactionEnd fine = db::writeWithReservedNumbers(
            cn, shared::ContatoreSchede, QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"), blocco,
            [&](long long primo) {
                // A repeated attempt (a busy database) starts from its own fresh state.
                corrente = 0;
                proprie = {{}, primo, primo + blocco - 1, false};
                piano.guardaAltri(cn, proprie);
                const std::vector<NuovoCliente>& nuovi = piano.nuoviClienti();
                const std::vector<long long>& trovati = piano.trovati();
                // Created in the order the lines first name them (the name of a customer
                // deleted meanwhile comes last in nuovi).
                std::vector<size_t> ordine;
                for (size_t i = 0; i < nuovi.size(); ++i)
                    if (trovati[i] == 0)
                        ordine.push_back(i);
                std::stable_sort(ordine.begin(), ordine.end(), [&](size_t a, size_t b) { return nuovi[a].riga < nuovi[b].riga; });
                std::vector<Params> daCreare;
                daCreare.reserve(ordine.size());
                for (const size_t i : ordine) daCreare.push_back({nuovi[i].nome});
                proprie.clienti
                    = db::BatchInsert::insertGetIds(cn, QStringLiteral("TClienti"), {QStringLiteral("NomeCognome")}, daCreare);
                idClienti.assign(trovati.begin(), trovati.end());
                for (size_t k = 0; k < ordine.size(); ++k) idClienti[ordine[k]] = proprie.clienti[k];
                std::sort(proprie.clienti.begin(), proprie.clienti.end());
                proprie.dentro = true;
                db::BatchInsert inserimento(cn, QStringLiteral("TApparecchi"), ColonneScheda);
                long long numero = primo;
                for (SchedaDaScrivere& s : schede) {
                    if (s.doppione)
                        continue;
                    const RigaLetta& r = *s.riga;
                    corrente = r.riga;
                    s.numero = numero++;
                    const auto& t = r.testi;
                    inserimento.add({s.numero, ingresso, Value::null(), piano.statoPredefinito(), s.marca, t[RifDocRic],
                        s.committente, s.nuovoCliente >= 0 ? idClienti[size_t(s.nuovoCliente)] : s.cliente, t[Modello],
                        t[SerialNumber], t[SerialNumber2], t[DifettoSegnalato], t[NoteInterne], r.acquisto,
                        t[AccessoriConsegnati], t[RifDDTEntrataComm]});
                    if (avanzamento && !avanzamento(r.riga - 1, totale))
                        return db::TransactionEnd::Cancel;
                }
                corrente = 0;
                inserimento.flush();
                sosta(soste().primaDelCommit);
                return db::TransactionEnd::Commit;
            },
            [&] {
                // Under the writers' lock, short: what came in while the rows went in. A
                // customer deleted meanwhile is made again (or taken, if another writer made
                // one of its name) for the run's cards; a customer made meanwhile takes the
                // run's cards of its name and the run's copy goes; a card of a reference makes
                // the run's card of it a duplicate.
                const Cambi cambi = piano.guardaAltri(cn, proprie);
                const std::vector<NuovoCliente>& nuovi = piano.nuoviClienti();
                for (const auto& [eliminato, c] : cambi.eliminati) {
                    const long long trovato = piano.trovati()[size_t(c)];
                    const long long id = trovato != 0
                        ? trovato
                        : cn.insertGetId(
                            QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {Value(nuovi[size_t(c)].nome)});
                    cn.execute(QStringLiteral("Update TApparecchi Set ID_Cliente = ? Where ID_Cliente = ? And NumeroScheda >= ? "
                                              "And NumeroScheda <= ?"),
                        {Value(id), Value(eliminato), Value(proprie.primo), Value(proprie.ultimo)});
                }
                for (const int c : cambi.clienti) {
                    // The name of a customer deleted meanwhile has just been given above.
                    if (size_t(c) >= idClienti.size())
                        continue;
                    const Value proprio(idClienti[size_t(c)]);
                    cn.execute(QStringLiteral("Update TApparecchi Set ID_Cliente = ? Where ID_Cliente = ?"),
                        {Value(piano.trovati()[size_t(c)]), proprio});
                    cn.execute(QStringLiteral("Delete From TClienti Where ID = ?"), {proprio});
                }
                for (const size_t s : cambi.schede)
                    cn.execute(QStringLiteral("Delete From TApparecchi Where NumeroScheda = ?"), {Value(schede[s].numero)});
                sosta(soste().sottoIlBlocco);
            });
        if (fine == db::TransactionEnd::Cancel)
            return annullata();
        turno.concludi();
        esito.inserite = int(std::count_if(schede.begin(), schede.end(), [](const SchedaDaScrivere& s) { return !s.doppione; }));
    } catch (const std::exception& e) {
        // The status lines of the lines before the failing one stay, as they were written.
        scriviAvvisi(corrente > 0 ? corrente : std::numeric_limits<qsizetype>::max(), QString());
        const QString dove = corrente > 0 ? QStringLiteral("Riga %1 del file: ").arg(corrente) : QString();
        throw Error(errorNumber(e), Fonte, dove + errorDescription(e) + NessunaScheda);
    }
    scriviAvvisi(std::numeric_limits<qsizetype>::max(),
        QStringLiteral("Totale righe importate: ") + QString::number(esito.inserite) + FineRiga);
    return esito;
}

EsitoImportazione importaPratiche(db::Connection& cn, const QStringList& righe, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento)
{
    return importaPratiche(cn, FileCsv{righe, {}}, mappatura, oggi, stato, avanzamento);
}

EsitoImportazione importaFileCsv(db::Connection& cn, const QString& percorso, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento)
{
    if (percorso.isEmpty())
        return {};
    return importaPratiche(cn, leggiFileCsv(percorso), mappatura, oggi, stato, avanzamento);
}

} // namespace fx::cardimport
