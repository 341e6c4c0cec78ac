/*
 * Stores a transport document with its lines and reads it back for the editor. salvaDocumento
 * first converts and checks the typed texts, then in one transaction takes the counter lock, looks
 * for the same number, writes the header, replaces the lines, updates the job cards and, for a new
 * outgoing document, moves the counter. Refusals the operator can correct come back as an
 * EsitoSalvataggio, while unreadable texts and database errors are raised as exceptions.
 * caricaDocumento returns the header as texts together with the raw column values; values handed
 * back in comeLetti are written as they were read, without passing through text.
 */
#include "transport_documents/Salvataggio.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "transport_documents/Elenco.h"
#include "transport_documents/Righe.h"

#include <limits>
#include <optional>

namespace fx::bolle {

namespace {

const QString Sorgente = QStringLiteral("BolleViaggio");

// Raises a type mismatch instead of returning an invalid date, so callers can use the result
// without checking it.
QDate data(const QString& testo)
{
    const std::optional<QDate> d = italian::parseDate(testo);
    if (!d)
        throwTypeMismatch(Sorgente);
    return *d;
}

// "DD/MM/YYYY HH.MM": the date part.
QDate dataInizio(const QString& testo)
{
    // Trimmed first, because a leading space would otherwise make the first section empty.
    return data(testo.trimmed().section(u' ', 0, 0));
}

// The packages as typed: 0 when empty; a text that is no whole number raises
// "Tipo non corrispondente", one past a Long gives nullopt.
std::optional<long long> numeroColli(const QString& testo)
{
    if (testo.trimmed().isEmpty())
        return 0;
    const long long n = wholeNumber(testo, Sorgente);
    // 2147483647 passes and 2147483648 gives nullopt, which salvaDocumento turns into a message
    // quoting the typed text.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

// The counter the outgoing numbers are taken under.
const QString ContatoreDDT = QStringLiteral("TDocTrasporto.Num");

// TDocTrasportoRighe.Qta and TImpostazioni.UltNumDDT are Long columns.
constexpr WholeNumberRule Lungo = WholeNumberRule::within<qint32>();

// A limit as the messages show it, with the Italian thousands separators.
QString limite(long long n)
{
    // Both 32-bit limits are exact as a double, so 2147483647 shows as 2.147.483.647.
    return italian::format(double(n), QStringLiteral("#,##0"));
}

// The first line whose quantity is a whole number past a Long; empty when none.
QString quantitaFuoriLimite(const std::vector<RigaDDT>& righe)
{
    int n = 0;
    for (const RigaDDT& r : righe) {
        if (r.descrizione.isEmpty())
            continue;
        ++n;
        // The first test lets texts that are no number through, since the save stores those as 0.
        // The second catches whole numbers that do not fit the column.
        if (tryWholeNumber(r.qta) && !tryWholeNumber(r.qta, Lungo))
            return QStringLiteral("La quantità della riga %1 (%2) è fuori dai limiti: al massimo %3, al minimo %4. "
                                  "Il documento non è stato salvato.")
                .arg(n)
                .arg(r.qta.trimmed(), limite(Lungo.maximum), limite(Lungo.minimum));
    }
    return {};
}

} // namespace

// FuoriLimite brings the text composed where the limit was found, because it quotes the value and
// the limits. A successful save has no message.
QString EsitoSalvataggio::messaggio() const
{
    switch (esito) {
    case Esito::CampiMancanti:
        return QStringLiteral("Compilare tutti i campi necessari.");
    case Esito::NumeroUsato:
        return QStringLiteral("Il numero risulta già utilizzato");
    case Esito::FuoriLimite:
        return fuoriLimite;
    case Esito::Salvato:
        break;
    }
    return {};
}

// An idRecord of 0 inserts a new document; any other value updates that one. The id in the result
// is set at the very end of the transaction, so a refusal does not carry the key of a saved
// document.
EsitoSalvataggio salvaDocumento(db::Connection& cn, const TestataDDT& t, const std::vector<RigaDDT>& righe, long long idRecord)
{
    const long long idCausale = keyOfTag(t.idCausale);
    const long long idCentro = keyOfTag(t.idCentroAss);
    const long long idCommittente = keyOfTag(t.idCommittente);
    // A key of 0 means nothing is chosen. The reason is required, and so is at least one
    // recipient; a centre and a principal may both be present.
    if (idCausale == 0 || (idCentro == 0 && idCommittente == 0))
        return {Esito::CampiMancanti, 0, {}};

    // Everything that can be refused is read before anything is written.
    const QDate dataDoc = data(t.dataDoc);
    const QDate dataReg = data(t.dataReg);
    // Prefers the value as it was read from the database over the one rebuilt from the text, so a
    // column found in comeLetti is stored back without conversion.
    const auto scritto = [&](const char* colonna, const Value& daTesto) {
        const auto it = t.comeLetti.find(QString::fromLatin1(colonna));
        return it != t.comeLetti.end() ? it->second : daTesto;
    };
    // Packages kept as read are not converted: an older release's text stays.
    const bool colliLetti = t.comeLetti.count(QStringLiteral("NumColli")) > 0;
    // The 0 is a filler that never reaches the table: when NumColli is in comeLetti, `scritto`
    // returns the value read and ignores this one.
    const std::optional<long long> colli = colliLetti ? std::optional<long long>(0) : numeroColli(t.numColli);
    const bool uscita = t.tipoMovim == QLatin1String("U");
    const bool entrata = t.tipoMovim == QLatin1String("E");
    const bool riconsegna = uscita && t.aggiornaSchedaXUscita;
    bool conSchede = false;
    // The same two conditions let a line reach the card updates further down, so whenever the loop
    // needs dataRiconsegna it has been set here.
    for (const RigaDDT& r : righe) conSchede = conSchede || (!r.descrizione.isEmpty() && !r.numScheda.isEmpty());
    std::optional<QDate> dataRiconsegna;
    // The start of transport is free text unless cards are to be marked as returned; only then
    // must it begin with a date, and a text that does not raises before anything is written.
    if (riconsegna && conSchede)
        dataRiconsegna = dataInizio(t.dataOraInizio);
    if (!colli)
        return {Esito::FuoriLimite, 0,
            QStringLiteral("Il numero di colli (%1) è fuori dai limiti: al massimo %2. Il documento non è "
                           "stato salvato.")
                .arg(t.numColli.trimmed(), limite(std::numeric_limits<qint32>::max()))};
    // Comes after the date conversions, so an unreadable date is reported ahead of a quantity past
    // its limits.
    if (QString m = quantitaFuoriLimite(righe); !m.isEmpty())
        return {Esito::FuoriLimite, 0, std::move(m)};
    // The number a new outgoing document sets the counter to.
    const std::optional<long long> numeroContatore = uscita && idRecord == 0 ? tryWholeNumber(t.num) : std::nullopt;

    EsitoSalvataggio esito;
    // Both early returns inside come before the header, lines and cards are touched. From the
    // first write on, a failure leaves by exception, so that no half-saved document remains.
    cn.writeTransaction([&] {
        // Two workstations saving at once take turns here, so the check below sees the
        // other's document and no number is stored twice.
        cn.lockCounter(ContatoreDDT);
        // Starts from a clean result, so the outcome does not depend on anything left from before.
        // The code below sets `esito` only for refusals; success is the default value.
        esito = {};
        const auto stessi = cn.openRecordset(
            QStringLiteral("Select ID, DataDoc From TDocTrasporto Where Sigla = ? and Num = ? and TipoMovim = 'U' and ID <> ?"),
            db::CursorType::ForwardOnly, {Value(t.sigla), Value(t.num), Value(idRecord)});
        // The same prefix and number may return in another year, so the years are compared and not
        // the full dates. The document being saved is excluded by its ID, otherwise it would
        // collide with itself when updated.
        for (; !stessi->eof(); stessi->moveNext())
            if (stessi->value(QStringLiteral("DataDoc")).toDateTime().date().year() == dataDoc.year()) {
                esito.esito = Esito::NumeroUsato;
                return;
            }
        // A number past the counter's 32 bits would be stored on one engine and refused by
        // another: it is refused here, before anything is written, on every engine.
        if (numeroContatore && !tryWholeNumber(t.num, Lungo)
            && cn.scalar(QStringLiteral("Select Count(*) From TImpostazioni Where SiglaDDT = ?"), {Value(t.sigla)}).toInt() > 0) {
            esito.esito = Esito::FuoriLimite;
            esito.fuoriLimite = QStringLiteral("Il numero %1 è troppo grande per la numerazione dei DDT \"%2\": al massimo %3. "
                                               "Il documento non è stato salvato.")
                                    .arg(t.num.trimmed(), t.sigla, limite(Lungo.maximum));
            return;
        }

        // The order must match both the column list of the Insert and the Set list of the Update,
        // which share these values; a new column has to be added in all three places. `*colli` is
        // present here because the empty case returned above.
        const Params testata{Value(dataDoc), Value(dataReg), Value(idCausale), Value(t.tipoMovim), Value(t.sigla), Value(t.num),
            Value(idCentro), Value(idCommittente), scritto("NumColli", Value(*colli)),
            scritto("DataOraInizio", Value(t.dataOraInizio)), scritto("TrasportoEseguitoDa", Value(t.trasportoEseguitoDa)),
            scritto("Destinazione", Value(t.destinazione)), scritto("CausaleTrasporto", Value(t.causaleTrasporto)),
            scritto("Annotazioni", Value(t.annotazioni)), Value(t.aggiornaSchedaXUscita ? 1 : 0),
            scritto("AspettoBeni", Value(t.aspettoBeni)), scritto("Peso", Value(t.peso)), scritto("Porto", Value(t.porto))};
        long long id = idRecord;
        if (idRecord == 0) {
            id = cn.insertGetId(QStringLiteral("Insert Into TDocTrasporto (DataDoc, DataReg, ID_Causale, TipoMovim, Sigla, Num, "
                                               "ID_CentroAss, ID_Committente, NumColli, DataOraInizio, TrasportoEseguitoDa, "
                                               "Destinazione, CausaleTrasporto, Annotazioni, AggiornaSchedaXUscita, AspettoBeni, "
                                               "Peso, Porto) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                testata);
        } else {
            // A copy with the key added last, for the Where at the end of the statement.
            Params p = testata;
            p.push_back(Value(idRecord));
            const long long n
                = cn.execute(QStringLiteral("Update TDocTrasporto Set DataDoc = ?, DataReg = ?, ID_Causale = ?, "
                                            "TipoMovim = ?, Sigla = ?, Num = ?, ID_CentroAss = ?, ID_Committente = ?, "
                                            "NumColli = ?, DataOraInizio = ?, TrasportoEseguitoDa = ?, Destinazione = ?, "
                                            "CausaleTrasporto = ?, Annotazioni = ?, AggiornaSchedaXUscita = ?, "
                                            "AspettoBeni = ?, Peso = ?, Porto = ? Where ID = ?"),
                    p);
            // Deleted meanwhile from another workstation: its lines would belong to nothing.
            if (n == 0)
                throw Error(Error::Generic, QStringLiteral("BolleViaggio"),
                    QStringLiteral("Il documento non esiste più: è stato eliminato da un'altra postazione."));
        }

        // Lines are replaced as a whole, not matched one by one, so they get new keys at each
        // save. For a new document there is nothing to delete.
        cn.execute(QStringLiteral("Delete From TDocTrasportoRighe Where ID_DocTrasporto = ?"), {Value(id)});
        long long statoRiconsegna = 0;
        // Read once for the whole document. 0 means no status is set for returned cards, and
        // ID_StatoRip is then left as it is.
        if (riconsegna)
            statoRiconsegna = cn.scalar(QStringLiteral("Select ID_StatoPerRiconsegna From TImpostazioni")).toInt();
        for (const RigaDDT& r : righe) {
            // A row without a description is not stored, and a card number typed on it updates no
            // card either.
            if (r.descrizione.isEmpty())
                continue;
            // The description is cut to the column's 100 characters, which matters for lines typed
            // by serial, whose text is not split. A quantity that is no number becomes 0. EU
            // repeats the document's direction, which schedaSuAltroDocumento searches by.
            cn.execute(
                QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, NumScheda, Matricola, Descrizione, Qta, EU) "
                               "Values (?, ?, ?, ?, ?, ?)"),
                {Value(id), Value(r.numScheda), Value(r.matricola), Value(r.descrizione.left(LunghezzaDescrizione)),
                    Value(tryWholeNumber(r.qta, Lungo).value_or(0)), Value(t.tipoMovim)});
            if (r.numScheda.isEmpty())
                continue;
            // A card number that is not a whole number updates no card.
            const std::optional<long long> numero = tryWholeNumber(r.numScheda);
            if (!numero)
                continue;
            // The document's key comes first and the card number second, the order shared by the
            // four updates that link the card.
            const Params scheda{Value(id), Value(*numero)};
            // The centre and the principal have separate columns, so a document with both
            // recipients updates both. ID_UltDDTUscita is what removes a card from schedeInAttesa.
            if (idCentro != 0)
                cn.execute(entrata ? QStringLiteral("Update TApparecchi Set ID_UltDDTEntrata = ? Where NumeroScheda = ?")
                                   : QStringLiteral("Update TApparecchi Set ID_UltDDTUscita = ? Where NumeroScheda = ?"),
                    scheda);
            // ID_UltDDTEntrataComm is the link riferimentoDDTEntrata later follows to quote the
            // incoming document on an outgoing one.
            if (idCommittente != 0)
                cn.execute(entrata ? QStringLiteral("Update TApparecchi Set ID_UltDDTEntrataComm = ? Where NumeroScheda = ?")
                                   : QStringLiteral("Update TApparecchi Set ID_UltDDTUscitaComm = ? Where NumeroScheda = ?"),
                    scheda);
            // Applies to both directions when the option is on, but leaves out card numbers of
            // zero or below.
            if (t.aggiornaCentroAss && idCentro != 0 && *numero > 0)
                cn.execute(QStringLiteral("Update TApparecchi Set ID_CentroAss = ? Where NumeroScheda = ?"),
                    {Value(idCentro), Value(*numero)});
            if (riconsegna) {
                // Two statements, so that without a configured status the card keeps the one it
                // has instead of getting 0.
                if (statoRiconsegna != 0)
                    cn.execute(
                        QStringLiteral("Update TApparecchi Set DataRiconsegna = ?, isRiparato = True, isRiconsegnato = True, "
                                       "ID_StatoRip = ? Where NumeroScheda = ?"),
                        {Value(*dataRiconsegna), Value(statoRiconsegna), Value(*numero)});
                else
                    cn.execute(
                        QStringLiteral("Update TApparecchi Set DataRiconsegna = ?, isRiparato = True, isRiconsegnato = True "
                                       "Where NumeroScheda = ?"),
                        {Value(*dataRiconsegna), Value(*numero)});
            }
        }

        // Only a new outgoing document of the counter's own prefix moves it, to its own
        // number even when that is lower: the numbering starts again each year.
        // Past a Long the prefix is another's (the counter's own was refused above).
        if (numeroContatore && tryWholeNumber(t.num, Lungo))
            cn.execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = ? Where SiglaDDT = ?"),
                {Value(*numeroContatore), Value(t.sigla)});
        esito.id = id;
    });
    return esito;
}

} // namespace fx::bolle

