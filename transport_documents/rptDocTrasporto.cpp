/*
 * Prints one transport document: framed header boxes, its lines in a sub-report, and a footer with
 * signatures and notes. The constructors fix the layout only; the data arrives in avvio(), which
 * runs at report start, reads the document with ID_Testata, fills the labels by name, resizes the
 * boxes and attaches the lines. Control names therefore tie the layout, the height limits and the
 * filling together. componiDocTrasporto() opens a connection, sets the ID and runs the report, in
 * that order.
 */
#include "transport_documents/rptDocTrasporto.h"

#include "platform/db/Connection.h"
#include "platform/report/Render.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace fx::bolle {

using namespace fx::report;

namespace {

const QColor Grigio(224, 224, 224);
const QString Crlf = QStringLiteral("\r\n");
// Body of the boxed values, used both when casella() creates them and as the starting size when
// caselleIntere() has to shrink a text.
constexpr double CorpoValore = 9;

FontSpec carattere(double size, bool bold = false)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

// A caption over its value, in a framed box.
void casella(Section& s, const QString& nome, const QString& didascalia, Twips left, Twips top, Twips width, Twips height)
{
    // The "Box" suffix is more than a label: caselleIntere() recognises a boxed value by finding a
    // shape with its name plus this suffix.
    s.addShape(nome + QStringLiteral("Box"), left, top, width, height);
    s.addLabel(nome + QStringLiteral("Didascalia"), left + 60, top + 20, width - 120, 200, didascalia).font = carattere(7);
    // The value starts 220 below the frame's top and ends 20 above its bottom: in a box 550 high
    // it gets 310.
    Label& v = s.addLabel(nome, left + 60, top + 220, width - 120, height - 240, QString());
    v.font = carattere(CorpoValore, true);
}

// The texts typed in a text area, which may hold a line a character: the most their boxes
// grow, so that the header and the footer at their tallest leave room for the lines. A text
// that needs more takes a smaller body.
struct Altezza {
    const char* casella;
    Twips massima;
};
// The names must match those given to casella() in the constructor. A name that matches nothing
// has no effect, and its box would then grow without a limit.
const Altezza AltezzeMassime[] = {{"lblDestinazione", 2600}, {"fldTrasportoEseguito", 2600}, {"fldAnnotazioni", 1300}};
// The smallest body a limited text may be reduced to.
constexpr double CorpoMinimo = 5;

// Every framed box of the band prints its text whole (a typed one within its most): it takes
// the lines the text needs and what is below it moves down. The lower boxes first, so that a box beside a taller one grows
// only by what it needs beyond it.
void caselleIntere(Section& s)
{
    // Collects the values made by casella(). Plain captions, such as those over the signatures,
    // have no shape named after them and stay out.
    std::vector<Label*> valori;
    for (const auto& c : s.controls())
        if (c->kind() == Control::Kind::Label && s.find(c->name() + QStringLiteral("Box")))
            valori.push_back(static_cast<Label*>(c.get()));
    // Bottom first: in the header the row with weight and goods comes before the destination, then
    // the reason and packages, the recipient, and last the top row. Boxes at the same height keep
    // the order in which they were added.
    std::stable_sort(valori.begin(), valori.end(), [](const Label* a, const Label* b) { return a->top > b->top; });
    for (Label* v : valori) {
        const auto a = std::find_if(std::begin(AltezzeMassime), std::end(AltezzeMassime),
            [&](const Altezza& x) { return v->name() == QLatin1String(x.casella); });
        // Boxes without an entry in the table keep their body and take whatever height the text
        // needs.
        if (a == std::end(AltezzeMassime)) {
            growToText(s, *v);
            continue;
        }
        // The body is settled before the box grows, because the number of lines depends on it.
        fitToHeight(*v, CorpoValore, a->massima, CorpoMinimo);
        growToText(s, *v, a->massima);
    }
}

QString testo(const db::Recordset& rs, const char* colonna)
{
    return rs.value(QString::fromLatin1(colonna)).toString();
}

} // namespace

