#include "main/cardprints/rptSchedaAssistenza.h"

#include "main/cardprints/SchedaStampata.h"

#include "platform/types/ItalianFormat.h"

#include <cmath>

namespace fx::joblist {

using namespace fx::report;

namespace {

const QColor Grigio(192, 192, 192);
const QColor GrigioChiaro(224, 224, 224);
const QColor Argento(192, 192, 192);
const QColor GrigioScuro(64, 64, 64);

constexpr double Piccolo = 7;
constexpr double Medio = 8.5;
constexpr double Titolo = 10;

Label& etichetta(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h, const char* testo, double punti = Piccolo)
{
    Label& x = s.addLabel(QString::fromLatin1(nome), l, t, w, h, QString::fromUtf8(testo));
    x.font.size = punti;
    return x;
}

Field& campo(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h, double punti = Piccolo,
             const char* colonna = nullptr, const char* formato = nullptr)
{
    Field& x = s.addField(QString::fromLatin1(nome), l, t, w, h, colonna ? QString::fromLatin1(colonna) : QString(),
                          formato ? QString::fromLatin1(formato) : QString());
    x.font.size = punti;
    return x;
}

void intestazione(Section& s, const char* striscia, Twips l, Twips t, Twips w, Twips h)
{
    Shape& x = s.addShape(QString::fromLatin1(striscia), l, t, w, h);
    x.backStyle = BackStyle::Opaque;
    x.backColor = GrigioChiaro;
    x.lineColor = Grigio;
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
    copertura.backStyle = coperto ? BackStyle::Opaque : BackStyle::Transparent;
    copertura.backColor = Qt::white;
    const QRectF r = copertura.rect();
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
    const auto centesimi = [](int pixel, int puntiPerMetro) {
        return double(pixel) * 100000.0 / double(puntiPerMetro > 0 ? puntiPerMetro : 3780);
    };
    logo.width = Twips(std::lround(centesimi(im.width(), im.dotsPerMeterX()) / 1.774));
    logo.height = Twips(std::lround(centesimi(im.height(), im.dotsPerMeterY()) / 1.778));
}

} // namespace

rptSchedaAssistenza::rptSchedaAssistenza(db::Connection& conn, QString cartellaProgramma, VarianteScheda variante)
    : conn_(conn), cartella_(std::move(cartellaProgramma)), variante_(variante)
{
    const bool vista = variante_ == VarianteScheda::Vista;
    const Twips preventivo = vista ? 6591 : 6640;
    caption = QStringLiteral("Scheda assistenza");
    documentName = caption;
    page.paperSize = PaperSize::A4;
    page.orientation = Orientation::Portrait;
    page.leftMargin = 500;
    page.rightMargin = 300;
    page.topMargin = 100;
    page.bottomMargin = 100;
    printWidth = 10680;
    for (Section* s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()})
        s->height = 0;

    Section& d = detail();
    d.height = 8200;
    d.canGrow = false;

    // Header.
    d.addPicture(QStringLiteral("Image1"), 0, 0, 9638, 1323);
    etichetta(d, "lblIndirizzoTel", 0, 1350, 6009, 675, "lblIndirizzoTel");
    d.addBarcode(QStringLiteral("Barcode1"), 7228, 1346, 3118, 355, Barcode::Symbology::Code128).showText = false;
    etichetta(d, "lblSchedaManutenzione", 6732, 1701, 3685, 283, "Scheda di manutenzione N. ", Titolo).font.bold = true;

