/*
 * Prints the small receipt, one detail band per copy on a landscape A4 sheet. The constructor
 * draws the fixed layout once with placeholder or caption texts; setScheda then supplies one row
 * per copy, and during the run Detail_Format fills the same controls from the current row.
 * Controls are found again by name, so a name changed in the layout must change in the handler
 * too. The connection has to stay open until the run ends, because the handler queries it.
 */
#include "main/cardprints/rptRicevutaMini.h"

#include "main/cardprints/SchedaStampata.h"

namespace fx::joblist {

using namespace fx::report;

namespace {

constexpr double Normale = 9;

// Control names are plain Latin-1, but captions are decoded as UTF-8 for accented ones such as
// "Città:".
Label& etichetta(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h, const char* testo, double punti = Normale)
{
    Label& x = s.addLabel(QString::fromLatin1(nome), l, t, w, h, QString::fromUtf8(testo));
    x.font.size = punti;
    return x;
}

Field& campo(Section& s, const char* nome, Twips l, Twips t, Twips w, Twips h)
{
    Field& x = s.addField(QString::fromLatin1(nome), l, t, w, h);
    x.font.size = Normale;
    return x;
}

// Draws a section heading: a grey strip 284 high with a darker bold label on it, set 20 twips in
// from the strip's top and bottom (20 + 244 + 20).
void intestazione(Section& s, const char* striscia, const char* nome, Twips top, const char* testo)
{
    Shape& x = s.addShape(QString::fromLatin1(striscia), 0, top, 5102, 284);
    x.backStyle = BackStyle::Opaque;
    x.backColor = QColor(224, 224, 224);
    x.lineColor = QColor(192, 192, 192);
    Label& l = etichetta(s, nome, 30, top + 20, 3500, 244, testo, 10);
    l.font.bold = true;
    l.backStyle = BackStyle::Opaque;
    l.backColor = QColor(192, 192, 192);
}

} // namespace

rptRicevutaMini::rptRicevutaMini(db::Connection& conn) : conn_(conn)
{
    caption = QStringLiteral("Ricevuta assistenza mini");
    documentName = caption;
    page.paperSize = PaperSize::A4;
    page.orientation = Orientation::Landscape;
    page.setMargins(300);
    printWidth = 7575;
    for (Section* s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()}) s->height = 0;

    Section& d = detail();
    // Two copies fit on one sheet: 2 x 5600 = 11200 twips, within the roughly 11306 left of A4's
    // short side after two margins of 300. A taller band, or one allowed to grow, would push the
    // second copy to another page.
    d.height = 5600;
    d.canGrow = false;

    etichetta(d, "lblIndirizzoTel", 0, 180, 7550, 1000, "lblIndirizzoTel");

    intestazione(d, "Shape1", "Label1", 1228, "Cliente/Committente");
    Label& titolo = etichetta(d, "lblSchedaManutenzione", 5575, 1228, 1984, 284, "Scheda N.", 8.5);
    titolo.font.bold = true;
    // Narrower than a long card number: the title runs on to the right on one line, onto the
    // paper beside the receipt, rather than losing the number to a second line the box has
    // no room for (as the job sheet's titles do).
    titolo.wordWrap = false;
    titolo.clip = false;
    // The four arrays are read by the same index, so a row added to one must be added to all and
    // to the loop's limit.
    const Twips righeCliente[] = {1512, 1770, 2000, 2268};
    const char* const etichetteCliente[] = {"Nome:", "Indirizzo:", "Città:", "Tel.:"};
    const char* const nomiEtichette[] = {"Label2", "Label3", "Label4", "Label5"};
    const char* const campiCliente[] = {"fldNomeCognome", "fldIndirizzo", "fldCitta", "fldTelefono"};
    for (int i = 0; i < 4; ++i) {
        etichetta(d, nomiEtichette[i], 0, righeCliente[i], 1000, 230, etichetteCliente[i]);
        campo(d, campiCliente[i], 1000, righeCliente[i], 6300, 230);
    }