// The lines of the document, printed inside the main report. The field positions repeat those of
// the column headings in the page header, so a change to one needs the other.
rptdtRighe::rptdtRighe()
{
    printWidth = 10500;
    Section& d = detail();
    d.height = 270;
    d.backColor = Grigio;
    // A long description takes more lines; the quantity has the room of a Long's ten digits.
    Field& descrizione = d.addField(QStringLiteral("fldDescrizione"), 60, 15, 9000, 240, QStringLiteral("Descrizione"));
    descrizione.font = carattere(9);
    descrizione.canGrow = true;
    Field& qta = d.addField(QStringLiteral("fldQta"), 9150, 15, 1300, 240, QStringLiteral("Qta"));
    qta.font = carattere(9);
    qta.alignment = Alignment::Right;
    // Uses the flag and then flips it, so shaded and plain rows alternate.
    d.onFormat = [this] {
        detail().backStyle = ombreggiata_ ? BackStyle::Opaque : BackStyle::Transparent;
        ombreggiata_ = !ombreggiata_;
        Field& q = control<Field>(QStringLiteral("fldQta"));
        // A quantity of zero prints as a blank. The whole text is compared, so 10 or 20 is
        // untouched.
        if (q.text == QLatin1String("0"))
            q.text.clear();
    };
}

