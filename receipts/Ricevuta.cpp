/*
 * Lays out, fills and starts the intake and return receipts. eseguiModulo hands the start rules to
 * the shared program frame, which calls Main; Main parses the command line, opens the database,
 * has the given factory build the receipt, sets its card and runs it. During the run ReportStart
 * supplies one row per copy and Detail_Format fills the controls for each row, ending with the
 * derived class's formattaRicevuta. Controls are found by name, so the names in the layout and in
 * the formatting must agree. The finished document outlives both report and connection and goes to
 * the preview.
 */
#include "receipts/Ricevuta.h"

#include "main/cardprints/SchedaStampata.h"
#include "platform/db/Connection.h"
#include "platform/report/Render.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/AvvioSP.h"
#include "shared/programma/Errori.h"

#include <QCoreApplication>

namespace fx::receipts {

using namespace fx::report;

namespace {

// Decides which add call the constructor makes for an entry of the table.
enum class Genere { Etichetta, Campo, Striscia, Immagine };

// A shared control: where the intake and where the return receipt put it.
struct Posto {
    const char* nome;
    Genere genere;
    // Both arrays hold left, top, width and height in twips (1440 to the inch), the order in which
    // the constructor passes them on.
    Twips accettazione[4];
    Twips riconsegna[4];
    const char* testo; // the design text of a label
};

// Controls are added in this order, the grey strips ahead of the captions and fields that lie on
// them. The text is null for kinds other than labels, as only the label branch reads it. A label
// added here needs a text, if only an empty one that Detail_Format fills later.
const Posto Posti[] = {
    {"Image1", Genere::Immagine, {0, 0, 9638, 1323}, {0, 0, 9638, 1323}, nullptr},
    {"lblIndirizzoTel", Genere::Etichetta, {0, 1350, 6009, 675}, {0, 1350, 6009, 675}, ""},
    {"lblSchedaManutenzione", Genere::Etichetta, {6732, 1701, 3685, 283}, {6732, 2409, 3685, 284}, "Scheda di manutenzione N. "},
    {"Shape1", Genere::Striscia, {0, 2060, 5102, 267}, {0, 2835, 5102, 283}, nullptr},
    {"Shape4", Genere::Striscia, {5197, 2060, 5197, 267}, {5173, 2835, 5244, 283}, nullptr},
    {"Label1", Genere::Etichetta, {0, 2079, 1890, 189}, {0, 2835, 1913, 212}, "Cliente/Committente"},
    {"fldClienteCommittente", Genere::Campo, {1984, 2079, 3024, 189}, {1984, 2835, 3047, 212}, nullptr},
    {"Label21", Genere::Etichetta, {5197, 2060, 4063, 226}, {5173, 2835, 4110, 212}, "Dati Apparecchio"},
    {"Label2", Genere::Etichetta, {0, 2409, 780, 213}, {0, 3189, 780, 213}, "Nome:"},
    {"fldNomeCognome", Genere::Campo, {780, 2400, 3968, 213}, {850, 3189, 3969, 213}, nullptr},
    {"Label3", Genere::Etichetta, {0, 2670, 780, 213}, {0, 3472, 921, 213}, "Indirizzo:"},
    {"fldIndirizzo", Genere::Campo, {780, 2650, 3968, 213}, {850, 3472, 3969, 213}, nullptr},
    {"Label4", Genere::Etichetta, {0, 2940, 780, 212}, {0, 3756, 780, 213}, "Città:"},
    {"fldCap", Genere::Campo, {780, 2930, 566, 212}, {850, 3756, 567, 213}, nullptr},
    {"fldCitta", Genere::Campo, {1417, 2930, 3331, 212}, {1417, 3756, 3331, 213}, nullptr},
    {"Label33", Genere::Etichetta, {0, 3189, 1205, 213}, {0, 4039, 1417, 213}, "P.IVA/Cod.Fis:"},
    {"fldPivaCodFis", Genere::Campo, {1205, 3160, 3543, 213}, {1488, 4039, 3473, 213}, nullptr},
    {"Label5", Genere::Etichetta, {0, 3472, 425, 213}, {0, 4323, 425, 212}, "Tel.:"},
    {"fldTelefono", Genere::Campo, {425, 3450, 1488, 213}, {425, 4323, 1701, 212}, nullptr},
    {"Label34", Genere::Etichetta, {2055, 3472, 496, 213}, {2268, 4323, 496, 212}, "Cell.:"},
    {"fldCell", Genere::Campo, {2551, 3450, 1984, 213}, {2764, 4323, 2267, 212}, nullptr},
    {"Label31", Genere::Etichetta, {0, 3756, 709, 213}, {0, 4606, 709, 213}, "E-Mail:"},
    {"fldEmail", Genere::Campo, {780, 3720, 3897, 213}, {780, 4606, 4251, 213}, nullptr},
    {"Label13", Genere::Etichetta, {5244, 3047, 1559, 213}, {5173, 3827, 1701, 212}, "Tipo Apparecchio:"},
    {"fldTipoApparecchio", Genere::Campo, {6803, 3020, 3331, 213}, {6874, 3827, 3331, 212}, nullptr},
    {"Label14", Genere::Etichetta, {5244, 3331, 1559, 212}, {5173, 4110, 1701, 213}, "Marca e Modello:"},
    {"fldMarcaModello", Genere::Campo, {6803, 3300, 3331, 212}, {6874, 4110, 3331, 213}, nullptr},
    {"Label15", Genere::Etichetta, {5244, 3614, 1559, 213}, {5173, 4394, 1701, 212}, "Seriale/IMEI:"},
    {"fldNumeroSeriale", Genere::Campo, {6803, 3600, 3331, 213}, {6874, 4394, 3331, 212}, nullptr},
    {"Label18", Genere::Etichetta, {0, 4181, 1701, 213}, {0, 5315, 1701, 567}, "Difetto Dichiarato:"},
    {"fldDifettoSegnalato", Genere::Campo, {1701, 4181, 8362, 780}, {1701, 5315, 8362, 1134}, nullptr},
    {"fldAccessoriConsegnati", Genere::Campo, {1701, 5102, 3330, 355}, {1701, 6803, 3330, 709}, nullptr},
    {"Label17", Genere::Etichetta, {5102, 5102, 1701, 213}, {5102, 6803, 1701, 213}, "Stato Generale:"},
    {"fldStatoGenerale", Genere::Campo, {6732, 5102, 3402, 426}, {6732, 6803, 3402, 709}, nullptr},
    {"fldDisclaimer", Genere::Campo, {0, 5953, 10417, 1488}, {0, 11693, 10417, 2764}, nullptr},
    {"Label24", Genere::Etichetta, {5598, 7866, 1489, 213}, {4677, 15378, 2197, 213}, "Firma del cliente"},
};

// The type size of the receipts and the smallest one an amount may shrink to.
constexpr double Corpo = 7.5;
constexpr double CorpoMinimo = 3.5;

} // namespace

// Wrapping and clipping are both off, so a caption wider than its box runs on instead of breaking
// or losing its end. The reference returned lets the caller go on styling, for example in bold.
Label& rptRicevuta::etichetta(Section& s, const QString& nome, Twips l, Twips t, Twips w, Twips h, const QString& testo)
{
    Label& x = s.addLabel(nome, l, t, w, h, testo);
    x.font.size = Corpo;
    x.wordWrap = false;
    x.clip = false;
    return x;
}

Field& rptRicevuta::campo(Section& s, const QString& nome, Twips l, Twips t, Twips w, Twips h)
{
    Field& x = s.addField(nome, l, t, w, h);
    x.font.size = Corpo;
    return x;
}

// Starts from campo for the type size, then turns wrapping off so that an amount never breaks over
// two lines.
Field& rptRicevuta::campoImporto(Section& s, const QString& nome, Twips l, Twips t, Twips w, Twips h)
{
    Field& x = campo(s, nome, l, t, w, h);
    x.alignment = Alignment::Right;
    x.wordWrap = false;
    x.clip = false;
    return x;
}

// The text goes in before the fit, which has to measure it. The fit is given the full size, not
// the field's present one, so a size reduced for an earlier copy isn't the starting point for the
// next.
void rptRicevuta::scriviImporto(Field& campo, const QString& testo)
{
    campo.text = testo;
    report::fitToWidth(campo, Corpo, campo.width, CorpoMinimo);
}

// Fields count from 1. The ID is trimmed, so " 42 " gives 42, while an empty text, "12a" or a
// number too big for long long leaves ok false and refuses the line. Zero and negative numbers
// pass here; whether such a card exists is for Main to ask.
std::optional<RigaComando> leggiRigaComando(const QStringList& arguments)
{
    const auto riga = frame::leggiRigaAvvio(arguments, 3);
    if (!riga)
        return std::nullopt;
    bool ok = false;
    const long long id = riga->campo(3).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return RigaComando{riga->strConn, riga->campo(2), id};
}

// Builds the common layout. The derived constructor adds its own controls after this body, and the
// handlers set at the end fire only once the report runs, when all controls are in place.
rptRicevuta::rptRicevuta(Tipo tipo, db::Connection& conn, QString cartellaProgramma)
    : conn_(conn), tipo_(tipo), cartella_(std::move(cartellaProgramma))
{
    const bool accettazione = tipo == Tipo::Accettazione;
    caption
        = shared::titoloFinestra(accettazione ? shared::Programma::Modulo_Accettazione1 : shared::Programma::Modulo_Riconsegna1);
    documentName = caption;
    page.paperSize = PaperSize::A4;
    page.orientation = Orientation::Portrait;
    page.leftMargin = 700;
    page.rightMargin = 500;
    // The margins leave room for the detail height set below. A4 is about 16838 twips high: the
    // intake receipt has 16838 - 400 = 16438 for two bands of 8200 (16400), the return receipt
    // 16838 - 800 = 16038 for one of 15800. Across, 11906 - 1200 = 10706 holds the print width of
    // 10680. Raising a margin or a height can push a copy onto another page.
    page.topMargin = accettazione ? 200 : 400;
    page.bottomMargin = page.topMargin;
    printWidth = 10680;
    // The other sections take no height, since the sums above leave the page to the detail alone.
    for (Section* s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()}) s->height = 0;