    // Left column: customer.
    intestazione(d, "Shape1", 0, 2060, 5102, 267);
    titoloSezione(d, "Label1", 30, 2079, 1890, 213, "Cliente/Committente");
    campo(d, "fldClienteCommittente", 1984, 2079, 3024, 213, Medio);
    etichetta(d, "Label2", 0, 2400, 780, 213, "Nome:");
    campo(d, "fldNomeCognome", 780, 2390, 4322, 213, Medio);
    etichetta(d, "Label3", 0, 2600, 780, 213, "Indirizzo:");
    campo(d, "fldIndirizzo", 780, 2590, 4322, 213, Medio);
    etichetta(d, "Label4", 0, 2790, 780, 213, "Città:");
    campo(d, "fldCitta", 780, 2780, 4322, 213, Medio);
    etichetta(d, "Label31", 0, 2975, 780, 170, "E-Mail:");
    campo(d, "fldEmail", 780, 2950, 2400, 190, Medio);
    etichetta(d, "Label5", 3220, 2975, 425, 170, "Tel.:");
    campo(d, "fldTelefono", 3645, 2950, 1457, 190, Medio);

    // Left column: device.
    intestazione(d, "Shape3", 0, 3140, 5102, 267);
    titoloSezione(d, "Label11", 30, 3160, 3000, 213, "Apparecchio consegnato");
    etichetta(d, "Label12", 0, 3430, 1600, 180, "Data Ingresso:");
    campo(d, "fldDataIngresso", 1644, 3430, 3458, 180);
    etichetta(d, "Label13", 0, 3610, 1600, 180, "Tipo Apparecchio:");
    campo(d, "fldTipoApparecchio", 1644, 3610, 3458, 180);
    etichetta(d, "Label14", 0, 3790, 1600, 180, "Marca e Modello:");
    campo(d, "fldMarcaModello", 1644, 3790, 3458, 180);
    etichetta(d, "Label15", 0, 3970, 1600, 180, "Numero di Serie:");
    campo(d, "fldNumeroSeriale", 1644, 3970, 3458, 180);
    etichetta(d, "Label16", 0, 4150, 1600, 180, "Access. Consegnati:");
    campo(d, "fldAccessoriConsegnati", 1630, 4150, 3472, 425);
    etichetta(d, "Label17", 0, 4590, 1600, 180, "Stato Generale:");
    campo(d, "fldStatoGenerale", 1630, 4590, 3472, 355);
    etichetta(d, "Label18", 0, 4961, 1600, 180, "Difetto Segnalato:");
    campo(d, "fldDifettoSegnalato", 1630, 4961, 3472, 980);

    // Left column: expected delivery and warranty.
    etichetta(d, "Label30", 0, 5953, 1700, 190, "Consegna prevista:");
    campo(d, "fldDataPrevRip", 1701, 5953, 3330, 190, Piccolo, "DataPrevRip");
    etichetta(d, "Label19", 0, 6165, 1700, 180, "Garanzia:");
    campo(d, "fldisInGaranzia", 1701, 6165, 3330, 180);
    etichetta(d, "Label20", 0, 6350, 1700, 180, "Doc. d'acquisto:");
    campo(d, "fldDocAcquisto", 1701, 6350, 3330, 180);

    // Left column: estimate.
    etichetta(d, "Label25", 71, preventivo, 1600, 200, "Preventivo di costo");
    campo(d, "fldCostoPreventivo", 1701, preventivo, 850, 200, Piccolo, "CostoPreventivo").text = QStringLiteral("0,00");
    etichetta(d, "labeldeldatapreventivo", 2551, preventivo, 340, 200, "del");
    campo(d, "fldDataPreventivo", 2906, preventivo, 1200, 200, Piccolo, "DataPreventivo", "dd/mm/yyyy").text
        = QStringLiteral("22/22/2222");
    etichetta(d, "Label26", 71, 6874, 2500, 213, "Firma per accettazione", Medio);
    const Twips firma = vista ? 7228 : 7299;
    d.addLine(QStringLiteral("Line3"), 71, firma, 4606, firma);

