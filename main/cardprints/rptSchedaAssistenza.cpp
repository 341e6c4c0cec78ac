/*
 * Lays out the job sheet once and refills it for each copy printed. The constructor places the
 * controls and hooks Detail_Format to the detail band; setScheda supplies the rows and has to come
 * before the report is run. Detail_Format then combines the current row, the print settings and
 * the customer's data into the controls. Positions that both stages need, such as RigaCosti and
 * rigaPreventivo, are shared so that an amount whose body is reduced still lies on its caption's
 * row.
 */
#include "main/cardprints/rptSchedaAssistenza.h"

#include "main/cardprints/SchedaStampata.h"

#include "platform/report/Render.h"
#include "platform/types/ItalianFormat.h"

#include <QFontMetricsF>
#include <cmath>

namespace fx::joblist {

using namespace fx::report;

namespace {

// The title bars: light grey with a grey outline.
const QColor FondoStriscia(208, 208, 208);
const QColor BordoStriscia(128, 128, 128);
const QColor GrigioChiaro(224, 224, 224);
const QColor Argento(192, 192, 192);
const QColor GrigioScuro(64, 64, 64);
// The corners of the estimate's rounded frame.
constexpr Twips AngoloRiquadro = 120;

// Body sizes in points. etichetta and campo fall back on Piccolo, which is also the size
// importoIntero starts from when it fits an amount.
constexpr double Piccolo = 7;
constexpr double Medio = 8.5;
constexpr double Titolo = 10;

// The caption is read as UTF-8 because it can hold accents, as in "Città:", while the names are
// plain ASCII. The reference returned lets the caller restyle the label.
Label& etichetta(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h, const char* testo, double punti = Piccolo)
{
    Label& x = s.addLabel(QString::fromLatin1(nome), l, t, w, h, QString::fromUtf8(testo));
    x.font.size = punti;
    return x;
}

// Without colonna the field has no column and its text comes from Detail_Format. The estimate's
// amount, its date and the expected delivery date pass one; of these, Detail_Format rewrites the
// amount, reads the date back and leaves the delivery date alone.
Field& campo(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h, double punti = Piccolo,
    const char* colonna = nullptr, const char* formato = nullptr)
{
    Field& x = s.addField(QString::fromLatin1(nome), l, t, w, h, colonna ? QString::fromLatin1(colonna) : QString(),
        formato ? QString::fromLatin1(formato) : QString());
    x.font.size = punti;
    return x;
}

// An amount's box holds 9.999.999,99 at the small body, clear of the next caption; a larger
// amount takes a smaller body (importoIntero), and one past even that runs on to the right
// rather than losing its last digits.
constexpr Twips LarghezzaImporto = 960;
constexpr double CorpoMinimoImporto = 5;

void importoLibero(Field& x)
{
    x.text = QStringLiteral("0,00");
    x.wordWrap = false;
    x.clip = false;
}

// The amounts' rows; the main program's estimate lies lower.
constexpr Twips RigaCosti = 4380;
// Both the constructor and importoIntero take the row from here. If they used different values,
// the amount would leave the line of its caption at the first format.
Twips rigaPreventivo(VarianteScheda v)
{
    return v == VarianteScheda::Vista ? 6591 : 6640;
}

// A smaller body keeps the baseline of the row's captions.
void importoIntero(Field& x, Twips riga, const QString& testo)
{
    // The text has to be in place before the fit, which depends on it. The fit is asked from
    // Piccolo, not from the size the previous row left, so a short amount after a long one is not
    // held to the smaller body.
    x.text = testo;
    fitToWidth(x, Piccolo, x.width, CorpoMinimoImporto);
    FontSpec piccolo = x.font;
    piccolo.size = Piccolo;
    // The top is computed from riga and not added to the current top, so repeated formats do not
    // push the field down. At the full size the ascents are equal and the top is riga itself; were
    // they 130 and 100, the field would start 30 twips lower.
    x.top = riga + Twips(QFontMetricsF(makeFont(piccolo)).ascent() - QFontMetricsF(makeFont(x.font)).ascent());
}

// The card number's titles are narrower than a long number: the title runs on to the right,
// into the room beside it (the paper's margin, the space before "Firma del cliente"), on
// one line, rather than losing the number to a second line the box has no room for.
void titolo(Label& x)
{
    x.font.bold = true;
    x.wordWrap = false;
    x.clip = false;
}

// The fill is opaque, so a strip has to be added before the titles that lie on it.
void intestazione(Section& s, const char* striscia, Twips l, Twips t, Twips w, Twips h)
{
    Shape& x = s.addShape(QString::fromLatin1(striscia), l, t, w, h);
    x.backStyle = BackStyle::Opaque;
    x.backColor = FondoStriscia;
    x.lineColor = BordoStriscia;
}

Label& titoloSezione(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h, const char* testo)
{
    Label& x = etichetta(s, nome, l, t, w, h, testo, Medio);
    x.wordWrap = false;
    x.backStyle = BackStyle::Opaque;
    x.backColor = Argento;
    return x;
}

QRectF area(const Control& c)
{
    // A line is described by its two ends, which may come in either order; normalized() keeps left
    // before right and top before bottom, as copri's comparisons need. Line3 gives a rectangle
    // from 71 to 4606 with no height, which can still lie inside a cover.
    if (c.kind() == Control::Kind::Line) {
        const auto& l = static_cast<const Line&>(c);
        return QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)).normalized();
    }
    return c.rect();
}