    Section& d = detail();
    // The intake receipt's band is half a sheet: its two copies share one page.
    d.height = accettazione ? 8200 : 15800;
    // A long text must not stretch the band, or the second intake copy would no longer fit below
    // the first.
    d.canGrow = false;
    for (const Posto& p : Posti) {
        const Twips* r = accettazione ? p.accettazione : p.riconsegna;
        const QString nome = QString::fromLatin1(p.nome);
        switch (p.genere) {
        case Genere::Immagine:
            d.addPicture(nome, r[0], r[1], r[2], r[3]);
            break;
        case Genere::Striscia: {
            Shape& s = d.addShape(nome, r[0], r[1], r[2], r[3]);
            s.backStyle = BackStyle::Opaque;
            s.backColor = QColor(224, 224, 224);
            s.lineColor = QColor(192, 192, 192);
            break;
        }
        case Genere::Etichetta: {
            Label& l = etichetta(d, nome, r[0], r[1], r[2], r[3], QString::fromUtf8(p.testo));
            // Three captions are bold, picked by name: a renamed entry in the table loses its bold
            // type without any error.
            l.font.bold = nome == QLatin1String("Label1") || nome == QLatin1String("Label21")
                || nome == QLatin1String("lblSchedaManutenzione");
            break;
        }
        case Genere::Campo:
            campo(d, nome, r[0], r[1], r[2], r[3]);
            break;
        }
    }
    // Controls whose name or wording depends on the kind stay out of the table, which varies
    // positions only. The date field exists in one form per receipt, so Detail_Format must write
    // to the one that was made.
    if (accettazione) {
        etichetta(d, QStringLiteral("Label12"), 5244, 2409, 1134, 213, QStringLiteral("Data Ingresso"));
        campo(d, QStringLiteral("fldDataIngresso"), 5244, 2622, 1205, 213);
        etichetta(d, QStringLiteral("Label16"), 0, 5102, 1701, 213, QStringLiteral("Access. Consegnati:"));
    } else {
        etichetta(d, QStringLiteral("Label12"), 5244, 3189, 1630, 213, QStringLiteral("Data Consegna"));
        campo(d, QStringLiteral("fldDataRiconsegna"), 5386, 3402, 1275, 212);
        etichetta(d, QStringLiteral("Label16"), 0, 6803, 1701, 496, QStringLiteral("Accessori Consegnati:"));
    }
    const Twips barcodeTop = accettazione ? 1346 : 1984;
    // The bars carry no text of their own; the number is printed in lblSchedaManutenzione.
    d.addBarcode(QStringLiteral("Barcode1"), 7228, barcodeTop, 3118, 355, Barcode::Symbology::Code128).showText = false;
    d.addPicture(QStringLiteral("Image2"), 10417, accettazione ? 2480 : 4110, 213, 2551).image = joblist::improntaStampa(10, 200);