    // Right column: repair.
    intestazione(d, "Shape4", 5197, 2060, 5197, 267);
    titoloSezione(d, "Label21", 5227, 2079, 2000, 213, "Riparazione");
    campo(d, "fldTecnicoRiparatore", 7299, 2079, 3000, 213, Medio).visible = false;
    etichetta(d, "Label32", 5197, 2362, 1500, 180, "Data Riparazione:");
    campo(d, "fldDataRiparazione", 6750, 2362, 2000, 180);
    campo(d, "fldDescrizioneRiparazione", 5197, 2551, 5197, 567);
    campo(d, "fldNoteStampa", 5197, 3118, 5197, 567);
    campo(d, "fldNonConformita", 5197, 3685, 5197, 472);
    etichetta(d, "Label22", 5197, 4150, 1500, 180, "Data Riconsegna:");
    campo(d, "fldDataRiconsegna", 6750, 4150, 1150, 180);
    etichetta(d, "lblFirmaPerRiconsegna", 7937, 4181, 2450, 180, "Firma per riconsegna apparato");
    d.addLine(QStringLiteral("lineFirmaPerRiconsegna"), 8150, 4677, 10488, 4677);
    etichetta(d, "Label23", 5197, 4380, 600, 180, "Costo:");
    campo(d, "fldCostoAddebitato", 5800, 4380, 1000, 180).text = QStringLiteral("0,00");
    etichetta(d, "lblAcconto", 6900, 4380, 750, 180, "Acconto:");
    campo(d, "fldAccontoRiparazione", 7650, 4380, 1000, 180).text = QStringLiteral("0,00");
    campo(d, "fldEsameTecnico", 5197, 4580, 2500, 170).text = QStringLiteral("Esame tecnico:");
    Field& condizioni = campo(d, "fldDisclaimer", 5197, 4750, 5197, vista ? 2562 : 2700);
    condizioni.backStyle = BackStyle::Opaque;
    condizioni.backColor = GrigioChiaro;

    // Right edge: the printed-by imprint.
    d.addPicture(QStringLiteral("Image2"), 10420, 5102, 210, 2552).image = improntaStampa(14, 170);

    // Bottom strip.
    etichetta(d, "lblSchedaManutenzione2", 0, 7650, 4500, 250, "Scheda di manutenzione N. ", Titolo).font.bold = true;
    etichetta(d, "Label24", 5100, 7650, 2000, 213, "Firma del cliente", Medio);
    etichetta(d, "lblControllaStatoRiparazioneSito", 1984, 7900, 8221, 213, "", Medio);
    d.addLine(QStringLiteral("Line1"), 0, 8150, 10630, 8150);

    // The covers come last: made opaque, they blank what lies beneath.
    Shape& copertura = d.addShape(QStringLiteral("CoperturaConsegnaPrevista"), 0, 5953, 5031, 638);
    copertura.lineVisible = false;
    Shape& riquadro = d.addShape(QStringLiteral("ShapeRiquadroPreventivo"), 0, 6591, 5031, 850);
    riquadro.lineColor = GrigioScuro;

    d.onFormat = [this] { Detail_Format(); };
}

void rptSchedaAssistenza::setScheda(long long idScheda, int copie)
{
    setRows(copieScheda(conn_, idScheda, copie));
}

