#include "card_import/Scrittura.h"

#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/Counters.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/ItalianFormat.h"
#include "shared/NumeroScheda.h"

#include <algorithm>

namespace fx::cardimport::importazione {

namespace {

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

void sosta(const std::function<void()>& punto)
{
    if (punto)
        punto();
}

} // namespace

Scrittura::Scrittura(db::Connection& cn, Piano& piano, const QDate& oggi, const Avanzamento& avanzamento, qsizetype totale,
    const SosteImportazione& soste)
    : cn_(cn), piano_(piano), oggi_(oggi), avanzamento_(avanzamento), totale_(totale), soste_(soste)
{
}

// The numbers are the run's before its rows go in: a card saved meanwhile on another
// workstation takes the next one past them, without waiting for the rows.
db::TransactionEnd Scrittura::scrivi()
{
    blocco_ = qsizetype(piano_.schede().size());
    // Numbers past the column, known before the block is reserved (a server keeps its blocks
    // in a column of the same size): the line that would take the first of them.
    const db::ColumnLimits numeri = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"));
    const long long oltre = numeri.whole.maximum - shared::AnteprimaNumeroScheda(cn_) + 1;
    if (oltre < blocco_) {
        corrente_ = piano_.schede()[size_t(std::max<long long>(oltre, 0))].riga->riga;
        throw db::DbError(db::ValueDoesNotFit, numeri.refusal(Value(numeri.whole.maximum + 1)));
    }
    return db::writeWithReservedNumbers(
        cn_, shared::ContatoreSchede, QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"), blocco_,
        [this](long long primo) { return righe(primo); }, [this] { sottoIlBlocco(); });
}

db::TransactionEnd Scrittura::righe(long long primo)
{
    // A repeated attempt (a busy database) starts from its own fresh state.
    corrente_ = 0;
    proprie_ = {{}, primo, primo + blocco_ - 1, false};
    piano_.guardaAltri(cn_, proprie_);
    const std::vector<NuovoCliente>& nuovi = piano_.nuoviClienti();
    const std::vector<long long>& trovati = piano_.trovati();
    // Created in the order the lines first name them (the name of a customer deleted
    // meanwhile comes last in nuovi).
    std::vector<size_t> ordine;
    for (size_t i = 0; i < nuovi.size(); ++i)
        if (trovati[i] == 0)
            ordine.push_back(i);
    std::stable_sort(ordine.begin(), ordine.end(), [&](size_t a, size_t b) { return nuovi[a].riga < nuovi[b].riga; });
    std::vector<Params> daCreare;
    daCreare.reserve(ordine.size());
    for (const size_t i : ordine) daCreare.push_back({nuovi[i].nome});
    proprie_.clienti = creaClienti(daCreare, ordine);
    idClienti_.assign(trovati.begin(), trovati.end());
    for (size_t k = 0; k < ordine.size(); ++k) idClienti_[ordine[k]] = proprie_.clienti[k];
    std::sort(proprie_.clienti.begin(), proprie_.clienti.end());
    proprie_.dentro = true;
    db::BatchInsert inserimento(cn_, QStringLiteral("TApparecchi"), ColonneScheda);
    const Value ingresso(oggi_);
    // What the run gives its cards: a number, a state or a new customer's ID past the card's
    // column (another writer numbered past the block meanwhile, a table's counter past 32 bits)
    // stops the run at the first line that would hold it.
    const db::ColumnLimits numeri = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("NumeroScheda"));
    const db::ColumnLimits stato = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("ID_StatoRip"));
    const db::ColumnLimits cliente = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("ID_Cliente"));
    const auto controlla = [](const db::ColumnLimits& campo, long long valore) {
        if (!campo.whole.contains(valore))
            throw db::DbError(db::ValueDoesNotFit, campo.refusal(Value(valore)));
    };
    long long numero = primo;
    bool annullata = false;
    // Every value of a card was checked against its column above and when the file was read
    // (texts, dates, codes): the engine's checks of each row would only repeat it, at most of
    // the write's cost in a large file.
    cn_.withoutRowChecks([&] {
        for (SchedaDaScrivere& s : piano_.schede()) {
            if (s.doppione)
                continue;
            const RigaLetta& r = *s.riga;
            corrente_ = r.riga;
            s.numero = numero++;
            const long long idCliente = s.nuovoCliente >= 0 ? idClienti_[size_t(s.nuovoCliente)] : s.cliente;
            controlla(numeri, s.numero);
            controlla(stato, piano_.statoPredefinito());
            controlla(cliente, idCliente);
            const auto& t = r.testi;
            inserimento.add({s.numero, ingresso, Value::null(), piano_.statoPredefinito(), s.marca, t[RifDocRic], s.committente,
                idCliente, t[Modello], t[SerialNumber], t[SerialNumber2], t[DifettoSegnalato], t[NoteInterne], r.acquisto,
                t[AccessoriConsegnati], t[RifDDTEntrataComm]});
            if (avanzamento_ && !avanzamento_(r.riga - 1, totale_)) {
                annullata = true;
                return;
            }
        }
        corrente_ = 0;
        inserimento.flush();
    });
    if (annullata)
        return db::TransactionEnd::Cancel;
    sosta(soste_.primaDelCommit);
    return db::TransactionEnd::Commit;
}