    // Both handlers capture this, so the report must stay at the same address while it can run.
    onReportStart = [this] { ReportStart(); };
    d.onFormat = [this] { Detail_Format(); };
}

// Runs before the first copy is formatted and needs ID_Scheda already set. The number of rows
// decides how often the detail prints: two for the intake receipt, one for the return.
void rptRicevuta::ReportStart()
{
    // The queue is still written for its other readers; the copies come from the card itself.
    joblist::scriviCodaStampa(conn_, ID_Scheda, copie());
    setRows(joblist::copieScheda(conn_, ID_Scheda, copie()));
}

// Runs once per copy, with the row of that copy current. The controls are the same objects each
// time, so every text is written anew, even when it is empty.
void rptRicevuta::Detail_Format()
{
    using namespace fx::joblist;
    auto fld = [this](const char* n) -> Field& { return control<Field>(QString::fromLatin1(n)); };
    auto col = [this](const char* n) { return field(QString::fromLatin1(n)); };

    auto& logo = control<Picture>(QStringLiteral("Image1"));
    // Cleared first so that a picture loaded for an earlier copy can't remain; without a logo file
    // the control is hidden as well.
    logo.clear();
    const ImpostazioniStampa imp = leggiImpostazioniStampa(conn_);
    const QString fileDelLogo = fileLogo(imp.fileLogo, cartella_);
    logo.visible = !fileDelLogo.isEmpty();
    if (logo.visible)
        logo.load(fileDelLogo);

    fld("fldDisclaimer").text = testoCondizioni(conn_, imp, col("AttivaCQ"), col("NumeroScheda"), col("Cod_TipoApparecchio"));
    control<Label>(QStringLiteral("lblIndirizzoTel")).text = imp.indirizzoTelScheda;
    fld("fldClienteCommittente").text = nomeCommittente(conn_, imp, col("Cod_Committente"));

    const QString numero = testo(col("NumeroScheda"));
    auto& codice = control<Barcode>(QStringLiteral("Barcode1"));
    codice.value = numero;
    // The symbology is chosen again from the number itself, so the Code128 set in the constructor
    // is just a starting value.
    codice.symbology = simbologia(numero);
    control<Label>(QStringLiteral("lblSchedaManutenzione")).text = QStringLiteral("Scheda Manutenzione N.: ") + numero;

    const auto cliente = leggiCliente(conn_, col("ID_Cliente"));
    // A card without a client gets an empty record and so blank fields. The joined texts test
    // cliente itself, since joining empty parts would still print the separator, a lone " - " in
    // the case of the tax codes.
    const ClienteStampato c = cliente.value_or(ClienteStampato{});
    fld("fldNomeCognome").text = c.nomeCognome;
    fld("fldIndirizzo").text = c.indirizzo;
    fld("fldCitta").text = cliente ? c.citta + u' ' + c.prov : QString();
    fld("fldCap").text = c.cap;
    fld("fldPivaCodFis").text = cliente ? c.piva + QStringLiteral(" - ") + c.codFis : QString();
    fld("fldCell").text = c.numeroTelefono;
    fld("fldTelefono").text = c.telFisso;
    fld("fldEmail").text = c.email;

    // Only the date field of this receipt's kind was added by the constructor; the other name has
    // no control behind it.
    if (tipo_ == Tipo::Accettazione)
        fld("fldDataIngresso").text = data(col("DataIngresso"));
    else
        fld("fldDataRiconsegna").text = data(col("DataRiconsegna"));
    fld("fldTipoApparecchio").text = testo(col("App_Tipo"));
    fld("fldMarcaModello").text = testo(col("App_Marca")) + u' ' + testo(col("Modello"));
    fld("fldNumeroSeriale").text = testo(col("SerialNumber"));
    fld("fldAccessoriConsegnati").text = testo(col("AccessoriConsegnati"));
    fld("fldStatoGenerale").text = testo(col("StatoGenerale"));
    fld("fldDifettoSegnalato").text = testo(col("DifettoSegnalato"));

    // Last, so that the derived class finds the shared controls filled and may still change them.
    formattaRicevuta();
}