namespace fx::bolle {

namespace {
// These must be the same names that salvaDocumento passes to `scritto`. A column missing here is
// not offered as read, and the save would then rebuild it from its text.
const char* const ColonneLette[] = {"NumColli", "DataOraInizio", "TrasportoEseguitoDa", "Destinazione", "CausaleTrasporto",
    "Annotazioni", "AspettoBeni", "Peso", "Porto"};
} // namespace

// Returns nullopt when the document no longer exists. Otherwise the header holds the texts to
// show, `letti` the raw values of the columns above, and the names of reason, centre and principal
// are looked up apart.
std::optional<DocumentoDDT> caricaDocumento(db::Connection& cn, long long id)
{
    const auto rs
        = cn.openRecordset(QStringLiteral("Select * From TDocTrasporto Where ID = ?"), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    auto t = [&](const char* c) { return rs->value(QString::fromLatin1(c)).toString(); };
    auto d = [&](const char* c) {
        const Value v = rs->value(QString::fromLatin1(c));
        // A missing date becomes an empty text instead of being converted.
        return v.isMissing() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    };
    // Keys travel as decimal text, with "0" for none, the form in which salvaDocumento reads them
    // back through keyOfTag.
    auto n = [&](const char* c) { return QString::number(rs->value(QString::fromLatin1(c)).toInt()); };
    DocumentoDDT doc;
    TestataDDT& h = doc.testata;
    h.dataDoc = d("DataDoc");
    h.dataReg = d("DataReg");
    h.idCausale = n("ID_Causale");
    h.tipoMovim = t("TipoMovim");
    h.sigla = t("Sigla");
    h.num = t("Num");
    h.dataOraInizio = t("DataOraInizio");
    h.idCentroAss = n("ID_CentroAss");
    h.idCommittente = n("ID_Committente");
    h.numColli = n("NumColli");
    h.trasportoEseguitoDa = t("TrasportoEseguitoDa");
    h.causaleTrasporto = t("CausaleTrasporto");
    h.destinazione = t("Destinazione");
    h.annotazioni = t("Annotazioni");
    h.aggiornaSchedaXUscita = rs->value(QStringLiteral("AggiornaSchedaXUscita")).toInt() != 0;
    h.aspettoBeni = t("AspettoBeni");
    h.peso = t("Peso");
    h.porto = t("Porto");
    // Kept beside the texts because a text can lose something the column holds: NumColli, for one,
    // is shown as a whole number whatever was stored.
    for (const char* c : ColonneLette) doc.letti[QString::fromLatin1(c)] = rs->value(QString::fromLatin1(c));
    // A reason that is no longer found leaves its name and direction empty. The reason's current
    // direction is kept apart from h.tipoMovim, the one stored with the document.
    if (const std::optional<RigaScelta> c = leggiScelta(cn, Scelta::Causale, h.idCausale)) {
        doc.causale = c->nome;
        doc.tipoMovimCausale = c->tipoMovim;
    }
    if (const std::optional<RigaScelta> c = leggiScelta(cn, Scelta::CentroAss, h.idCentroAss))
        doc.centroAss = c->nome;
    if (const std::optional<RigaScelta> c = leggiScelta(cn, Scelta::Committente, h.idCommittente))
        doc.committente = c->nome;
    // salvaDocumento inserts the lines in grid order, so ordering by ID gives that order back.
    const auto righe = cn.openRecordset(QStringLiteral("Select * From TDocTrasportoRighe Where ID_DocTrasporto = ? Order By ID"),
        db::CursorType::ForwardOnly, {Value(id)});
    for (; !righe->eof(); righe->moveNext()) {
        auto c = [&](const char* col) { return righe->value(QString::fromLatin1(col)).toString(); };
        // Filled by position: the order must follow the fields of RigaDDT.
        doc.righe.push_back({c("NumScheda"), c("Matricola"), c("Descrizione"), c("Qta")});
    }
    return doc;
}

} // namespace fx::bolle
