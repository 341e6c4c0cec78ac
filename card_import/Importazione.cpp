#include "card_import/Importazione.h"

#include "card_import/FileCsv.h"
#include "platform/db/Connection.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "shared/SqlLiterals.h"

#include <QHash>
#include <QSet>
#include <array>

namespace fx::cardimport {

namespace {

const QString Fonte = QStringLiteral("CaricaPratiche");
const QString FineRiga = QStringLiteral("\r\n");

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

// The target of each heading: the last grid row with exactly that heading.
std::vector<Colonna> mappaColonne(const QStringList& intestazioni, const std::vector<RigaMappatura>& mappatura)
{
    std::vector<Colonna> mappa;
    for (const QString& intestazione : intestazioni) {
        Colonna c;
        for (const RigaMappatura& r : mappatura)
            if (r.nomeColonna == intestazione)
                c = colonnaDi(r.nomeCampo);
        mappa.push_back(c);
    }
    return mappa;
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

[[noreturn]] void troppoLungo(const QString& colonna, int massimo)
{
    throw Error(Error::Generic, Fonte,
        QStringLiteral("Il valore di %1 supera la lunghezza massima di %2 caratteri").arg(colonna).arg(massimo));
}

class Importazione {
public:
    Importazione(db::Connection& cn, const QDate& oggi, const ScriviStato& stato) : cn_(cn), oggi_(oggi), stato_(stato) { }

    void prepara()
    {
        auto rs = cn_.openRecordset(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni"));
        if (rs->eof())
            throw Error(3021, Fonte, QStringLiteral("Manca la riga delle impostazioni (TImpostazioni)"));
        statoPredefinito_ = rs->value(0).toInt();
        rs.reset();
        ultimo_ = cn_.scalar(QStringLiteral("Select Max(NumeroScheda) as Ultimo From TApparecchi")).toInt();

        // The columns' declared sizes: a value that does not fit fails its line, as the
        // schema's sizes are what every window of the suite relies on.
        QString elenco = QStringLiteral("NomeCognome");
        auto dim = cn_.openRecordset(QStringLiteral("Select ") + QStringList(ColonneTesto.begin(), ColonneTesto.end()).join(u',')
            + QStringLiteral(" From TApparecchi Where 1=0"));
        for (int i = 0; i < NumeroTesti; ++i) lunghezze_[size_t(i)] = dim->fieldInfo(i).definedSize;
        dim.reset();
        auto cli = cn_.openRecordset(QStringLiteral("Select NomeCognome From TClienti Where 1=0"));
        lunghezzaNome_ = cli->fieldInfo(0).definedSize;
        cli.reset();

        committenti_ = codiciPerNome(cn_, QStringLiteral("Select Codice, Committente From TCommittenti Order By ID"));
        marche_ = codiciPerNome(cn_, QStringLiteral("Select Codice, Marca From TMarche Order By ID"));
        clienti_ = codiciPerNome(cn_, QStringLiteral("Select ID, NomeCognome From TClienti Order By ID"));
        auto esistenti
            = cn_.openRecordset(QStringLiteral("Select RifDocRic, Cod_Committente From TApparecchi Where Cod_Committente <> 0"));
        for (; !esistenti->eof(); esistenti->moveNext())
            if (const QString rif = esistenti->value(0).toString(); !rif.isEmpty())
                riferimenti_.insert(chiaveDoppione(rif, esistenti->value(1).toInt()));
    }

    // One line of the file after the header: discarded, skipped or inserted.
    void riga(const QString& testo, const QStringList& intestazioni, const std::vector<Colonna>& mappa)
    {
        const QStringList campi = testo.split(u';');
        if (campi.size() != intestazioni.size() || campi.size() < 2 || campi[0].isEmpty() || campi[1].isEmpty()) {
            stato_(QStringLiteral("Riga Scartata: ") + testo + FineRiga + FineRiga);
            return;
        }
        std::array<QString, NumeroTesti> testi;
        long long committente = 0;
        long long marca = 0;
        long long cliente = 0;
        QDate acquisto(2000, 1, 1);
        QString etichettaRif;
        for (qsizetype i = 0; i < campi.size(); ++i) {
            const QString& campo = campi[i];
            switch (mappa[size_t(i)].destinazione) {
            case Destinazione::Nessuna:
                break;
            case Destinazione::Testo: {
                const int t = mappa[size_t(i)].testo;
                testi[size_t(t)] = shared::SostituisciApici(campo.trimmed());
                if (lunghezze_[size_t(t)] > 0 && testi[size_t(t)].size() > lunghezze_[size_t(t)])
                    troppoLungo(ColonneTesto[size_t(t)], lunghezze_[size_t(t)]);
                if (t == RifDocRic)
                    etichettaRif = intestazioni[i];
                break;
            }
            case Destinazione::Committente:
                committente = committenti_.value(chiaveNome(shared::SostituisciApici(campo)), 0);
                break;
            case Destinazione::Marca:
                marca = marche_.value(chiaveNome(shared::SostituisciApici(campo)), 0);
                break;
            case Destinazione::Cliente:
                cliente = clienteDi(shared::SostituisciApici(campo.trimmed()));
                break;
            case Destinazione::DataAcquisto:
                acquisto = italian::parseDate(campo.trimmed()).value_or(QDate(2000, 1, 1));
                break;
            }
        }

        const QString& rif = testi[RifDocRic];
        const QString doppione = chiaveDoppione(rif, committente);
        const bool controllo = !rif.isEmpty() && committente != 0;
        if (controllo && riferimenti_.contains(doppione)) {
            stato_(QStringLiteral("Non importata: ") + etichettaRif + u' ' + rif + QStringLiteral(" già esiste") + FineRiga);
            return;
        }
        Params p{ultimo_ + 1, oggi_, statoPredefinito_, marca, rif, committente, cliente};
        for (int t = Modello; t <= NoteInterne; ++t) p.emplace_back(testi[size_t(t)]);
        p.emplace_back(acquisto);
        p.emplace_back(testi[AccessoriConsegnati]);
        p.emplace_back(testi[RifDDTEntrataComm]);
        cn_.execute(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, DataRiparazione, ID_StatoRip, Cod_Marca, "
                           "RifDocRic, Cod_Committente, ID_Cliente, Modello, SerialNumber, SerialNumber2, "
                           "DifettoSegnalato, NoteInterne, DataDocAcquisto, AccessoriConsegnati, RifDDTEntrataComm) "
                           "VALUES (?, ?, Null, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            p);
        ++ultimo_;
        ++inserite_;
        if (controllo)
            riferimenti_.insert(doppione);
    }

    int inserite() const { return inserite_; }

private:
    // A name of two characters or more: its customer, created when there is none.
    long long clienteDi(const QString& nome)
    {
        if (nome.size() < 2)
            return 0;
        const QString chiave = chiaveNome(nome);
        if (const auto it = clienti_.constFind(chiave); it != clienti_.constEnd())
            return *it;
        if (lunghezzaNome_ > 0 && nome.size() > lunghezzaNome_)
            troppoLungo(QStringLiteral("NomeCognome"), lunghezzaNome_);
        const long long id = cn_.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) values (?)"), {nome});
        clienti_.insert(chiave, id);
        return id;
    }

    db::Connection& cn_;
    QDate oggi_;
    const ScriviStato& stato_;
    long long statoPredefinito_ = 0;
    long long ultimo_ = 0;
    int inserite_ = 0;
    std::array<int, NumeroTesti> lunghezze_{};
    int lunghezzaNome_ = 0;
    QHash<QString, long long> committenti_;
    QHash<QString, long long> marche_;
    QHash<QString, long long> clienti_;
    QSet<QString> riferimenti_;
};

} // namespace

EsitoImportazione importaPratiche(db::Connection& cn, const QStringList& righe, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento)
{
    EsitoImportazione esito;
    if (righe.isEmpty())
        return esito;
    const QStringList intestazioni = righe.constFirst().split(u';');
    if (intestazioni.size() > MassimoColonne)
        throw Error(Error::Generic, Fonte,
            QStringLiteral("Il file ha %1 colonne: se ne possono importare al massimo %2. Nessuna scheda importata.")
                .arg(intestazioni.size())
                .arg(MassimoColonne));
    const std::vector<Colonna> mappa = mappaColonne(intestazioni, mappatura);
    const qsizetype totale = righe.size() - 1;

    qsizetype corrente = 0;
    try {
        const db::TransactionEnd fine = cn.writeTransaction([&] {
            // A repeated attempt (a busy database) starts from its own fresh state.
            Importazione imp(cn, oggi, stato);
            corrente = 0;
            cn.lockCounter(QStringLiteral("NumeroScheda"));
            imp.prepara();
            for (corrente = 1; corrente < righe.size(); ++corrente) {
                imp.riga(righe[corrente], intestazioni, mappa);
                if (avanzamento && !avanzamento(corrente, totale))
                    return db::TransactionEnd::Cancel;
            }
            esito.inserite = imp.inserite();
            return db::TransactionEnd::Commit;
        });
        if (fine == db::TransactionEnd::Cancel) {
            stato(QStringLiteral("Importazione annullata: nessuna scheda importata.") + FineRiga);
            esito.annullata = true;
            return esito;
        }
    } catch (const std::exception& e) {
        // Lines are counted from 1, the header being line 1.
        const QString dove = corrente > 0 ? QStringLiteral("Riga %1 del file: ").arg(corrente + 1) : QString();
        throw Error(errorNumber(e), Fonte, dove + errorDescription(e) + QStringLiteral(". Nessuna scheda importata."));
    }
    stato(QStringLiteral("Totale righe importate: ") + QString::number(esito.inserite) + FineRiga);
    return esito;
}

EsitoImportazione importaFileCsv(db::Connection& cn, const QString& percorso, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento)
{
    if (percorso.isEmpty())
        return {};
    return importaPratiche(cn, leggiFileCsv(percorso), mappatura, oggi, stato, avanzamento);
}

} // namespace fx::cardimport