// All steps that touch the database sit inside the try, so a failure in any of them ends in the
// message box and a null result.
report::Preview* Main(const QStringList& arguments, const CreaRicevuta& crea)
{
    const auto riga = leggiRigaComando(arguments);
    if (!riga)
        return nullptr;
    try {
        auto conn = db::Connection::open(riga->strConn);
        if (!joblist::schedaEsiste(*conn, riga->idScheda))
            return nullptr;
        auto ricevuta = crea(*conn, riga->cartellaProgramma);
        ricevuta->ID_Scheda = riga->idScheda;
        // The run reads everything it needs from the database into the document, which is then
        // independent of the report.
        Document doc = ricevuta->run();
        // The report holds a reference to the connection, so it goes before the connection is
        // closed. If an exception cuts this short, the reverse order of destruction has the same
        // effect.
        ricevuta.reset();
        conn->close();
        return report::openPreview(std::move(doc));
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
    return nullptr;
}

int eseguiModulo(int argc, char** argv, const QString& titolo, const CreaRicevuta& crea)
{
    frame::RegoleAvvio regole(3);
    // The check goes through leggiRigaComando, the parser Main uses too, so the two can't disagree
    // on what is well formed. The arguments are read inside the lambdas because QCoreApplication
    // needs an application object, and none exists yet at this point.
    regole.campiValidi = [](const frame::RigaAvvio&) { return leggiRigaComando(QCoreApplication::arguments()).has_value(); };
    return frame::eseguiProgrammaSP(argc, argv, titolo, regole,
        [&](const frame::RigaAvvio&) { return Main(QCoreApplication::arguments(), crea) != nullptr; });
}

} // namespace fx::receipts
