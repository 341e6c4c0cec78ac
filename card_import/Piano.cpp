// The matching pass of an import: the lines read matched against the tables as they stand,
// and what other writers commit meanwhile taken in again.
#include "card_import/Piano.h"

#include "platform/db/Connection.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/Error.h"

#include <QLocale>
#include <algorithm>
#include <charconv>

namespace fx::cardimport::importazione {

namespace {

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

// Made for every line of a file: the parts go into one text, allocated once.
QString chiaveDoppione(const QString& riferimento, long long committente)
{
    const QString piegato = chiaveNome(riferimento);
    char cifre[24];
    const qsizetype n = std::to_chars(cifre, cifre + sizeof cifre, committente).ptr - cifre;
    QString chiave;
    chiave.reserve(n + 1 + piegato.size());
    chiave.append(QLatin1String(cifre, n));
    chiave.append(u'\x1f');
    chiave.append(piegato);
    return chiave;
}

// A name that is not there, named with the list the user keeps it in.
Avviso nomeIgnoto(const RigaLetta& r, const QString& cosa, const QString& nome, const QString& dove, const QString& esito)
{
    return {r.riga,
        QStringLiteral("Riga %1: %2 \"%3\" non presente %4, scheda importata %5")
                .arg(r.riga)
                .arg(cosa, inizio(nome, 60), dove, esito)
            + FineRiga};
}

} // namespace

void Piano::prepara(db::Connection& cn)
{
    auto rs = cn.openRecordset(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni"));
    if (rs->eof())
        throw Error(3021, Fonte, QStringLiteral("Manca la riga delle impostazioni (TImpostazioni)"));
    statoPredefinito_ = rs->value(0).toInt();
    rs.reset();
    campoCommittente_ = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("Cod_Committente"));
    campoMarca_ = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("Cod_Marca"));
    campoCliente_ = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("ID_Cliente"));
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

void Piano::riserva(size_t righe)
{
    schede_.reserve(righe);
    riferimenti_.reserve(qsizetype(righe) + riferimenti_.size());
}

void Piano::aggiungi(const RigaLetta& r)
{
    bool committenteIgnoto = false;
    bool marcaIgnota = false;
    const long long committente = codice(r.committente, committenti_, committenteIgnoto);
    const long long marca = codice(r.marca, marche_, marcaIgnota);
    if (fuoriLimiti(r, campoCommittente_, committente, QStringLiteral("del committente"), r.committente)
        || fuoriLimiti(r, campoMarca_, marca, QStringLiteral("della marca"), r.marca))
        return;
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
        if (fuoriLimiti(r, campoCliente_, s.cliente, QStringLiteral("del cliente"), r.cliente))
            return;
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

Cambi Piano::guardaAltri(db::Connection& cn, const RighePropie& proprie)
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

int Piano::inserite() const
{
    return int(std::count_if(schede_.begin(), schede_.end(), [](const SchedaDaScrivere& s) { return !s.doppione; }));
}

std::vector<Avviso> Piano::prendiAvvisi()
{
    std::vector<Avviso> avvisi = std::move(avvisi_);
    avvisi_.clear();
    return avvisi;
}

std::vector<Avviso> Piano::noteDelleSchede() const
{
    std::vector<Avviso> note;
    for (const SchedaDaScrivere& s : schede_) {
        if (s.doppione)
            continue;
        const RigaLetta& r = *s.riga;
        if (s.committenteIgnoto)
            note.push_back(nomeIgnoto(r, QStringLiteral("committente"), r.committente,
                QStringLiteral("nell'elenco dei committenti"), QStringLiteral("senza committente")));
        if (s.marcaIgnota)
            note.push_back(nomeIgnoto(
                r, QStringLiteral("marca"), r.marca, QStringLiteral("nell'elenco dei marchi"), QStringLiteral("senza marca")));
    }
    return note;
}

// A customer the lines were matched to and that another workstation deleted since (a
// customer with cards is not deleted, and the run's cards are seen only once committed):
// as after the deletion, its name becomes a customer the run creates, or finds if another
// writer made one (guardaAltri, after this); the cards not yet written are given it.
void Piano::guardaEliminati(db::Connection& cn, const RighePropie& proprie, Cambi& cambi)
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

void Piano::giaEsiste(const RigaLetta& r)
{
    avvisi_.push_back({r.riga,
        QStringLiteral("Non importata: ") + r.etichettaRif + u' ' + r.testi[RifDocRic] + QStringLiteral(" già esiste")
            + FineRiga});
}

bool Piano::fuoriLimiti(
    const RigaLetta& r, const db::ColumnLimits& campo, long long codice, const QString& di, const QString& nome)
{
    if (campo.whole.contains(codice))
        return false;
    const QLocale italiano(QLocale::Italian);
    avvisi_.push_back({r.riga,
        QStringLiteral("Riga %1: il codice %2 %3 \"%4\" è fuori dai limiti del campo %5 (da %6 a %7), scheda non importata")
                .arg(r.riga)
                .arg(codice)
                .arg(di, inizio(nome, 60), campo.column, italiano.toString(campo.whole.minimum),
                    italiano.toString(campo.whole.maximum))
            + FineRiga});
    return true;
}

// The customer of a name: its ID when it is there, else the new customer the run creates.
std::pair<long long, int> Piano::clienteDi(const RigaLetta& r)
{
    if (const auto it = clienti_.constFind(chiaveNome(r.cliente)); it != clienti_.constEnd()) {
        if (!usati_.contains(*it))
            usati_.insert(*it, {r.cliente, r.riga});
        return {*it, -1};
    }
    return {0, nuovoCliente(r.cliente, r.riga)};
}

// The index of the customer of a name the run creates, first named by line `riga`.
int Piano::nuovoCliente(const QString& nome, qsizetype riga)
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
long long Piano::codice(const QString& nome, Codici& codici, bool& ignoto)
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

} // namespace fx::cardimport::importazione