// An opaque cover blanks what lies under it; what it covers is also left out of the page,
// so that the blanked texts are not in the printed file either.
void copri(Section& s, Shape& copertura, bool coperto)
{
    // A transparent cover lets the controls under it show, so the same shape serves both cases and
    // can be switched back for the next row.
    copertura.backStyle = coperto ? BackStyle::Opaque : BackStyle::Transparent;
    copertura.backColor = Qt::white;
    const QRectF r = copertura.rect();
    // Only controls lying wholly inside count, and a shared edge is inside: Label30 starts at the
    // very corner of its cover. The loop writes visible both ways, so it overrides whatever was
    // set before on the controls it encloses. The cover itself is skipped.
    for (const auto& c : s.controls()) {
        const QRectF a = area(*c);
        if (c.get() != &copertura && r.left() <= a.left() && a.right() <= r.right() && r.top() <= a.top()
            && a.bottom() <= r.bottom())
            c->visible = !coperto;
    }
}

// The control takes the picture's own size: its width in hundredths of a millimetre over
// 1.774 and its height over 1.778, in twips.
void dimensioniDelLogo(Picture& logo)
{
    const QImage& im = logo.image;
    // Pixels over pixels per metre give metres, and 100000 hundredths of a millimetre make a
    // metre. An image without a usable resolution is taken at 3780 pixels per metre, about 96 per
    // inch, which also avoids a division by zero. A 378 pixel side at 3780 is 10000 hundredths:
    // 5637 twips as a width, 5624 as a height.
    const auto centesimi = [](int pixel, int puntiPerMetro) {
        return double(pixel) * 100000.0 / double(puntiPerMetro > 0 ? puntiPerMetro : 3780);
    };
    logo.width = Twips(std::lround(centesimi(im.width(), im.dotsPerMeterX()) / 1.774));
    logo.height = Twips(std::lround(centesimi(im.height(), im.dotsPerMeterY()) / 1.778));
}

} // namespace

