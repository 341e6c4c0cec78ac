/*
 * Fills the lines of a transport document from job cards and keeps the grid's rows in order. An
 * edited cell enters through dopoModifica, which has compila look up the card and write the cells,
 * then marks the row, inserts the description rows and recounts the packages. compila leaves the
 * repair, fault and spare-part texts in private members, and dopoModifica uses them after it, so
 * the two must run in that order. inserisciSchedeInAttesa calls compila directly for a batch of
 * cards. Inserting a row can move the whole vector, so no reference to a row may be used after an
 * insertion.
 */
#include "transport_documents/Righe.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

namespace fx::bolle {

namespace {

// Left joins keep a card whose brand or type code matches nothing; its texts are then empty. The
// text ends with a space because leggiScheda appends the condition straight to it.
const QString SelectScheda
    = QStringLiteral("Select TApparecchi.ID as IDScheda, NumeroScheda, Modello, SerialNumber, SerialNumber2, RifDocRic, Marca, "
                     "DescrizioneRiparazione, DifettoSegnalato, TTipiApparecchi.TipoApparecchio "
                     "From (TApparecchi Left Join TMarche ON TApparecchi.Cod_Marca = TMarche.Codice) "
                     "Left Join TTipiApparecchi ON TTipiApparecchi.Codice = TApparecchi.Cod_TipoApparecchio ");

// `condizione` must hold exactly one "?", which takes `valore`. Just the first row is read, so
// where several cards can match, the condition's own Order By decides which one is used.
std::optional<DatiScheda> leggiScheda(db::Connection& cn, const QString& condizione, const Value& valore)
{
    const auto rs = cn.openRecordset(SelectScheda + condizione, db::CursorType::ForwardOnly, {valore});
    if (rs->eof())
        return std::nullopt;
    auto t = [&](const char* c) { return rs->value(QString::fromLatin1(c)).toString(); };
    DatiScheda s;
    s.id = rs->value(QStringLiteral("IDScheda")).toInt();
    s.numeroScheda = t("NumeroScheda");
    s.modello = t("Modello");
    s.serialNumber = t("SerialNumber");
    s.serialNumber2 = t("SerialNumber2");
    s.rifDocRic = t("RifDocRic");
    s.marca = t("Marca");
    s.tipoApparecchio = t("TipoApparecchio");
    s.descrizioneRiparazione = t("DescrizioneRiparazione");
    s.difettoSegnalato = t("DifettoSegnalato");
    return s;
}

// Serial "A1", second serial "B2", type "TV", brand "X", model "M" and number 120 give "A1 B2 TV X
// M [120] " followed by the reference. Empty parts keep their separating space, and with the type
// option off the type goes together with its space.
QString descrizioneApparecchio(const DatiScheda& s, const QString& numero, const QString& rifEntrata, const OpzioniRiga& o)
{
    const QString tipo = o.tipoApparecchiatura ? s.tipoApparecchio + u' ' : QString();
    return s.serialNumber + u' ' + s.serialNumber2 + u' ' + tipo + s.marca + u' ' + s.modello + QStringLiteral(" [") + numero
        + QStringLiteral("] ") + rifEntrata;
}

} // namespace

RigaCompilata compilaDaNumero(const DatiScheda& s, const QString& ricambi, const QString& rifEntrata, const OpzioniRiga& o)
{
    RigaCompilata r;
    r.numScheda = s.numeroScheda;
    r.matricola = s.serialNumber;
    QString descrizione;
    if (o.riconsegnaRicambi) {
        descrizione = QStringLiteral("SN: ") + s.serialNumber + QStringLiteral(" - Rif: ") + s.rifDocRic + QStringLiteral(" - ")
            + ricambi;
        // Splitting an empty text yields one empty piece, so without the test a card with no spare
        // parts would count 1. "R1, R2, R3" gives 3; the separator must stay the one
        // elencoRicambiScheda joins with.
        r.qta = QString::number(ricambi.isEmpty() ? 0 : ricambi.split(QStringLiteral(", ")).size());
        // Tells compila not to replace the texts kept for the description rows.
        r.ricorda = false;
    } else {
        descrizione = descrizioneApparecchio(s, s.numeroScheda, rifEntrata, o);
        r.qta = QStringLiteral("1");
        // Line breaks become a space, so the rows later cut from this text by righeRiparazione run
        // on as plain text.
        r.descrRiparazione = QString(s.descrizioneRiparazione).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        r.difettoSegnalato = s.difettoSegnalato;
    }
    // A description of 130 characters leaves 100 here and 30 in seguito; one of exactly 100 leaves
    // seguito empty, and no second row is added.
    r.descrizione = descrizione.left(LunghezzaDescrizione);
    r.seguito = descrizione.mid(LunghezzaDescrizione);
    return r;
}

// seguito stays empty on this path, so compila adds no continuation row, and ricorda keeps its
// default.
RigaCompilata compilaDaSeriale(
    const DatiScheda& s, const QString& serialeDigitato, const QString& rifEntrata, const OpzioniRiga& o)
{
    RigaCompilata r;
    r.numScheda = s.numeroScheda;
    r.matricola = serialeDigitato;
    r.descrizione = descrizioneApparecchio(s, s.numeroScheda, rifEntrata, o);
    r.qta = QStringLiteral("1");
    r.descrRiparazione = s.descrizioneRiparazione;
    r.difettoSegnalato = s.difettoSegnalato;
    return r;
}

QStringList righeRiparazione(const QString& descrizione)
{
    QStringList righe;
    // 250 characters give 250 / 100 + 1 = 3 rows, of 100, 100 and 50. An empty text would give one
    // empty row, which is why dopoModifica checks for text first.
    const int n = int(descrizione.size()) / LunghezzaDescrizione + 1;
    for (int i = 0; i < n; ++i) righe << descrizione.mid(i * LunghezzaDescrizione, LunghezzaDescrizione);
    return righe;
}

std::optional<DatiScheda> schedaPerNumero(db::Connection& cn, const QString& numero)
{
    const std::optional<long long> n = tryWholeNumber(numero);
    if (!n)
        return std::nullopt;
    // The query gets the parsed number, while the typed text goes back into numeroScheda and so
    // also into the brackets of the description.
    std::optional<DatiScheda> s = leggiScheda(cn, QStringLiteral("Where NumeroScheda = ?"), Value(*n));
    // The line shows the number as it was typed.
    if (s)
        s->numeroScheda = numero;
    return s;
}

std::optional<DatiScheda> schedaPerSeriale(db::Connection& cn, const QString& seriale)
{
    // leggiScheda takes the first row, so the descending order is what picks the card when a
    // serial came in more than once.
    return leggiScheda(cn, QStringLiteral("Where SerialNumber = ? Order By NumeroScheda DESC"), Value(seriale));
}

QString elencoRicambiScheda(db::Connection& cn, long long idScheda)
{
    const auto rs
        = cn.openRecordset(QStringLiteral("Select t2.CodiceArticolo From TPezziCarichi t1 Left Join TRicambiMovim t2 ON "
                                          "t1.ID = t2.ID_PezziCarichi Where t1.ID_Scheda = ? Order By t2.ID"),
            db::CursorType::ForwardOnly, {Value(idScheda)});
    // A card without unloaded parts returns an empty text, which compilaDaNumero turns into
    // quantity 0.
    QString codici;
    for (; !rs->eof(); rs->moveNext()) {
        if (!codici.isEmpty())
            codici += QStringLiteral(", ");
        codici += rs->value(0).toString();
    }
    return codici;
}

QString riferimentoDDTEntrata(db::Connection& cn, const QString& numero, bool committenteScelto, const QString& direzione)
{
    const std::optional<long long> n = tryWholeNumber(numero);
    if (!committenteScelto || direzione != QLatin1String("U") || !n)
        return {};
    const auto rs = cn.openRecordset(
        QStringLiteral("Select RifDDTEntrataComm, ID_UltDDTEntrataComm From TApparecchi Where NumeroScheda = ?"),
        db::CursorType::ForwardOnly, {Value(*n)});
    if (rs->eof())
        return {};
    // This key is written by salvaDocumento when an incoming document from a principal carries the
    // card. Zero means that no such document is linked, and the free text on the card is used
    // instead.
    const long long idEntrata = rs->value(QStringLiteral("ID_UltDDTEntrataComm")).toInt();
    if (idEntrata == 0)
        return rs->value(QStringLiteral("RifDDTEntrataComm")).toString();
    const auto doc = cn.openRecordset(
        QStringLiteral("Select DataDoc, Num From TDocTrasporto Where ID = ?"), db::CursorType::ForwardOnly, {Value(idEntrata)});
    if (doc->eof())
        return QStringLiteral("RIF DDT ELIMINATO");
    return QStringLiteral("rif. ") + doc->value(QStringLiteral("Num")).toString() + QStringLiteral(" del ")
        + doc->value(QStringLiteral("DataDoc")).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

bool schedaSuAltroDocumento(db::Connection& cn, const QString& direzione, const QString& numScheda, long long idRecord)
{
    // The direction is part of the condition because a card normally stands on one document coming
    // in and another going out. For a new document idRecord is 0, which excludes no stored
    // document.
    const auto rs
        = cn.openRecordset(QStringLiteral("Select ID_DocTrasporto From TDocTrasportoRighe Where EU = ? and NumScheda = ? "
                                          "and ID_DocTrasporto <> ?"),
            db::CursorType::ForwardOnly, {Value(direzione), Value(numScheda), Value(idRecord)});
    return !rs->eof();
}

bool ciSonoSchedeInAttesa(db::Connection& cn, long long idCentroAss)
{
    // ID_UltDDTUscita stops being 0 when salvaDocumento stores an outgoing document to a centre
    // with this card, which is what takes the card off the waiting list.
    const auto rs
        = cn.openRecordset(QStringLiteral("Select NumeroScheda From TApparecchi Where ID_UltDDTUscita = 0 and ID_CentroAss = ? "
                                          "and isRiconsegnato = False"),
            db::CursorType::ForwardOnly, {Value(idCentroAss)});
    return !rs->eof();
}

QStringList schedeInAttesa(db::Connection& cn, long long idCentroAss, const QDate& dal)
{
    const auto rs
        = cn.openRecordset(QStringLiteral("Select NumeroScheda From TApparecchi Where ID_UltDDTUscita = 0 and ID_CentroAss = ? "
                                          "and isRiconsegnato = False and DataIngresso > ? Order By NumeroScheda"),
            db::CursorType::ForwardOnly, {Value(idCentroAss), Value(dal)});
    QStringList numeri;
    for (; !rs->eof(); rs->moveNext()) numeri << rs->value(0).toString();
    return numeri;
}

void RigheDocumento::inserisci(int posizione, const QString& descrizione)
{
    RigaGriglia r;
    r.celle[2] = descrizione;
    // A position past the end is brought back to the end: with 3 rows, position 5 appends as row
    // 3.
    righe.insert(righe.begin() + std::min<std::ptrdiff_t>(posizione, std::ptrdiff_t(righe.size())), r);
}

// The number wins when both texts are given. A card that is not found leaves the row as it was
// typed, and a row outside the grid throws from at().
void RigheDocumento::compila(db::Connection& cn, int riga, const QString& numero, const QString& seriale, const ContestoRighe& c)
{
    RigaGriglia& g = righe.at(size_t(riga));
    if (!numero.isEmpty()) {
        const std::optional<DatiScheda> s = schedaPerNumero(cn, numero);
        if (!s)
            return;
        const QString ricambi = elencoRicambiScheda(cn, s->id);
        ricambiUsati_ = ricambi;
        // The spare-parts description carries no incoming reference, so the lookup is skipped in
        // that mode.
        const RigaCompilata r = compilaDaNumero(*s, ricambi,
            c.opzioni.riconsegnaRicambi ? QString() : riferimentoDDTEntrata(cn, numero, c.committenteScelto, c.direzione),
            c.opzioni);
        g.celle = {r.numScheda, r.matricola, r.descrizione, r.qta};
        if (r.ricorda) {
            descrRiparazione_ = r.descrRiparazione;
            difettoSegnalato_ = r.difettoSegnalato;
        }
        // Must come after the cells are written: the insertion can move the rows and leave `g`
        // dangling.
        if (!r.seguito.isEmpty())
            inserisci(riga + 1, r.seguito);
        return;
    }
    if (seriale.isEmpty())
        return;
    const std::optional<DatiScheda> s = schedaPerSeriale(cn, seriale);
    if (!s)
        return;
    const RigaCompilata r
        = compilaDaSeriale(*s, seriale, riferimentoDDTEntrata(cn, s->numeroScheda, c.committenteScelto, c.direzione), c.opzioni);
    g.celle = {r.numScheda, r.matricola, r.descrizione, r.qta};
    descrRiparazione_ = r.descrRiparazione;
    difettoSegnalato_ = r.difettoSegnalato;
    ricambiUsati_ = elencoRicambiScheda(cn, s->id);
}

void RigheDocumento::dopoModifica(
    db::Connection& cn, int riga, int colonna, const QString& prima, const ContestoRighe& c, QString* colli)
{
    // A copy, not a reference: compila overwrites this cell and may move the rows while it still
    // reads the text.
    const QString cella = righe.at(size_t(riga)).celle.at(size_t(colonna));
    if (cella.isEmpty() || cella == prima)
        return;
    // Columns 2 and 3 look up no card but still go through the marks, the pending description rows
    // and the recount below.
    if (colonna == 0)
        compila(cn, riga, cella, QString(), c);
    else if (colonna == 1)
        compila(cn, riga, QString(), cella, c);

    // Taken only now, because compila may have inserted a row and moved the vector. The insertions
    // further down invalidate it again, so both marks are set before them.
    RigaGriglia& g = righe[size_t(riga)];
    if (!g.matricola().isEmpty()) {
        for (size_t i = 0; i < righe.size(); ++i)
            if (int(i) != riga && righe[i].matricola() == g.matricola())
                g.segno = Segno::Rosso;
    }
    // Comes after the duplicate serial check, so yellow replaces red when both apply.
    if (!g.numScheda().isEmpty() && schedaSuAltroDocumento(cn, c.direzione, g.numScheda(), c.idRecord))
        g.segno = Segno::Giallo;

    const bool uscita = c.direzione == QLatin1String("U");
    if (c.committenteScelto && uscita && !descrRiparazione_.isEmpty() && !c.opzioni.riconsegnaRicambi
        && c.descrRiparazioneInDDT) {
        const QStringList parti = righeRiparazione(descrRiparazione_);
        // For row 0 and a text in three parts, the parts go to rows 1, 2 and 3 and the used spare
        // parts to row 4. The text is emptied once placed, so the next edit does not insert it
        // again.
        for (int i = 0; i < parti.size(); ++i) inserisci(riga + 1 + i, parti[i]);
        descrRiparazione_.clear();
        if (c.inserisciRicambiUsati)
            inserisci(riga + 1 + int(parti.size()), ricambiUsati_);
    }
    if (c.centroScelto && uscita && !c.opzioni.riconsegnaRicambi && c.descrRiparazioneInDDT && !difettoSegnalato_.isEmpty()) {
        // Cut to one row with no continuation. It goes directly under the edited line, ahead of
        // rows inserted there before.
        inserisci(riga + 1, difettoSegnalato_.left(LunghezzaDescrizione));
        difettoSegnalato_.clear();
    }
    // contaColli also rewrites quantities that are no number, so without `colli` those cells are
    // left untouched.
    if (colli)
        *colli = QString::number(contaColli());
}

void RigheDocumento::inserisciSchedeInAttesa(db::Connection& cn, long long idCentroAss, const QDate& oggi, const ContestoRighe& c)
{
    int p = 0;
    // Looks from the bottom for the last row with a description; with rows 0 to 2 filled and row 3
    // blank, p is 3. With no such row the cards start at the top.
    for (int i = int(righe.size()) - 1; i >= 0; --i)
        if (!righe[size_t(i)].descrizione().isEmpty()) {
            p = i + 1;
            break;
        }
    for (const QString& numero : schedeInAttesa(cn, idCentroAss, oggi.addMonths(-2))) {
        inserisci(p, QString());
        // Measured after the blank row is in, so the difference counts just the continuation row
        // compila may add. From p = 3, a short description moves on to 4 and a long one to 5.
        const size_t prima = righe.size();
        compila(cn, p, numero, QString(), c);
        // A long description's second row stays with its card: the next card goes after it.
        p += 1 + int(righe.size() - prima);
    }
}

// Quantities "2", "abc" and "3" give 5, and the middle cell becomes "0". Rows without a
// description are neither counted nor changed, in line with the save, which does not store them.
int RigheDocumento::contaColli()
{
    int somma = 0;
    for (RigaGriglia& r : righe) {
        if (r.descrizione().isEmpty())
            continue;
        if (const std::optional<long long> q = tryWholeNumber(r.qta(), WholeNumberRule::within<int>()))
            somma += int(*q);
        else
            r.celle[3] = QStringLiteral("0");
    }
    return somma;
}

} // namespace fx::bolle