void rptSchedaAssistenza::Detail_Format()
{
    auto lbl = [this](const char* n) -> Label& { return control<Label>(QString::fromLatin1(n)); };
    auto fld = [this](const char* n) -> Field& { return control<Field>(QString::fromLatin1(n)); };
    auto col = [this](const char* n) { return field(QString::fromLatin1(n)); };

    auto& logo = control<Picture>(QStringLiteral("Image1"));
    logo.clear();
    const ImpostazioniStampa imp = leggiImpostazioniStampa(conn_);
    const QString fileDelLogo = fileLogo(imp.fileLogo, cartella_);

    lbl("lblFirmaPerRiconsegna").visible = !imp.nascondiFirmaRitiro;
    control<Line>(QStringLiteral("lineFirmaPerRiconsegna")).visible = !imp.nascondiFirmaRitiro;

    copri(detail(), control<Shape>(QStringLiteral("CoperturaConsegnaPrevista")), imp.nascondiConsegnaPrevista);

    lbl("lblAcconto").visible = !imp.nascondiAcconto;
    fld("fldAccontoRiparazione").visible = !imp.nascondiAcconto;

    Label& avviso = lbl("lblControllaStatoRiparazioneSito");
    avviso.visible = imp.stampaCheckOnLine;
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
    if (logo.visible && variante_ == VarianteScheda::Vista && !logo.image.isNull())
        dimensioniDelLogo(logo);

    const QString numero = testo(col("NumeroScheda"));
    auto& codice = control<Barcode>(QStringLiteral("Barcode1"));
    codice.value = numero;
    codice.symbology = simbologia(numero);
    lbl("lblSchedaManutenzione").text = QStringLiteral("Scheda manutenzione N.: ") + numero;
    lbl("lblSchedaManutenzione2").text = lbl("lblSchedaManutenzione").text;

    const auto cliente = leggiCliente(conn_, col("ID_Cliente"));
    const ClienteStampato c = cliente.value_or(ClienteStampato{});
    fld("fldNomeCognome").text = c.nomeCognome;
    fld("fldIndirizzo").text = c.indirizzo;
    fld("fldCitta").text = c.citta;
    fld("fldTelefono").text = c.numeroTelefono;
    fld("fldEmail").text = c.email;

    fld("fldDataIngresso").text = data(col("DataIngresso"));
    fld("fldDataRiparazione").text = data(col("DataRiparazione"));

    fld("fldTipoApparecchio").text = testo(col("App_Tipo"));
    fld("fldMarcaModello").text = testo(col("App_Marca")) + u' ' + testo(col("Modello"));
    fld("fldNumeroSeriale").text = testo(col("SerialNumber"));
    fld("fldAccessoriConsegnati").text = testo(col("AccessoriConsegnati"));
    fld("fldStatoGenerale").text = testo(col("StatoGenerale"));
    fld("fldDifettoSegnalato").text = testo(col("DifettoSegnalato"));

    const bool garanzia = col("isInGaranzia").toBool();
    fld("fldisInGaranzia").text = garanzia ? QStringLiteral("SI") : QString();
    fld("fldDocAcquisto").text
        = garanzia ? documentoAcquisto(col("TipoDocAcquisto"), col("NumeroDocAcquisto"), col("DataDocAcquisto")) : QString();

    fld("fldNoteStampa").text = QStringLiteral("Note: ") + testo(col("NoteStampa"));
    fld("fldDescrizioneRiparazione").text = testo(col("DescrizioneRiparazione"));
    fld("fldDataRiconsegna").text = data(col("DataRiconsegna"));

    fld("fldCostoAddebitato").text = importo(col("CostoAddebitato"));
    fld("fldAccontoRiparazione").text = importo(col("AccontoRiparazione"));

    // A Null estimate counts as none: the block is blanked like an estimate of 0.
    const bool senzaPreventivo = importoOZero(col("CostoPreventivo")) == Currency();
    auto& riquadro = control<Shape>(QStringLiteral("ShapeRiquadroPreventivo"));
    copri(detail(), riquadro, senzaPreventivo);
    riquadro.lineVisible = !senzaPreventivo;
    fld("fldCostoPreventivo").text = QStringLiteral("€. ") + importo(col("CostoPreventivo"));

    fld("fldEsameTecnico").text = col("isEsameTecnico").toBool() ? QStringLiteral("Esame tecnico: SI") : QString();
    const QString nonConformita = testo(col("NonConformita"));
    fld("fldNonConformita").text = nonConformita.isEmpty() ? QString() : QStringLiteral("Non conformità: ") + nonConformita;

    Field& dataPreventivo = fld("fldDataPreventivo");
    if (const auto d = italian::parseDate(dataPreventivo.text); d && *d == QDate(2000, 1, 1)) {
        lbl("labeldeldatapreventivo").text.clear();
        dataPreventivo.text.clear();
    } else {
        lbl("labeldeldatapreventivo").text = QStringLiteral("del");
    }
}

} // namespace fx::joblist