rptDocTrasporto::rptDocTrasporto(db::Connection& cn, QString cartellaPropria)
    : cn_(cn), cartellaPropria_(std::move(cartellaPropria))
{
    page.setMargins(700);
    printWidth = 10500;
    caption = QStringLiteral("Documento di trasporto");
    documentName = caption;

    Section& testa = pageHeader();
    testa.height = 4300;
    testa.addPicture(QStringLiteral("Image1"), 0, 0, 5200, 1300);
    casella(testa, QStringLiteral("lblTipoDoc"), QStringLiteral("Tipo Documento"), 5400, 0, 1600, 600);
    // The one boxed value that is constant; the others stay empty until avvio() fills them.
    control<Label>(QStringLiteral("lblTipoDoc")).text = QStringLiteral("DDT");
    casella(testa, QStringLiteral("lblDataDoc"), QStringLiteral("Data Documento"), 7000, 0, 1800, 600);
    casella(testa, QStringLiteral("lblNumDoc"), QStringLiteral("N. Documento"), 8800, 0, 1700, 600);
    Label& pagina = testa.addLabel(QStringLiteral("lblPagina"), 5400, 700, 700, 250, QStringLiteral("Pagina"));
    pagina.font = carattere(8);
    Field& n = testa.addField(QStringLiteral("fldPagN"), 6100, 700, 400, 250);
    // Page number and page count come from the report engine, not from a column.
    n.special = Field::Special::PageNumber;
    n.font = carattere(8);
    testa.addLabel(QStringLiteral("lblDi"), 6500, 700, 300, 250, QStringLiteral("di")).font = carattere(8);
    Field& tot = testa.addField(QStringLiteral("Field1"), 6800, 700, 400, 250);
    tot.special = Field::Special::PageCount;
    tot.font = carattere(8);
    // The long texts (the recipient's block, the destination) take the lines they need and
    // push down what lies below them: the destination across the page, so that its box's
    // 1,024 characters and the footer's leave room for the lines.
    casella(testa, QStringLiteral("lblNomeDestinatario"), QStringLiteral("Cliente/Destinatario"), 5400, 1000, 5100, 1300);
    casella(testa, QStringLiteral("lblCausaleTrasporto"), QStringLiteral("Causale del trasporto"), 0, 1400, 3500, 550);
    casella(testa, QStringLiteral("lblNumeroColli"), QStringLiteral("Numero colli"), 3500, 1400, 1700, 550);
    // Lies below the recipient's box, which ends at 2300, and above the row at 3000; growth of
    // either box pushes down what follows.
    casella(testa, QStringLiteral("lblDestinazione"), QStringLiteral("Destinazione"), 0, 2400, printWidth, 550);
    casella(testa, QStringLiteral("lblAspettoBene"), QStringLiteral("Aspetto beni"), 0, 3000, 2500, 550);
    casella(testa, QStringLiteral("lblPeso"), QStringLiteral("Peso"), 2500, 3000, 1500, 550);
    casella(testa, QStringLiteral("lblPorto"), QStringLiteral("Porto"), 4000, 3000, 2500, 550);
    casella(
        testa, QStringLiteral("lblDataOraTrasporto"), QStringLiteral("Data e ora inizio del trasporto"), 6500, 3000, 4000, 550);
    Shape& intestazione = testa.addShape(QStringLiteral("ShapeColonne"), 0, 3700, printWidth, 350);
    intestazione.backStyle = BackStyle::Opaque;
    intestazione.backColor = Grigio;
    // Left edges and widths match fldDescrizione and fldQta of the sub-report, which itself starts
    // at 0: 60 and 9000 here, 9150 and 1300 for the quantity.
    testa.addLabel(QStringLiteral("lblColDescrizione"), 60, 3760, 9000, 250, QStringLiteral("Descrizione")).font
        = carattere(9, true);
    Label& colQta = testa.addLabel(QStringLiteral("lblColQta"), 9150, 3760, 1300, 250, QStringLiteral("Q.tà"));
    colQta.font = carattere(9, true);
    colQta.alignment = Alignment::Right;

    Section& d = detail();
    d.height = 100;
    // Only a place for the lines: the report inside it is created and attached in avvio(). The
    // main report is given no data source of its own.
    d.addSubReport(QStringLiteral("SubReportRighe"), 0, 0, printWidth, 100);

    Section& piede = pageFooter();
    piede.height = 2500;
    // The signature frames lie below this box, so a long text here moves them down too.
    casella(piede, QStringLiteral("fldTrasportoEseguito"), QStringLiteral("Trasporto eseguito da"), 0, 100, printWidth, 550);
    piede.addShape(QStringLiteral("ShapeFirmaConducente"), 0, 750, 5200, 800);
    piede.addLabel(QStringLiteral("lblFirmaConducente"), 60, 770, 5080, 200, QStringLiteral("Firma conducente")).font
        = carattere(7);
    piede.addShape(QStringLiteral("ShapeFirmaDestinatario"), 5300, 750, 5200, 800);
    piede.addLabel(QStringLiteral("lblFirmaDestinatario"), 5360, 770, 5080, 200, QStringLiteral("Firma destinatario")).font
        = carattere(7);
    casella(piede, QStringLiteral("fldAnnotazioni"), QStringLiteral("Annotazioni"), 0, 1650, printWidth, 550);
    // The fixed banner: a one-line credit of the program that printed the document.
    Label& banner
        = piede.addLabel(QStringLiteral("Image2"), 0, 2250, printWidth, 220, QStringLiteral("Documento generato con Fixora"));
    banner.font = carattere(6);
    banner.alignment = Alignment::Center;

    // Reading is put off until the report starts, which lets the caller set ID_Testata after
    // construction.
    onReportStart = [this] { avvio(); };
}

