// The reading pass of an import: the file's headings matched to the mapping, every line split,
// read and checked before anything is written.
#include "card_import/Piano.h"

#include "platform/db/Connection.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "shared/SqlLiterals.h"

#include <algorithm>

namespace fx::cardimport::importazione {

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

namespace {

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

// The fields of a line, views of it, into a list kept from one line to the next.
void dividi(QStringView riga, std::vector<QStringView>& campi)
{
    campi.clear();
    qsizetype da = 0;
    for (qsizetype a; (a = riga.indexOf(u';', da)) >= 0; da = a + 1) campi.push_back(riga.mid(da, a - da));
    campi.push_back(riga.mid(da));
}

// One line after the header: discarded (a status line) or read into `lette`.
void leggiRiga(qsizetype numero, const QString& testo, const QStringList& intestazioni, const std::vector<Colonna>& mappa,
    const Lunghezze& lunghezze, DateAcquisto& date, UltimiTesti& ultimi, std::vector<QStringView>& campi,
    std::vector<RigaLetta>& lette, Resoconto& resoconto)
{
    // SQLite would keep the text after a NUL and PostgreSQL refuses it: neither stores it.
    if (testo.contains(QChar(u'\0')))
        rigaRifiutata(numero, QStringLiteral("contiene un carattere nullo (NUL), che non si può registrare"));
    // Views: only the fields the mapping takes become texts of their own.
    dividi(testo, campi);
    if (qsizetype(campi.size()) != intestazioni.size() || campi.size() < 2 || campi[0].isEmpty() || campi[1].isEmpty()) {
        resoconto.riga({numero, QStringLiteral("Riga Scartata: ") + inizio(testo) + FineRiga + FineRiga});
        return;
    }
    RigaLetta r;
    r.riga = numero;
    r.acquisto = date.di({});
    bool valori = false;
    for (qsizetype i = 0; i < qsizetype(campi.size()); ++i) {
        const QStringView campo = campi[size_t(i)];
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
        resoconto.riga({numero,
            QStringLiteral("Riga %1 senza valori da importare, non importata: ").arg(numero) + inizio(testo) + FineRiga});
        return;
    }
    lette.push_back(std::move(r));
}

} // namespace

FileLetto leggiFile(db::Connection& cn, const FileCsv& file, const std::vector<RigaMappatura>& mappatura, Resoconto& resoconto,
    const Avanzamento& avanzamento)
{
    FileLetto letto;
    const QStringList& righe = file.righe;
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
    letto.totale = righe.size() - 1;
    for (const qsizetype r : file.righeNonUtf8)
        resoconto.riga({r,
            QStringLiteral("Riga %1: un byte non valido in UTF-8 è stato letto come \"%2\"").arg(r).arg(QChar(0xFFFD))
                + FineRiga});
    letto.righe.reserve(size_t(letto.totale));
    const Lunghezze lunghezze = leggiLunghezze(cn);
    DateAcquisto date;
    UltimiTesti ultimi(intestazioni.size());
    std::vector<QStringView> campi;
    for (qsizetype i = 1; i < righe.size(); ++i) {
        try {
            leggiRiga(i + 1, righe[i], intestazioni, mappa, lunghezze, date, ultimi, campi, letto.righe, resoconto);
        } catch (const Error&) {
            // What the lines before it gave stays told.
            resoconto.fallito(i + 1);
            throw;
        }
        if (avanzamento && !avanzamento(i, letto.totale)) {
            letto.annullato = true;
            break;
        }
    }
    return letto;
}

} // namespace fx::cardimport::importazione