// Controls are added in drawing order, which decides what covers what, and the layout test
// compares them by index. A control added or moved here needs the same change in that test's
// table.
rptSchedaAssistenza::rptSchedaAssistenza(db::Connection& conn, QString cartellaProgramma, VarianteScheda variante)
    : conn_(conn), cartella_(std::move(cartellaProgramma)), variante_(variante)
{
    const bool vista = variante_ == VarianteScheda::Vista;
    const Twips preventivo = rigaPreventivo(variante_);
    caption = QStringLiteral("Scheda assistenza");
    documentName = caption;
    page.paperSize = PaperSize::A4;
    page.orientation = Orientation::Portrait;
    page.leftMargin = 500;
    page.rightMargin = 300;
    page.topMargin = 100;
    page.bottomMargin = 100;
    printWidth = 10680;
    // The other sections take no height, which leaves the page to the bands.
    for (Section* s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()}) s->height = 0;

    Section& d = detail();
    // Two bands of 8200 and the two margins of 100 come to 16600 twips, within the 16838 of an A4
    // page. With canGrow on, a long text could lengthen a band and push the second copy off the
    // sheet.
    d.height = 8200;
    d.canGrow = false;

    // The controls in the layout's drawing order, later ones over earlier ones.
    etichetta(d, "lblIndirizzoTel", 0, 1350, 6009, 675, "lblIndirizzoTel");
    // The strips precede the titles set on them; added later, their opaque fill would hide the
    // text.
    intestazione(d, "Shape1", 0, 2060, 5102, 267);
    intestazione(d, "Shape4", 5197, 2060, 5197, 267);
    intestazione(d, "Shape3", 0, 3140, 5102, 267);
    d.addPicture(QStringLiteral("Image1"), 0, 0, 9638, 1323);
    titolo(etichetta(d, "lblSchedaManutenzione", 6732, 1701, 3685, 283, "Scheda di manutenzione N. ", Titolo));
    titoloSezione(d, "Label1", 0, 2079, 1890, 189, "Cliente/Committente");
    etichetta(d, "Label2", 0, 2350, 800, 226, "Nome:");
    etichetta(d, "Label3", 0, 2550, 800, 226, "Indirizzo:");
    etichetta(d, "Label4", 0, 2750, 800, 226, "Città:");
    etichetta(d, "Label5", 3260, 2975, 425, 212, "Tel.:");
    campo(d, "fldNomeCognome", 750, 2320, 4000, 240, Medio);
    campo(d, "fldIndirizzo", 750, 2550, 4000, 212, Medio);
    campo(d, "fldCitta", 750, 2750, 4000, 212, Medio);
    campo(d, "fldTelefono", 3685, 2950, 1488, 212, Medio);
    titoloSezione(d, "Label11", 0, 3140, 4025, 227, "Apparecchio consegnato");
    etichetta(d, "Label12", 0, 3402, 1701, 226, "Data Ingresso:");
    etichetta(d, "Label13", 0, 3572, 1701, 226, "Tipo Apparecchio:");
    etichetta(d, "Label14", 0, 3742, 1701, 226, "Marca e Modello:");
    etichetta(d, "Label15", 0, 3930, 1701, 226, "Numero di Serie:");
    campo(d, "fldDataIngresso", 1644, 3402, 3288, 226);
    campo(d, "fldTipoApparecchio", 1644, 3572, 3288, 170);
    campo(d, "fldMarcaModello", 1644, 3742, 3288, 227);
    campo(d, "fldNumeroSeriale", 1644, 3930, 3288, 226);
    etichetta(d, "Label16", 0, 4170, 1701, 226, "Access. Consegnati:");
    campo(d, "fldAccessoriConsegnati", 1630, 4181, 3331, 425);
    etichetta(d, "Label17", 0, 4606, 1701, 213, "Stato Generale:");
    campo(d, "fldStatoGenerale", 1630, 4606, 3331, 355);
    etichetta(d, "Label18", 0, 4961, 1701, 212, "Difetto Segnalato:");
    campo(d, "fldDifettoSegnalato", 1630, 4961, 3331, 980);
    etichetta(d, "Label19", 0, 6165, 1701, 195, "Garanzia:");
    campo(d, "fldisInGaranzia", 1701, 6165, 2976, 195);
    etichetta(d, "Label20", 0, 6350, 1701, 213, "Doc. d'acquisto:");
    campo(d, "fldDocAcquisto", 1701, 6350, 2976, 213);
    // The technician's name shares the title's row from 7299: the strip alone shades both.
    titoloSezione(d, "Label21", 5197, 2060, 4063, 226, "Riparazione").backStyle = BackStyle::Transparent;
    campo(d, "fldDescrizioneRiparazione", 5197, 2551, 5197, 567);
    etichetta(d, "Label22", 5197, 4150, 1417, 189, "Data Riconsegna:");
    campo(d, "fldDataRiconsegna", 6614, 4150, 1229, 189);
    etichetta(d, "Label23", 5197, RigaCosti, 600, 189, "Costo:");
    // The box ends at 5750 + 960 = 6710, 50 twips before "Acconto:" at 6760. A wider box or a
    // caption further left would use up that gap.
    importoLibero(campo(d, "fldCostoAddebitato", 5750, RigaCosti, LarghezzaImporto, 189));
    // The main program's conditions box is taller.
    Field& condizioni = campo(d, "fldDisclaimer", 5197, 4750, 5197, vista ? 2562 : 2700);
    condizioni.backStyle = BackStyle::Opaque;
    condizioni.backColor = GrigioChiaro;
    d.addLine(QStringLiteral("Line1"), 0, 8150, 10630, 8150);
    etichetta(d, "Label24", 5100, 7650, 1512, 250, "Firma del cliente", Medio);
    campo(d, "fldNoteStampa", 5197, 3118, 5197, 567);
    // Four controls share this row: the caption, the amount, "del" and the date. They all take
    // their top from preventivo, so that they move together between the two sheets.
    etichetta(d, "Label25", 0, preventivo, 1630, 283, "Preventivo di costo");
    // The estimate's box holds "€. " before its amount.
    importoLibero(campo(d, "fldCostoPreventivo", 1701, preventivo, LarghezzaImporto + 170, 283, Piccolo, "CostoPreventivo"));
    etichetta(d, "Label26", 0, 6874, 1984, 283, "Firma per accettazione", Medio);
    const Twips firma = vista ? 7228 : 7299;
    d.addLine(QStringLiteral("Line3"), 71, firma, 4606, firma);
    campo(d, "fldNonConformita", 5197, 3685, 5197, 472);
    // Detail_Format reads this field's formatted text back to recognise a particular date, so the
    // column's format has to stay one that parseDate understands. The starting text is not a valid
    // date.
    campo(d, "fldDataPreventivo", 3190, preventivo, 1063, 283, Piccolo, "DataPreventivo", "dd/mm/yyyy").text
        = QStringLiteral("22/22/2222");
    etichetta(d, "labeldeldatapreventivo", 2870, preventivo, 284, 283, "del");
    etichetta(d, "lblFirmaPerRiconsegna", 7937, 4181, 2551, 213, "Firma per riconsegna apparato");
    d.addLine(QStringLiteral("lineFirmaPerRiconsegna"), 8150, 4677, 10488, 4677);
    etichetta(d, "Label30", 0, 5953, 1701, 212, "Consegna prevista:");
    campo(d, "fldDataPrevRip", 1701, 5953, 2976, 212, Piccolo, "DataPrevRip");
    etichetta(d, "Label31", 0, 2975, 709, 212, "E-Mail:");
    campo(d, "fldEmail", 750, 2950, 2500, 212, Medio);
    etichetta(d, "Label32", 5197, 2362, 1606, 189, "Data Riparazione:");
    campo(d, "fldDataRiparazione", 6803, 2362, 3307, 189);
    etichetta(d, "lblAcconto", 6760, RigaCosti, 700, 189, "Acconto:");
    importoLibero(campo(d, "fldAccontoRiparazione", 7460, RigaCosti, LarghezzaImporto, 189));
    titolo(etichetta(d, "lblSchedaManutenzione2", 0, 7650, 3496, 250, "Scheda di manutenzione N. ", Titolo));
    // The printed-by imprint at the right edge.
    d.addPicture(QStringLiteral("Image2"), 10420, 5102, 210, 2552).image = improntaStampa(14, 170);
    campo(d, "fldEsameTecnico", 5197, 4580, 2457, 189).text = QStringLiteral("Esame tecnico:");
    campo(d, "fldClienteCommittente", 1984, 2079, 3024, 189, Medio);
    // The frame comes after the controls it encloses, because it doubles as their cover when there
    // is no estimate. It stays at 6591 to 7441 in both sheets, and the main program's lower row
    // and signature line still fall inside it.
    Shape& riquadro = d.addShape(QStringLiteral("ShapeRiquadroPreventivo"), 0, 6591, 5031, 850);
    riquadro.lineColor = GrigioScuro;
    riquadro.radius = AngoloRiquadro;
    etichetta(d, "lblControllaStatoRiparazioneSito", 1984, 7900, 8221, 213, "", Medio);
    // Hidden until Detail_Format finds the technician's name enabled in the settings.
    campo(d, "fldTecnicoRiparatore", 7299, 2079, 3047, 213, Medio).visible = false;
    d.addBarcode(QStringLiteral("Barcode1"), 7228, 1346, 3118, 355, Barcode::Symbology::Code128).showText = false;
    // Added last so that, when opaque, it lies over the rows it blanks.
    Shape& copertura = d.addShape(QStringLiteral("CoperturaConsegnaPrevista"), 0, 5953, 5031, 638);
    copertura.backColor = Qt::white;
    copertura.lineColor = Qt::black;

    // The hook holds a pointer to this object, so it is valid only as long as the report stays
    // where it was built.
    d.onFormat = [this] { Detail_Format(); };
}

