// The job sheet as paper: every control at its place and size in both programs' sheets, read
// back from the report and, for the texts, from the PDF's word boxes; the title bars' colours
// and the estimate's rounded frame read back from the rendered page.
#include "main/cardprints/StampeDiProva.h"
#include "main/cardprints/rptSchedaAssistenza.h"

#include <QImage>
#include <QRegularExpression>
#include <optional>

using namespace fx;
using namespace fx::joblist;

namespace {

// The opener's layout, in drawing order; a line's two ends in place of place and size.
struct Posto {
    const char* nome;
    int l, t, w, h;
};
// The order matters as much as the numbers: the test below pairs row i with the report's control
// i. The values are written out and not taken from the report's constants, so a changed constant
// shows up as a failure; the estimate's 1130, for example, is there the amount's width of 960 plus
// 170.
const Posto Impaginazione[] = {
    {"lblIndirizzoTel", 0, 1350, 6009, 675},
    {"Shape1", 0, 2060, 5102, 267},
    {"Shape4", 5197, 2060, 5197, 267},
    {"Shape3", 0, 3140, 5102, 267},
    {"Image1", 0, 0, 9638, 1323},
    {"lblSchedaManutenzione", 6732, 1701, 3685, 283},
    {"Label1", 0, 2079, 1890, 189},
    {"Label2", 0, 2350, 800, 226},
    {"Label3", 0, 2550, 800, 226},
    {"Label4", 0, 2750, 800, 226},
    {"Label5", 3260, 2975, 425, 212},
    {"fldNomeCognome", 750, 2320, 4000, 240},
    {"fldIndirizzo", 750, 2550, 4000, 212},
    {"fldCitta", 750, 2750, 4000, 212},
    {"fldTelefono", 3685, 2950, 1488, 212},
    {"Label11", 0, 3140, 4025, 227},
    {"Label12", 0, 3402, 1701, 226},
    {"Label13", 0, 3572, 1701, 226},
    {"Label14", 0, 3742, 1701, 226},
    {"Label15", 0, 3930, 1701, 226},
    {"fldDataIngresso", 1644, 3402, 3288, 226},
    {"fldTipoApparecchio", 1644, 3572, 3288, 170},
    {"fldMarcaModello", 1644, 3742, 3288, 227},
    {"fldNumeroSeriale", 1644, 3930, 3288, 226},
    {"Label16", 0, 4170, 1701, 226},
    {"fldAccessoriConsegnati", 1630, 4181, 3331, 425},
    {"Label17", 0, 4606, 1701, 213},
    {"fldStatoGenerale", 1630, 4606, 3331, 355},
    {"Label18", 0, 4961, 1701, 212},
    {"fldDifettoSegnalato", 1630, 4961, 3331, 980},
    {"Label19", 0, 6165, 1701, 195},
    {"fldisInGaranzia", 1701, 6165, 2976, 195},
    {"Label20", 0, 6350, 1701, 213},
    {"fldDocAcquisto", 1701, 6350, 2976, 213},
    {"Label21", 5197, 2060, 4063, 226},
    {"fldDescrizioneRiparazione", 5197, 2551, 5197, 567},
    {"Label22", 5197, 4150, 1417, 189},
    {"fldDataRiconsegna", 6614, 4150, 1229, 189},
    {"Label23", 5197, 4380, 600, 189},
    {"fldCostoAddebitato", 5750, 4380, 960, 189},
    {"fldDisclaimer", 5197, 4750, 5197, 2562},
    {"Line1", 0, 8150, 10630, 8150},
    {"Label24", 5100, 7650, 1512, 250},
    {"fldNoteStampa", 5197, 3118, 5197, 567},
    {"Label25", 0, 6591, 1630, 283},
    {"fldCostoPreventivo", 1701, 6591, 1130, 283},
    {"Label26", 0, 6874, 1984, 283},
    {"Line3", 71, 7228, 4606, 7228},
    {"fldNonConformita", 5197, 3685, 5197, 472},
    {"fldDataPreventivo", 3190, 6591, 1063, 283},
    {"labeldeldatapreventivo", 2870, 6591, 284, 283},
    {"lblFirmaPerRiconsegna", 7937, 4181, 2551, 213},
    {"lineFirmaPerRiconsegna", 8150, 4677, 10488, 4677},
    {"Label30", 0, 5953, 1701, 212},
    {"fldDataPrevRip", 1701, 5953, 2976, 212},
    {"Label31", 0, 2975, 709, 212},
    {"fldEmail", 750, 2950, 2500, 212},
    {"Label32", 5197, 2362, 1606, 189},
    {"fldDataRiparazione", 6803, 2362, 3307, 189},
    {"lblAcconto", 6760, 4380, 700, 189},
    {"fldAccontoRiparazione", 7460, 4380, 960, 189},
    {"lblSchedaManutenzione2", 0, 7650, 3496, 250},
    {"Image2", 10420, 5102, 210, 2552},
    {"fldEsameTecnico", 5197, 4580, 2457, 189},
    {"fldClienteCommittente", 1984, 2079, 3024, 189},
    {"ShapeRiquadroPreventivo", 0, 6591, 5031, 850},
    {"lblControllaStatoRiparazioneSito", 1984, 7900, 8221, 213},
    {"fldTecnicoRiparatore", 7299, 2079, 3047, 213},
    {"Barcode1", 7228, 1346, 3118, 355},
    {"CoperturaConsegnaPrevista", 0, 5953, 5031, 638},
};

// The main program's sheet: the estimate 49 twips lower, its signature line 71 lower, the
// conditions box 2700 high; every other control as in the opener's.
Posto principale(Posto p)
{
    // Works on its own copy, so the table stays the opener's. The estimate's row goes from 6591 to
    // 6640. For Line3 both t and h are heights on the page, since h holds the second end's y, and
    // setting only one would describe a slanted line.
    const QString n = QString::fromLatin1(p.nome);
    if (n == "Label25" || n == "fldCostoPreventivo" || n == "fldDataPreventivo" || n == "labeldeldatapreventivo")
        p.t += 49;
    else if (n == "Line3")
        p.t = p.h = 7299;
    else if (n == "fldDisclaimer")
        p.h = 2700;
    return p;
}

Posto inVariante(const Posto& p, VarianteScheda v)
{
    return v == VarianteScheda::Vista ? p : principale(p);
}

// One printed word and the top left corner of its box, measured from the page's top left corner.
// The margins are therefore included in x and y.
struct Parola {
    QString testo;
    double x, y;
};

class JobSheetLayout : public test::StampeDiProva {
protected:
    // The words of the first page with their top left corners, in points.
    std::vector<Parola> parole(const QString& pdf)
    {
        // With -bbox pdftotext writes one word element per word with its box; the page range keeps
        // it to the first page, and the closing "-" sends the result to standard output instead of
        // a file.
        const QString html = report::test::run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                QStringLiteral("-")});
        // Three groups are captured: xMin, yMin and the word. The text is taken as it stands in
        // the markup, so an ampersand would come back as an entity; the words looked for below
        // contain none.
        static const QRegularExpression voce(
            QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
        std::vector<Parola> r;
        for (auto it = voce.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // Compatibility normalization splits ligatures, so a word the font drew with a single
            // "fi" glyph still compares equal to its plain spelling.
            r.push_back(
                {m.captured(3).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        return r;
    }
};

TEST_P(JobSheetLayout, EveryControlHasItsPlaceAndSizeInBothSheets)
{
    for (const VarianteScheda v : {VarianteScheda::Vista, VarianteScheda::Principale}) {
        // The constructor alone makes the layout, so no card is needed and nothing is run. The
        // positions checked are those before Detail_Format, which may later move an amount or
        // resize the logo.
        rptSchedaAssistenza r(db(), cartella(), v);
        const auto& controlli = r.detail().controls();
        // An assertion and not an expectation, because the loop indexes the table with the
        // controls' count and would read past its end if the report had more.
        ASSERT_EQ(controlli.size(), std::size(Impaginazione));
        for (std::size_t i = 0; i < controlli.size(); ++i) {
            const report::Control& c = *controlli[i];
            const Posto p = inVariante(Impaginazione[i], v);
            SCOPED_TRACE(p.nome);
            EXPECT_EQ(c.name(), QString::fromLatin1(p.nome));
            // A line keeps its place in its two ends, so it is compared through those; its row in
            // the table holds x1, y1, x2, y2.
            if (c.kind() == report::Control::Kind::Line) {
                const auto& l = static_cast<const report::Line&>(c);
                // The four numbers are compared as one vector, so that a failure prints the whole
                // place and not just the first value that differs.
                EXPECT_EQ((std::vector<int>{int(l.x1), int(l.y1), int(l.x2), int(l.y2)}), (std::vector<int>{p.l, p.t, p.w, p.h}));
            } else {
                EXPECT_EQ((std::vector<int>{int(c.left), int(c.top), int(c.width), int(c.height)}),
                    (std::vector<int>{p.l, p.t, p.w, p.h}));
            }
        }
    }
}

// Each text of the first band starts where its control lies on the page (the margins 500
// at the left and 100 at the top; 20 twips a point).
TEST_P(JobSheetLayout, TheTextsArePrintedAtTheirControlsPlaces)
{
    // Turns on the optional texts, which would otherwise leave nothing to look for. The on-line
    // sentence differs between the sheets, one built from the web address and one taken from the
    // settings, but both begin with "Controlla", so one table of first words serves both.
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po', InfoSchedaManut = 'Condizioni', "
                    "StampaTecnicoRiparatore = True, StampaCheckOnLine = True, OnLineWebBaseAddress = 'fixora.example', "
                    "AvvisoControllaStatoRiparazione = 'Controlla online', StampaNomeCommittente = True");
    // Code 3 is the one the card below carries in Cod_Committente.
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (3, 'Bianchi')");
    // The values are picked to make conditional fields print: an estimate of 80 keeps its block
    // from being blanked, a date other than 1 January 2000 keeps "del", and the warranty lets the
    // purchase document through.
    const long long id = schedaCompleta(QStringLiteral("Cod_Committente, CostoPreventivo, DataPreventivo, isInGaranzia, "
                                                       "TipoDocAcquisto, NumeroDocAcquisto, isEsameTecnico, NonConformita"),
        QStringLiteral("3, 80, #2024-03-06#, True, 'F', 'A12', True, 'Vetro'"));
    // The control and the first word it prints.
    const std::pair<const char*, const char*> testi[] = {{"lblIndirizzoTel", "Riparazioni"}, {"lblSchedaManutenzione", "Scheda"},
        {"Label1", "Cliente/Committente"}, {"Label2", "Nome:"}, {"Label3", "Indirizzo:"}, {"Label4", "Città:"},
        {"Label5", "Tel.:"}, {"fldNomeCognome", "Mario"}, {"fldIndirizzo", "Via"}, {"fldCitta", "Torino"},
        {"fldTelefono", "3331234567"}, {"Label11", "Apparecchio"}, {"Label12", "Data"}, {"Label13", "Tipo"}, {"Label14", "Marca"},
        {"Label15", "Numero"}, {"fldDataIngresso", "05/03/2024"}, {"fldTipoApparecchio", "Smartphone"},
        {"fldMarcaModello", "Nokia"}, {"fldNumeroSeriale", "SN123"}, {"Label16", "Access."},
        {"fldAccessoriConsegnati", "Caricabatterie"}, {"Label17", "Stato"}, {"fldStatoGenerale", "Graffiato"},
        {"Label18", "Difetto"}, {"fldDifettoSegnalato", "Non"}, {"Label19", "Garanzia:"}, {"fldisInGaranzia", "SI"},
        {"Label20", "Doc."}, {"fldDocAcquisto", "Fattura"}, {"Label21", "Riparazione"},
        {"fldDescrizioneRiparazione", "Sostituito"}, {"Label22", "Data"}, {"fldDataRiconsegna", "09/03/2024"},
        {"Label23", "Costo:"}, {"fldDisclaimer", "Condizioni"}, {"Label24", "Firma"}, {"fldNoteStampa", "Note:"},
        {"Label25", "Preventivo"}, {"fldCostoPreventivo", "€."}, {"Label26", "Firma"}, {"fldNonConformita", "Non"},
        {"fldDataPreventivo", "06/03/2024"}, {"labeldeldatapreventivo", "del"}, {"lblFirmaPerRiconsegna", "Firma"},
        {"Label30", "Consegna"}, {"fldDataPrevRip", "12/03/2024"}, {"Label31", "E-Mail:"}, {"fldEmail", "mario@example.com"},
        {"Label32", "Data"}, {"fldDataRiparazione", "08/03/2024"}, {"lblAcconto", "Acconto:"},
        {"lblSchedaManutenzione2", "Scheda"}, {"fldEsameTecnico", "Esame"}, {"fldClienteCommittente", "Bianchi"},
        {"lblControllaStatoRiparazioneSito", "Controlla"}, {"fldTecnicoRiparatore", "Luca"}};
    for (const VarianteScheda v : {VarianteScheda::Vista, VarianteScheda::Principale}) {
        rptSchedaAssistenza r(db(), cartella(), v);
        r.setScheda(id, 1);
        // The page texts are not used here. The call is made for the PDF it leaves behind, which
        // ultimoPdf names on the next line, so the two must stay in this order.
        pagine(r.run());
        const std::vector<Parola> tutte = parole(ultimoPdf());
        for (const auto& [nome, parola] : testi) {
            // Looks the control up by name, so this list may follow its own order and leave
            // controls out. The binding is copied into the capture because C++17 lambdas cannot
            // capture a structured binding directly.
            const auto posto = std::find_if(std::begin(Impaginazione), std::end(Impaginazione),
                [nome = nome](const Posto& p) { return qstrcmp(p.nome, nome) == 0; });
            // A name missing from the table stops the test before the end iterator is
            // dereferenced.
            ASSERT_NE(posto, std::end(Impaginazione)) << nome;
            const Posto p = inVariante(*posto, v);
            // Twips from the paper's edge over 20 give points: fldNomeCognome at 750, 2320 should
            // start at 62.5, 121.
            const double x = (500 + p.l) / 20.0, y = (100 + p.t) / 20.0;
            // Words such as "Firma" and "Data" are printed in several places, so both text and
            // position have to match. The tolerance of 1.5 points is 30 twips, less than the 49
            // between the two sheets' estimate rows, so an estimate printed at the other sheet's
            // height is still caught.
            const bool trovata = std::any_of(tutte.begin(), tutte.end(), [&, parola = parola](const Parola& w) {
                return w.testo == QString::fromUtf8(parola) && std::abs(w.x - x) < 1.5 && std::abs(w.y - y) < 1.5;
            });
            QStringList accanto; // what lies near, for the failure's message
            for (const Parola& w : tutte)
                if (std::abs(w.x - x) < 30 && std::abs(w.y - y) < 15)
                    accanto << QStringLiteral("%1@%2,%3").arg(w.testo).arg(w.x).arg(w.y);
            EXPECT_TRUE(trovata) << nome << " \"" << parola << "\" a " << x << ", " << y
                                 << (v == VarianteScheda::Vista ? " (apertura)" : " (principale)") << ": "
                                 << accanto.join(' ').toStdString();
        }
    }
}

// The title bars light grey with a grey outline; the estimate's frame dark grey with rounded
// corners (its corner point stays white, its sides are drawn).
TEST_P(JobSheetLayout, TitleBarsAndTheEstimateFrameKeepTheirLook)
{
    // The estimate is what makes the frame appear; with none its outline would be hidden and the
    // checks on its sides would fail.
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo"), QStringLiteral("80"));
    rptSchedaAssistenza r(db(), cartella(), VarianteScheda::Vista);
    r.setScheda(id, 1);
    const report::Document doc = r.run();
    constexpr int dpi = 288; // 5 twips a pixel
    // A document without pages gives a null image, which the assertion below reports before a
    // pixel is read.
    const QImage pagina = doc.pageCount() > 0 ? report::renderPage(doc, 0, dpi) : QImage();
    ASSERT_FALSE(pagina.isNull());
    // Whether a pixel within `raggio` twips of the point has the colour (anti-aliasing aside).
    const auto vicino = [&](int l, int t, QRgb colore, int raggio = 10) {
        // Adds the margins and turns twips into pixels, dropping fractions: 2500, 7441 becomes
        // pixel 600, 1508. The default reach of 10 twips is 2 pixels, a window of 5 by 5; a reach
        // of 5 is 3 by 3, and 0 is the single pixel itself.
        const int cx = (500 + l) * dpi / 1440, cy = (100 + t) * dpi / 1440, d = raggio * dpi / 1440;
        for (int y = cy - d; y <= cy + d; ++y)
            for (int x = cx - d; x <= cx + d; ++x) {
                const QColor c = pagina.pixelColor(x, y);
                // Each channel may differ by up to 6, which keeps the greys tested here, 0x40,
                // 0x80 and 0xD0, well apart.
                if (std::abs(c.red() - qRed(colore)) <= 6 && std::abs(c.green() - qGreen(colore)) <= 6
                    && std::abs(c.blue() - qBlue(colore)) <= 6)
                    return true;
            }
        return false;
    };
    // Inside the bars, clear of their texts; then on their top edges.
    struct Barra {
        int l, t, bordo;
    };
    // The fill is checked on the exact pixel, since the whole area should have the colour. The
    // outline is thin and may fall a pixel to either side, so it gets the default reach.
    for (const Barra& b : {Barra{4900, 2200, 2060}, Barra{10200, 2200, 2060}, Barra{4900, 3280, 3140}}) {
        EXPECT_TRUE(vicino(b.l, b.t, qRgb(0xD0, 0xD0, 0xD0), 0)) << b.l << ", " << b.t;
        EXPECT_TRUE(vicino(b.l, b.bordo, qRgb(0x80, 0x80, 0x80))) << b.l << ", " << b.bordo;
    }
    // The frame starts at 0, 6591 and measures 5031 by 850, so its bottom lies at 7441 and its
    // right side at 5031. Both points are taken well away from the corners, where the sides are
    // straight.
    EXPECT_TRUE(vicino(2500, 7441, qRgb(0x40, 0x40, 0x40))); // the frame's bottom side
    EXPECT_TRUE(vicino(5031, 7000, qRgb(0x40, 0x40, 0x40))); // its right side
    // The rounded corner leaves the corner point blank.
    EXPECT_FALSE(vicino(5031, 7441, qRgb(0x40, 0x40, 0x40), 5));
    // With a radius of 120 twips the curve passes about 50 twips from the corner point, beyond the
    // 5 searched above. A square corner would put dark grey right there, and this exact pixel
    // would no longer be white.
    EXPECT_TRUE(vicino(5031, 7441, qRgb(0xFF, 0xFF, 0xFF), 0));
}

// Repeats each test of the fixture on every engine the test database offers; a new TEST_P on
// JobSheetLayout is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Engines, JobSheetLayout, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