void rptDocTrasporto::avvio()
{
    Picture& immagine = control<Picture>(QStringLiteral("Image1"));
    // Emptied first, so that a missing setting or file leaves the space blank and the document
    // still prints.
    immagine.clear();
    const QString file = cn_.scalar(QStringLiteral("Select FileIntestazioneDDT From TImpostazioni")).toString();
    if (!file.isEmpty()) {
        // The program lies in SP/ below the main program's folder, where the picture is.
        const QString percorso = QDir(cartellaPropria_).filePath(QStringLiteral("../") + file);
        if (QFileInfo(percorso).isFile())
            immagine.load(percorso);
    }

    const auto rs = cn_.openRecordset(
        QStringLiteral("Select * From TDocTrasporto Where ID = ?"), db::CursorType::ForwardOnly, {Value(ID_Testata)});
    long long centro = 0;
    long long committente = 0;
    // If the ID finds no row, the boxes stay empty and both recipient IDs stay 0, so no recipient
    // is looked up either.
    if (!rs->eof()) {
        auto imposta
            = [&](const char* controllo, const QString& valore) { control<Label>(QString::fromLatin1(controllo)).text = valore; };
        const Value data = rs->value(QStringLiteral("DataDoc"));
        // A missing date prints as a blank instead of being converted.
        imposta("lblDataDoc", data.isMissing() ? QString() : data.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
        // Joined without a separator: prefix A and number 12 print as A12.
        imposta("lblNumDoc", testo(*rs, "Sigla") + testo(*rs, "Num"));
        imposta("lblDestinazione", testo(*rs, "Destinazione"));
        imposta("lblCausaleTrasporto", testo(*rs, "CausaleTrasporto"));
        imposta("lblAspettoBene", testo(*rs, "AspettoBeni"));
        imposta("lblPeso", testo(*rs, "Peso"));
        imposta("lblPorto", testo(*rs, "Porto"));
        imposta("lblDataOraTrasporto", testo(*rs, "DataOraInizio"));
        imposta("lblNumeroColli", testo(*rs, "NumColli"));
        imposta("fldTrasportoEseguito", testo(*rs, "TrasportoEseguitoDa"));
        imposta("fldAnnotazioni", testo(*rs, "Annotazioni"));
        centro = rs->value(QStringLiteral("ID_CentroAss")).toInt();
        committente = rs->value(QStringLiteral("ID_Committente")).toInt();
    }

    QString destinatario;
    // Builds four lines: name, address, postcode with town and province, VAT number. The name's
    // column is a parameter because the two tables call it differently. An ID with no row leaves
    // the text empty.
    auto blocco = [&](const QString& sql, long long id, const char* nome) {
        const auto r = cn_.openRecordset(sql, db::CursorType::ForwardOnly, {Value(id)});
        if (!r->eof())
            destinatario = testo(*r, nome) + Crlf + testo(*r, "Indirizzo") + Crlf + testo(*r, "Cap") + u' ' + testo(*r, "Citta")
                + u' ' + testo(*r, "Prov") + Crlf + QStringLiteral("P.IVA ") + testo(*r, "PIVA");
    };
    // Exactly one of the two IDs must be set. With both or neither, the recipient's box prints
    // empty.
    if (centro != 0 && committente == 0)
        blocco(QStringLiteral("Select * From TCentriAss Where ID = ?"), centro, "RagioneSociale");
    else if (committente != 0 && centro == 0)
        blocco(QStringLiteral("Select * From TCommittenti Where ID = ?"), committente, "Committente");
    control<Label>(QStringLiteral("lblNomeDestinatario")).text = destinatario;
    // Has to follow the filling of every label, the recipient's included, since the heights are
    // worked out from the texts.
    caselleIntere(pageHeader());
    caselleIntere(pageFooter());

    // A new sub-report for each start, so its shading begins afresh.
    auto righe = std::make_unique<rptdtRighe>();
    // The ID goes into the text as a number, and Order By ID makes the printing order follow the
    // rows' own IDs.
    righe->setDataSource(
        cn_, QStringLiteral("Select * From TDocTrasportoRighe Where ID_DocTrasporto = %1 Order By ID").arg(ID_Testata));
    // Ownership passes to the control, and righe is null from here on.
    control<SubReport>(QStringLiteral("SubReportRighe")).report = std::move(righe);
}

Document componiDocTrasporto(const QString& strConn, const QString& cartellaPropria, long long id)
{
    // Declared before the report and so destroyed after it: the report reads the header, the
    // recipient and the lines through this connection.
    auto cn = db::Connection::open(strConn);
    rptDocTrasporto report(*cn, cartellaPropria);
    // Must be set before run(), which triggers avvio().
    report.ID_Testata = id;
    return report.run();
}

} // namespace fx::bolle