    intestazione(d, "Shape3", "Label11", 2551, "Apparecchio consegnato");
    const Twips righeApparecchio[] = {3024, 3307, 3591, 3874, 4157};
    const char* const etichetteApparecchio[]
        = {"Data ingresso:", "Tipo apparecchio:", "Marca e modello:", "Numero di serie:", "Difetto segnalato:"};
    const char* const nomiApparecchio[] = {"Label12", "Label13", "Label14", "Label15", "Label18"};
    const char* const campiApparecchio[]
        = {"fldDataIngresso", "fldTipoApparecchio", "fldMarcaModello", "fldNumeroSeriale", "fldDifettoSegnalato"};
    // The last row, the reported defect, gets a box 756 high for several lines; the others hold
    // one. Their fields end at 2000 + 5300 = 7300, just short of Image2 at 7370.
    for (int i = 0; i < 5; ++i) {
        etichetta(d, nomiApparecchio[i], 0, righeApparecchio[i], 2000, 250, etichetteApparecchio[i]);
        campo(d, campiApparecchio[i], 2000, righeApparecchio[i], i == 4 ? 4157 : 5300, i == 4 ? 756 : 250);
    }

    CheckBox& garanzia
        = d.addCheckBox(QStringLiteral("chkRipGaranzia"), 0, 4900, 2400, 284, QStringLiteral("Riparazione in garanzia"));
    garanzia.font.size = 8.5;
    CheckBox& pagamento
        = d.addCheckBox(QStringLiteral("chkRipPagamento"), 2457, 4900, 2600, 284, QStringLiteral("Riparazione a pagamento"));
    pagamento.font.size = 8.5;

    d.addPicture(QStringLiteral("Image2"), 7370, 2457, 189, 2078).image = improntaStampa(14, 154);

    // The handler keeps a pointer to this report, so the object must stay where it is until the
    // run is over.
    d.onFormat = [this] { Detail_Format(); };
}

void rptRicevutaMini::setScheda(long long idScheda, int copie)
{
    // Call it before the run: until then the report has no card to print.
    setRows(copieScheda(conn_, idScheda, copie));
}

void rptRicevutaMini::Detail_Format()
{
    auto fld = [this](const char* n) -> Field& { return control<Field>(QString::fromLatin1(n)); };
    auto col = [this](const char* n) { return field(QString::fromLatin1(n)); };

    control<Label>(QStringLiteral("lblIndirizzoTel")).text = leggiImpostazioniStampa(conn_).indirizzoTelScheda;

    // A card without a customer, or with one no longer found, gets a default record, so the
    // receipt still prints.
    const ClienteStampato c = leggiCliente(conn_, col("ID_Cliente")).value_or(ClienteStampato{});
    fld("fldNomeCognome").text = c.nomeCognome;
    fld("fldIndirizzo").text = c.indirizzo;
    fld("fldCitta").text = c.citta;
    fld("fldTelefono").text = c.numeroTelefono;

    control<Label>(QStringLiteral("lblSchedaManutenzione")).text = QStringLiteral("Scheda N. ") + testo(col("NumeroScheda"));
    fld("fldDataIngresso").text = data(col("DataIngresso"));
    fld("fldTipoApparecchio").text = testo(col("App_Tipo"));
    // Brand and model share one box, as in "Nokia Lumia 800"; the brand comes with the rows, so it
    // needs no lookup here.
    fld("fldMarcaModello").text = testo(col("App_Marca")) + u' ' + testo(col("Modello"));
    fld("fldNumeroSeriale").text = testo(col("SerialNumber"));
    fld("fldDifettoSegnalato").text = testo(col("DifettoSegnalato"));

    // The two boxes follow separate columns and neither is worked out from the other, so both or
    // neither may be ticked.
    control<CheckBox>(QStringLiteral("chkRipGaranzia")).checked = col("isInGaranzia").toBool();
    control<CheckBox>(QStringLiteral("chkRipPagamento")).checked = col("RipaPagamento").toBool();
}

} // namespace fx::joblist
