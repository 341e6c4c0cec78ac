/*
 * Turns the texts of the editor's grid into lines, totals and the records to save. An edited text
 * is put in its cell with setTesto; dopoModifica then applies the cell's rule, looks the article
 * up when the code changed, and recomputes through calcolaTotali, as loading and removing rows
 * also do. Totals and save both filter rows with eRiga and read the numbers again from the cells,
 * so the texts in griglia_ are what every amount comes from. Row 0 holds the headings and lines
 * start at row 1.
 */
#include "parts_documents/Righe.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "main/jobcard/modGestioneRicambi.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"
#include "platform/types/TextCase.h"
#include "platform/types/TypedText.h"

namespace fx::documenti {

namespace {

std::optional<double> numero(const QString& testo)
{
    if (!italian::isNumber(testo))
        return std::nullopt;
    return italian::parseNumber(testo);
}

// The quantity of a cell: nullopt for a number past a Long, 0 for a text that is no number.
std::optional<long long> quantita(const QString& cella)
{
    if (!italian::isNumber(cella))
        return 0;
    return tryWholeNumber(cella, jobcard::QuantitaRiga);
}

} // namespace

const std::array<LayoutColonna, ColonneRighe>& layoutRighe()
{
    // The order must follow ColonnaRighe, whose values index this array; entry 0 is the fixed
    // column. The shares add up to 0.95 of the grid's width.
    static const std::array<LayoutColonna, ColonneRighe> layout{{
        {"", 0, false, -1},
        {"Cod. Art.", 0.21, false, LunghezzaCodice},
        {"Descrizione", 0.48, false, -1},
        {"Q.t\u00e0", 0.05, true, 7},
        {"Prezzo", 0.08, true, 7},
        {"Totale", 0.08, true, -1},
        {"IVA", 0.05, true, 7},
    }};
    return layout;
}

QString importo(Currency c)
{
    return italian::format(c, QStringLiteral("#0.00"));
}

RigheDocumento::RigheDocumento(UtilFunctions& util, int righe) : util_(util)
{
    // Rows must exist before the headings are written into row 0, so righe has to be at least 1.
    cresci(righe);
    for (int c = 0; c < ColonneRighe; ++c) griglia_[0][size_t(c)] = QString::fromUtf8(layoutRighe()[size_t(c)].intestazione);
}

void RigheDocumento::cresci(int righe)
{
    griglia_.resize(griglia_.size() + size_t(righe));
}

void RigheDocumento::vaiA(int riga, int col)
{
    riga_ = riga;
    col_ = col;
}

QString RigheDocumento::testo(int riga, int col) const
{
    return griglia_.at(size_t(riga)).at(size_t(col));
}

void RigheDocumento::setTesto(int riga, int col, const QString& testo)
{
    griglia_.at(size_t(riga)).at(size_t(col)) = testo;
}

bool RigheDocumento::eRiga(int riga) const
{
    const QString& codice = griglia_.at(size_t(riga))[ColCodice];
    // Row 0 is ruled out by its number, since its code cell holds the heading text.
    return riga > 0 && !codice.isEmpty() && util_.CodiceArticoloValido(codice);
}

void RigheDocumento::carica(const std::vector<RigaCaricata>& righe)
{
    int n = 0;
    for (const RigaCaricata& r : righe) {
        ++n;
        if (this->righe() - 3 < n)
            cresci(10);
        Riga& g = griglia_[size_t(n)];
        g[ColCodice] = r.codice;
        g[ColDescrizione] = r.descrizione;
        g[ColQta] = QString::number(r.qta);
        g[ColPrezzo] = importo(r.prezzo);
        g[ColIva] = italian::text(Value(r.aliquota));
        g[ColRifDocNum] = r.rifDocNum;
        g[ColRifDocData] = r.rifDocData;
    }
    calcolaTotali();
}

void RigheDocumento::dopoModifica(db::Connection& cn, int riga, int col, bool acquisto)
{
    Riga& g = griglia_.at(size_t(riga));
    // The cursor stays on the edited cell unless the cell's rule moves it on.
    vaiA(riga, col);
    if (col == ColCodice) {
        g[ColCodice] = upperCase(g[ColCodice]);
        const QString codice = g[ColCodice];
        if (!util_.CodiceArticoloValido(codice)) {
            // Left as typed, but no line: nothing looked up, nothing counted or saved.
            calcolaTotali();
            return;
        }
        if (!codice.isEmpty()) {
            // The text may be one article's code and another's barcode: only the first record is
            // read, so the lowest ID wins.
            const auto rs = cn.openRecordset(QStringLiteral("Select Codice, Descrizione, PrezzoUltAcq, PrzList1, AliqIvaAcquisto "
                                                            "From TPezziSchedario Where Codice = ? or CodBarre = ? Order By ID"),
                db::CursorType::ForwardOnly, {Value(codice), Value(codice)});
            if (rs->eof()) {
                g[ColDescrizione] = Inesistente;
                // Without a code the row is no longer a line, so it stays out of the totals and
                // the save.
                g[ColCodice].clear();
                g[ColPrezzo] = QStringLiteral("0");
            } else {
                g[ColCodice] = rs->value(0).toString();
                g[ColDescrizione] = rs->value(1).toString();
                g[ColIva] = italian::text(Value(rs->value(4).toDouble()));
                const Currency prezzo = rs->value(acquisto ? 2 : 3).toCurrency();
                if (prezzo > Currency())
                    g[ColPrezzo] = italian::format(prezzo, QStringLiteral("#,##0.00"));
                g[ColQta] = QStringLiteral("1");
                vaiA(riga, ColQta);
            }
        }
    } else if (col == ColQta) {
        if (!italian::isNumber(g[ColQta])) {
            g[ColQta] = QStringLiteral("0");
        } else if (const auto q = tryWholeNumber(g[ColQta], jobcard::QuantitaRiga)) {
            g[ColQta] = QString::number(*q);
            vaiA(riga, ColPrezzo);
        }
        // A number past a Long stays as typed, the cursor on it: the window puts back what
        // the cell held, and the save refuses it too.
    } else if (col == ColPrezzo) {
        // A point typed as decimal separator counts as a comma.
        const QString t = QString(g[ColPrezzo]).replace(u'.', u',');
        if (const auto p = numero(t)) {
            // Cut to single precision as in calcolaTotali and daSalvare; 3,456 becomes 3,46, and
            // those two read the rounded text.
            g[ColPrezzo] = italian::format(double(float(*p)), QStringLiteral("#0.00"));
            vaiA(riga + 1 < righe() ? riga + 1 : riga, ColCodice);
        } else {
            g[ColPrezzo] = QStringLiteral("0");
        }
    }
    // Comes after the last use of g, which growing could leave dangling. With 20 rows, an edit on
    // row 17 gives 20 <= 20 and adds three.
    if (righe() <= riga + 3)
        cresci(3);
    calcolaTotali();
}

bool RigheDocumento::aggiungiArticolo(db::Connection& cn, long long idArticolo, bool acquisto)
{
    const Value codice = cn.scalar(QStringLiteral("Select Codice From TPezziSchedario Where ID = ?"), {Value(idArticolo)});
    if (codice.isMissing())
        return false;
    int r = PrimaRigaLibera();
    // The last row holds a line: the grid grows so the article has a row.
    if (r >= righe())
        cresci(3);
    griglia_[size_t(r)][ColCodice] = upperCase(codice.toString());
    // Handled as if the code had been typed, so the same lookup fills the row and moves the
    // cursor.
    dopoModifica(cn, r, ColCodice, acquisto);
    return true;
}

void RigheDocumento::eliminaRiga(int riga)
{
    if (riga < 1 || riga >= righe())
        return;
    griglia_.erase(griglia_.begin() + riga);
    // Removing the only row under the heading puts an empty one back, so there is still a row to
    // type in.
    if (righe() < 2)
        cresci(1);
    calcolaTotali();
}

void RigheDocumento::calcolaTotali()
{
    Totali t;
    const int ultima = PrimaRigaLibera();
    for (int r = 1; r < ultima; ++r) {
        if (!eRiga(r))
            continue;
        Riga& g = griglia_[size_t(r)];
        // A quantity past a Long counts as 0 here, so the totals can still be worked out;
        // daSalvare refuses it instead.
        const double qta = double(quantita(g[ColQta]).value_or(0));
        const float prezzo = float(numero(g[ColPrezzo]).value_or(0));
        const float aliquota = float(numero(g[ColIva]).value_or(0));
        const float netto = float(double(prezzo) * qta);
        if (netto <= 0)
            continue;
        g[ColTotale] = italian::format(double(netto), QStringLiteral("#0.00"));
        const Currency nettoC = Currency::fromDouble(double(netto));
        // Rounded line by line before adding: three lines of 2,25 at 10% give 3 x 0,23 = 0,69,
        // where rounding their sum of 0,675 would give 0,68.
        const Currency iva = rules::roundEuro(Currency::fromDouble(double(netto) * double(aliquota) / 100.0));
        t.imponibile += nettoC;
        t.iva += iva;
        t.totale = t.imponibile + t.iva;
    }
    totali_ = t;
}

int RigheDocumento::PrimaRigaLibera() const
{
    // Searched from the bottom, so empty rows between lines are passed over and a refused code
    // still occupies its row. The result equals righe(), one past the grid, when the last row has
    // a code.
    for (int r = righe() - 1; r > 0; --r)
        if (!griglia_[size_t(r)][ColCodice].isEmpty())
            return r + 1;
    return 1;
}

std::vector<RigaDocumento> RigheDocumento::daSalvare() const
{
    std::vector<RigaDocumento> righe;
    for (int r = 1; r < this->righe(); ++r) {
        if (!eRiga(r))
            continue;
        const Riga& g = griglia_[size_t(r)];
        RigaDocumento d;
        d.codice = g[ColCodice];
        const std::optional<long long> q = quantita(g[ColQta]);
        // This has to throw, because *q is read right after without another check.
        if (!q)
            rifiutaQuantita(r, g[ColQta]);
        d.qta = *q;
        if (const auto p = numero(g[ColPrezzo]))
            d.prezzo = Currency::fromDouble(double(float(*p)));
        d.aliquota = numero(g[ColIva]).value_or(0);
        d.rifDocNum = g[ColRifDocNum];
        d.rifDocData = g[ColRifDocData];
        righe.push_back(d);
    }
    return righe;
}

} // namespace fx::documenti