void rptSchedaAssistenza::setScheda(long long idScheda, int copie)
{
    setRows(copieScheda(conn_, idScheda, copie));
}

// Runs for each row on the same controls, so whatever one copy sets is still there for the next.
// That is why optional parts are written in both cases, shown or hidden, filled or emptied; a
// branch that sets only one of them would carry a value over.
void rptSchedaAssistenza::Detail_Format()
{
    auto lbl = [this](const char* n) -> Label& { return control<Label>(QString::fromLatin1(n)); };
    auto fld = [this](const char* n) -> Field& { return control<Field>(QString::fromLatin1(n)); };
    auto col = [this](const char* n) { return field(QString::fromLatin1(n)); };

    auto& logo = control<Picture>(QStringLiteral("Image1"));
    // Drops the previous row's picture first, so that a row without a logo file does not keep it.
    logo.clear();
    const ImpostazioniStampa imp = leggiImpostazioniStampa(conn_);
    const QString fileDelLogo = fileLogo(imp.fileLogo, cartella_);

    lbl("lblFirmaPerRiconsegna").visible = !imp.nascondiFirmaRitiro;
    control<Line>(QStringLiteral("lineFirmaPerRiconsegna")).visible = !imp.nascondiFirmaRitiro;

    auto& copertura = control<Shape>(QStringLiteral("CoperturaConsegnaPrevista"));
    // The constructor gives the cover a black outline, which must not print whether the cover is
    // in use or not.
    copertura.lineVisible = false;
    // The cover spans 5953 to 6591, so this setting governs the warranty and purchase document
    // rows as well as the expected delivery date.
    copri(detail(), copertura, imp.nascondiConsegnaPrevista);

    lbl("lblAcconto").visible = !imp.nascondiAcconto;
    fld("fldAccontoRiparazione").visible = !imp.nascondiAcconto;

    Label& avviso = lbl("lblControllaStatoRiparazioneSito");
    avviso.visible = imp.stampaCheckOnLine;
    // The opener's sheet ends a fixed sentence with the web address; the main program's prints the
    // sentence held in the settings as it is.
    const QString frase = variante_ == VarianteScheda::Vista
        ? QStringLiteral("Controlla lo stato di riparazione sul sito ") + imp.onLineWebBaseAddress
        : imp.avvisoControllaStatoRiparazione;
    avviso.text = imp.stampaCheckOnLine ? frase : QString();

    Field& tecnico = fld("fldTecnicoRiparatore");
    tecnico.visible = imp.stampaTecnicoRiparatore;
    tecnico.text = imp.stampaTecnicoRiparatore ? testo(col("NomeOperatore")) : QString();

    // The opener's sheet never lists the checklist's results.
    const Value attivaCQ = variante_ == VarianteScheda::Vista ? Value(false) : col("AttivaCQ");
    fld("fldDisclaimer").text = testoCondizioni(conn_, imp, attivaCQ, col("NumeroScheda"), col("Cod_TipoApparecchio"));
    lbl("lblIndirizzoTel").text = imp.indirizzoTelScheda;
    fld("fldClienteCommittente").text = nomeCommittente(conn_, imp, col("Cod_Committente"));

    logo.visible = !fileDelLogo.isEmpty();
    if (logo.visible)
        logo.load(fileDelLogo);
    // An image that failed to load has no size and would shrink the control to nothing, so it is
    // left out. The main program's sheet keeps the box set in the constructor.
    if (logo.visible && variante_ == VarianteScheda::Vista && !logo.image.isNull())
        dimensioniDelLogo(logo);

    const QString numero = testo(col("NumeroScheda"));
    auto& codice = control<Barcode>(QStringLiteral("Barcode1"));
    codice.value = numero;
    // The symbology is chosen anew for each number and replaces the Code128 set in the
    // constructor.
    codice.symbology = simbologia(numero);
    lbl("lblSchedaManutenzione").text = QStringLiteral("Scheda manutenzione N.: ") + numero;
    // The lower title copies the upper one, so the two cannot show different numbers.
    lbl("lblSchedaManutenzione2").text = lbl("lblSchedaManutenzione").text;

    const auto cliente = leggiCliente(conn_, col("ID_Cliente"));
    // When no customer is found a default record stands in, so the five fields below are still
    // rewritten and do not keep the previous row's customer.
    const ClienteStampato c = cliente.value_or(ClienteStampato{});
    fld("fldNomeCognome").text = c.nomeCognome;
    fld("fldIndirizzo").text = c.indirizzo;
    fld("fldCitta").text = c.citta;
    fld("fldTelefono").text = c.numeroTelefono;
    fld("fldEmail").text = c.email;

    fld("fldDataIngresso").text = data(col("DataIngresso"));
    fld("fldDataRiparazione").text = data(col("DataRiparazione"));

    fld("fldTipoApparecchio").text = testo(col("App_Tipo"));
    // The space is added even when one part is missing: no brand and model "X1" give " X1".
    fld("fldMarcaModello").text = testo(col("App_Marca")) + u' ' + testo(col("Modello"));
    fld("fldNumeroSeriale").text = testo(col("SerialNumber"));
    fld("fldAccessoriConsegnati").text = testo(col("AccessoriConsegnati"));
    fld("fldStatoGenerale").text = testo(col("StatoGenerale"));
    fld("fldDifettoSegnalato").text = testo(col("DifettoSegnalato"));

    const bool garanzia = col("isInGaranzia").toBool();
    fld("fldisInGaranzia").text = garanzia ? QStringLiteral("SI") : QString();
    // The purchase document is printed only for a card under warranty; otherwise its field is
    // emptied even if the card holds one.
    fld("fldDocAcquisto").text
        = garanzia ? documentoAcquisto(col("TipoDocAcquisto"), col("NumeroDocAcquisto"), col("DataDocAcquisto")) : QString();

    fld("fldNoteStampa").text = QStringLiteral("Note: ") + testo(col("NoteStampa"));
    fld("fldDescrizioneRiparazione").text = testo(col("DescrizioneRiparazione"));
    fld("fldDataRiconsegna").text = data(col("DataRiconsegna"));

    importoIntero(fld("fldCostoAddebitato"), RigaCosti, importo(col("CostoAddebitato")));
    importoIntero(fld("fldAccontoRiparazione"), RigaCosti, importo(col("AccontoRiparazione")));

    // A Null estimate counts as none: the block is blanked like an estimate of 0.
    const bool senzaPreventivo = importoOZero(col("CostoPreventivo")) == Currency();
    auto& riquadro = control<Shape>(QStringLiteral("ShapeRiquadroPreventivo"));
    // With an estimate of 80 the frame is transparent and the six controls inside it show. With 0
    // or Null it turns opaque, they are left out, and the next line drops the outline too.
    copri(detail(), riquadro, senzaPreventivo);
    riquadro.lineVisible = !senzaPreventivo;
    importoIntero(fld("fldCostoPreventivo"), rigaPreventivo(variante_), QStringLiteral("€. ") + importo(col("CostoPreventivo")));

    fld("fldEsameTecnico").text = col("isEsameTecnico").toBool() ? QStringLiteral("Esame tecnico: SI") : QString();
    const QString nonConformita = testo(col("NonConformita"));
    fld("fldNonConformita").text = nonConformita.isEmpty() ? QString() : QStringLiteral("Non conformità: ") + nonConformita;

    Field& dataPreventivo = fld("fldDataPreventivo");
    // A date of 1 January 2000 stands for no date: both "del" and the date are cleared. Text that
    // does not parse yields no value, and the check on d keeps it from being dereferenced.
    if (const auto d = italian::parseDate(dataPreventivo.text); d && *d == QDate(2000, 1, 1)) {
        lbl("labeldeldatapreventivo").text.clear();
        dataPreventivo.text.clear();
    } else {
        // The label may have been cleared by an earlier row, so its text is put back; the date
        // needs no such step because it comes from its column.
        lbl("labeldeldatapreventivo").text = QStringLiteral("del");
    }
}

} // namespace fx::joblist