// The run's new customers, in the order of their lines. When the customers' counter has come
// to its end (a new ID past 32 bits, which the cards' column cannot hold either) the run stops
// at the line of the first customer left without one: a single insert beside the refused
// ones, undone with them, tells how many would still have fitted.
std::vector<long long> Scrittura::creaClienti(const std::vector<Params>& daCreare, const std::vector<size_t>& ordine)
{
    if (daCreare.empty())
        return {};
    const QString punto = QStringLiteral("fx_clienti_importati");
    cn_.savepoint(punto);
    try {
        std::vector<long long> id
            = db::BatchInsert::insertGetIds(cn_, QStringLiteral("TClienti"), {QStringLiteral("NomeCognome")}, daCreare);
        cn_.releaseSavepoint(punto);
        return id;
    } catch (const db::DbError& e) {
        if (!cn_.undoSavepoint(punto))
            throw;
        const db::ColumnLimits cliente = schema::limitiColonna(QStringLiteral("TApparecchi"), QStringLiteral("ID_Cliente"));
        long long prossimo = 0;
        cn_.savepoint(punto);
        try {
            prossimo = cn_.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), daCreare.front());
        } catch (const db::DbError&) {
            prossimo = cliente.whole.maximum + 1;
        }
        if (!cn_.undoSavepoint(punto))
            throw;
        const long long entrano = std::max(0LL, cliente.whole.maximum - prossimo + 1);
        if (entrano >= static_cast<long long>(daCreare.size()))
            throw;
        const NuovoCliente& primo = piano_.nuoviClienti()[ordine[size_t(entrano)]];
        corrente_ = primo.riga;
        throw db::DbError(db::ValueDoesNotFit,
            QStringLiteral("Il nuovo cliente \"%1\" non può essere creato: i codici dei clienti sono arrivati al massimo che "
                           "le schede possono tenere (%2). Chiamare l'assistenza.")
                .arg(primo.nome, italian::format(double(cliente.whole.maximum), QStringLiteral("#,##0"))));
    }
}

// Under the writers' lock, short: what came in while the rows went in. A customer deleted
// meanwhile is made again (or taken, if another writer made one of its name) for the run's
// cards; a customer made meanwhile takes the run's cards of its name and the run's copy goes;
// a card of a reference makes the run's card of it a duplicate.
void Scrittura::sottoIlBlocco()
{
    const Cambi cambi = piano_.guardaAltri(cn_, proprie_);
    const std::vector<NuovoCliente>& nuovi = piano_.nuoviClienti();
    for (const auto& [eliminato, c] : cambi.eliminati) {
        const long long trovato = piano_.trovati()[size_t(c)];
        const long long id = trovato != 0
            ? trovato
            : cn_.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {Value(nuovi[size_t(c)].nome)});
        cn_.execute(QStringLiteral("Update TApparecchi Set ID_Cliente = ? Where ID_Cliente = ? And NumeroScheda >= ? "
                                   "And NumeroScheda <= ?"),
            {Value(id), Value(eliminato), Value(proprie_.primo), Value(proprie_.ultimo)});
    }
    for (const int c : cambi.clienti) {
        // The name of a customer deleted meanwhile has just been given above.
        if (size_t(c) >= idClienti_.size())
            continue;
        const Value proprio(idClienti_[size_t(c)]);
        cn_.execute(QStringLiteral("Update TApparecchi Set ID_Cliente = ? Where ID_Cliente = ?"),
            {Value(piano_.trovati()[size_t(c)]), proprio});
        cn_.execute(QStringLiteral("Delete From TClienti Where ID = ?"), {proprio});
    }
    for (const size_t s : cambi.schede)
        cn_.execute(QStringLiteral("Delete From TApparecchi Where NumeroScheda = ?"), {Value(piano_.schede()[s].numero)});
    sosta(soste_.sottoIlBlocco);
}

} // namespace fx::cardimport::importazione
