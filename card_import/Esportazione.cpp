/*
 * Exports job cards to a workbook, one row per card, with the columns of the saved mapping
 * followed by two fixed ones. esportaPratiche resolves the mapping keys to field names, fills a
 * temporary workbook from a forward-only recordset and renames it over the target as its last
 * step. An optional range, parsed from two text boxes by intervalloSchede, narrows both the count
 * and the card query. Cut texts and a cancelled run are reported in EsitoEsportazione, and
 * messaggioFine words the cut ones for the user.
 */
#include "card_import/Esportazione.h"

#include "card_import/Mappatura.h"
#include "platform/db/Connection.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace fx::cardimport {

namespace {

const QString Fonte = QStringLiteral("CaricaPratiche");

// The fields the export reads are named here, never taken from the mapping: a key is only
// compared with these names.
const QString Campi = QStringLiteral(
    "Select t1.NumeroScheda, t1.RifDDTEntrataComm, t1.RifDocRic, t1.Modello, t1.AccessoriConsegnati, t1.SerialNumber, "
    "t1.SerialNumber2, "
    "t1.DifettoSegnalato, t1.NoteInterne, t1.DataDocAcquisto, t5.StatoRiparazione, t1.isRiconsegnato, t1.DataRiconsegna, "
    "t2.NomeCognome as NomeCliente, t3.Committente as NomeCommittente, t4.Marca as NomeMarca ");
// Left joins keep a card whose client, committente, brand or state code matches nothing; its name
// is then blank. "Where 1=1" lets the range condition be appended as " and ...".
const QString Origine = QStringLiteral("From (((TApparecchi t1 Left Join TClienti t2 on t1.ID_Cliente = t2.ID) "
                                       "Left Join TCommittenti t3 on t1.Cod_Committente = t3.Codice) "
                                       "Left Join TMarche t4 on t1.Cod_Marca = t4.Codice) "
                                       "Left Join TStatoRip t5 on t1.ID_StatoRip = t5.ID Where 1=1");

// The field of the card query that a mapping key shows; empty for none.
QString campoDellaChiave(const QString& chiave)
{
    // An unknown key yields an empty name, so its column keeps the heading and stays blank.
    if (!campoNoto(chiave))
        return {};
    if (chiave == QLatin1String("ID_Cliente"))
        return QStringLiteral("NomeCliente");
    if (chiave == QLatin1String("Cod_Committente"))
        return QStringLiteral("NomeCommittente");
    if (chiave == QLatin1String("Cod_Marca"))
        return QStringLiteral("NomeMarca");
    // Other known keys are looked up in the recordset under their own name, so a newly known key
    // needs its field in Campi too.
    return chiave;
}

// A missing or invalid date gives an empty text; 2 June 2021 gives "02-06-2021".
QString dataConTrattini(const Value& v)
{
    if (v.isMissing())
        return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d.date().toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// NumeroScheda is a Long: a number with decimals or past that range is no card's.
std::optional<long long> numeroScheda(const QString& testo, const QString& casella)
{
    // Text that is no number counts as "no bound" and is not an error.
    const std::optional<double> n = italian::parseNumber(testo);
    if (!n)
        return std::nullopt;
    // Rounding and then comparing with the parsed value exposes decimals: "10,5" rounds to a whole
    // number that differs from 10.5 and throws. "1e20" does not fit a qint32 and throws as well.
    const std::optional<long long> intero
        = tryWholeNumber(testo, WholeNumberRule::within<qint32>(WholeNumberRule::Decimals::Rounded));
    if (!intero || double(*intero) != *n)
        throw Error(13, Fonte, casella + QStringLiteral(" deve essere un numero intero di scheda: ") + testo);
    return intero;
}

[[noreturn]] void nonScrivibile(const QString& percorso)
{
    throw Error(75, Fonte, QStringLiteral("Impossibile scrivere il file ") + percorso);
}

} // namespace

std::optional<IntervalloSchede> intervalloSchede(const QString& dal, const QString& al)
{
    // Both boxes are parsed before either is tested, so a bound with decimals throws even when the
    // other box is blank.
    const std::optional<long long> da = numeroScheda(dal, QStringLiteral("Dalla Scheda N."));
    const std::optional<long long> a = numeroScheda(al, QStringLiteral("Alla Scheda N."));
    if (!da || !a)
        return std::nullopt;
    return IntervalloSchede{*da, *a};
}

QString testoCella(const QString& valore)
{
    QString t = valore;
    // The pair goes first; replacing the single characters first would turn one CR LF into two
    // blanks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    return t;
}

QString messaggioFine(const EsitoEsportazione& esito)
{
    QString testo = QStringLiteral("Esportazione completata");
    if (esito.schedeTagliate.empty())
        return testo;
    QStringList numeri;
    for (const long long n : esito.schedeTagliate) numeri << QString::number(n);
    return testo
        + QStringLiteral("\n\nUn testo più lungo di %1 caratteri non entra in una cella del foglio ed è stato tagliato "
                         "nelle schede: %2")
              .arg(MassimoCaratteriCella)
              .arg(numeri.join(QStringLiteral(", ")));
}

EsitoEsportazione esportaPratiche(db::Connection& cn, const std::optional<IntervalloSchede>& intervallo, const QString& percorso,
    const ApriFoglio& apri, const Avanzamento& avanzamento)
{
    EsitoEsportazione esito;
    const std::vector<RigaMappatura> mappatura = leggiMappatura(cn);
    std::vector<QString> campi;
    // One entry per mapping row, empty names included, so that the position in campi remains the
    // sheet column.
    for (const RigaMappatura& r : mappatura) campi.push_back(campoDellaChiave(r.nomeCampo));

    QString condizione;
    Params parametri;
    if (intervallo) {
        // The count and the card query share this condition; the parameters must stay in the order
        // of the two placeholders.
        condizione = QStringLiteral(" and NumeroScheda >= ? and NumeroScheda <= ?");
        parametri = {intervallo->dal, intervallo->al};
    }
    // The total only feeds the progress callback.
    const long long totale
        = cn.scalar(QStringLiteral("Select Count(*) From TApparecchi t1 Where 1=1") + condizione, parametri).toInt();

    // The temporary file lives beside the target, so that the rename replaces it in one step.
    const QFileInfo destinazione(percorso);
    QTemporaryFile temporaneo(destinazione.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(destinazione.fileName())));
    if (!temporaneo.open())
        nonScrivibile(percorso);
    // Closed so that the sheet writer can open the path itself. The object still owns the file and
    // removes it on destruction, which covers exceptions and a cancelled run.
    temporaneo.close();
    // A workbook is an ordinary document: readable by the others, as a new file would be.
    temporaneo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    {
        // The sheet and the recordset live in this block, so both are gone before the rename.
        std::unique_ptr<FoglioDiLavoro> foglio = apri(temporaneo.fileName(), NomeFoglio);
        for (int c = 0; c < ColonneConLarghezza; ++c) foglio->larghezzaColonna(c, LarghezzaColonna);
        const int colonne = int(mappatura.size());
        for (int c = 0; c < colonne; ++c) foglio->scrivi(0, c, testoCella(mappatura[size_t(c)].nomeColonna));
        foglio->scrivi(0, colonne, QStringLiteral("Stato"));
        foglio->scrivi(0, colonne + 1, QStringLiteral("Riconsegna"));

        auto rs = cn.openRecordset(
            Campi + Origine + condizione + QStringLiteral(" Order By t1.NumeroScheda"), db::CursorType::ForwardOnly, parametri);
        // Field positions are resolved once, before the rows; -1 marks a column without a field.
        std::vector<int> indici;
        for (const QString& campo : campi) indici.push_back(campo.isEmpty() ? -1 : rs->fieldIndex(campo));
        const int stato = rs->fieldIndex(QStringLiteral("StatoRiparazione"));
        const int riconsegnato = rs->fieldIndex(QStringLiteral("isRiconsegnato"));
        const int riconsegna = rs->fieldIndex(QStringLiteral("DataRiconsegna"));
        const int acquisto = rs->fieldIndex(QStringLiteral("DataDocAcquisto"));
        const int numero = rs->fieldIndex(QStringLiteral("NumeroScheda"));
        int riga = 0;
        for (; !rs->eof(); rs->moveNext()) {
            // Row 0 holds the headings, so cards start at row 1 and riga is also the number of
            // cards written.
            ++riga;
            bool tagliata = false;
            for (int c = 0; c < colonne; ++c) {
                const int i = indici[size_t(c)];
                if (i < 0)
                    continue;
                QString testo;
                if (i == acquisto) {
                    const Value& v = rs->value(i);
                    // A purchase date shows only when later than 1 January 2000; that very day
                    // leaves the cell blank.
                    if (!v.isMissing() && v.toDateTime().date() > QDate(2000, 1, 1))
                        testo = dataConTrattini(v);
                } else {
                    testo = rs->value(i).toString();
                }
                // Line ends are replaced before measuring, so the limit applies to the text
                // actually written.
                testo = testoCella(testo);
                // A longer text makes the whole workbook unreadable: the cell keeps its start.
                if (testo.size() > MassimoCaratteriCella) {
                    // The cut falls one unit earlier, at 32766, when the last unit kept would be
                    // the first half of a surrogate pair.
                    testo.truncate(
                        testo[MassimoCaratteriCella - 1].isHighSurrogate() ? MassimoCaratteriCella - 1 : MassimoCaratteriCella);
                    tagliata = true;
                }
                foglio->scrivi(riga, c, testo);
            }
            // Tested after all the columns, so a card with several cut texts is listed once.
            if (tagliata)
                esito.schedeTagliate.push_back(rs->value(numero).toInt());
            foglio->scrivi(riga, colonne, testoCella(rs->value(stato).toString()));
            // The flag decides: a return date on a card not marked as returned is not written.
            if (rs->value(riconsegnato).toBool())
                foglio->scrivi(riga, colonne + 1, dataConTrattini(rs->value(riconsegna)));
            // Called after each card with the rows so far. Cancelling leaves before chiudi and the
            // rename, so the target is untouched and schede stays 0.
            if (avanzamento && !avanzamento(riga, totale)) {
                esito.annullata = true;
                return esito;
            }
        }
        rs.reset();
        foglio->chiudi();
        esito.schede = riga;
    }
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses to.
    if (std::rename(QFile::encodeName(temporaneo.fileName()).constData(), QFile::encodeName(percorso).constData()) != 0)
        nonScrivibile(percorso);
    return esito;
}

} // namespace fx::cardimport
