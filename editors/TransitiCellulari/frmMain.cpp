/*
 * Shows a filterable, read-only list of device movements and prints the rows of the last search.
 * Typed filters sit in the boxes as text, while a lookup box holds a name to show and an id in its
 * tag. filtro() gathers both kinds into one value, from which the search statement and the printed
 * description of the filters are built. Loading opens the connection before the first search; a
 * lookup changes only the boxes, so the list follows at the next search. Two free functions at the
 * end put the window in the registry and open it from there.
 */
#include "editors/TransitiCellulari/frmMain.h"

#include "components/lookup/ZoomGenerale.h"
#include "editors/TransitiCellulari/rptMovimenti.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace fx::editors::transiti {

namespace {

// OLE colours keep blue in the high byte and red in the low one, the reverse of the usual RGB
// order.
constexpr std::uint32_t Blu = 0x00FF0000;
constexpr std::uint32_t Rosso = 0x000000FF;

const QString Luogo = QStringLiteral("Luogo dove si trova l'apparecchio");

// clang-format off
const std::pair<const char*, double> ColonneGriglia[] = {
    {"Data", 0.09}, {"Sigla", 0.05}, {"Numero", 0.09}, {"Movim", 0.05}, {"Seriale", 0.15},
    {"Descrizione", 0.2}, {"Centro Assistenza", 0.15}, {"Committente", 0.15},
};
// clang-format on

void colora(QLineEdit* casella, std::uint32_t colore)
{
    // The palette is copied, changed and set back, so the box keeps its other colours.
    QPalette p = casella->palette();
    p.setColor(QPalette::Text, ui::fromOleColor(colore));
    casella->setPalette(p);
}

// Builds a box that is filled by a lookup and not by typing. The tag "0" stands for no choice, the
// same value ricerca() puts back.
QLineEdit* scelta(QWidget* parent, const char* nome)
{
    QLineEdit* b = ui::box(parent, QString::fromLatin1(nome));
    b->setReadOnly(true);
    b->setToolTip(Luogo);
    ui::setTag(b, QStringLiteral("0"));
    return b;
}

} // namespace

frmMain::frmMain(QString strConn, QWidget* parent)
    : ui::DateRangeListDialog(
        parent, QStringLiteral("frmMain"), shared::titoloFinestra(shared::Programma::TransitiCellulari), ui::DateRangeSetup()),
      strConn_(std::move(strConn))
{
    cn_.setConnectionString(strConn_);
    txtDataDal->setText(QStringLiteral("01/01/2000"));
    // Up to today, so that the latest movements are listed at once.
    txtDataAl->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    txtSigla = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtSigla"), 1), 2, ui::Content::Code);
    txtNum = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtNum"), 20), 20);
    txtSeriale = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtSeriale"), 20), 20);
    txtCausale = ui::sized(scelta(FrameFiltri, "txtCausale"), 40);
    cmdSelezCausale = ui::button(FrameFiltri, QStringLiteral("cmdSelezCausale"), QStringLiteral("..."));
    txtTipoMovim = scelta(FrameFiltri, "txtTipoMovim");
    // This box carries no id: it shows the movement type of the chosen reason and filtro() does
    // not read it, so the "0" set by scelta() is cleared.
    ui::setTag(txtTipoMovim, QString());
    ui::setMaxLength(txtTipoMovim, 1);
    QFont grassetto = txtTipoMovim->font();
    grassetto.setBold(true);
    txtTipoMovim->setFont(grassetto);
    ui::sized(txtTipoMovim, 2, ui::Content::Code);
    colora(txtTipoMovim, Rosso);
    txtID_CentroAss = ui::sized(scelta(FrameFiltri, "txtID_CentroAss"), 50);
    cmdCercaCentroAssistenza = ui::button(FrameFiltri, QStringLiteral("cmdCercaCentroAssistenza"), QStringLiteral("..."));
    txtID_Committente = ui::sized(scelta(FrameFiltri, "txtID_Committente"), 50);
    cmdCercaCommittente = ui::button(FrameFiltri, QStringLiteral("cmdCercaCommittente"), QStringLiteral("..."));
    setTabOrder(cmdCercaCommittente, cmdCerca);

    // The document's date, prefix and number beside the device's serial, its reason and places.
    ui::Form g(FrameFiltri, 3);
    g.row(QStringLiteral("Dal"), txtDataDal);
    g.row(QStringLiteral("al"), txtDataAl);
    g.row(QStringLiteral("Sigla Doc"), txtSigla);
    g.row(QStringLiteral("Num Doc"), txtNum);
    g.nextColumn();
    g.row(QStringLiteral("Seriale"), txtSeriale);
    auto* movim = ui::caption(FrameFiltri, QStringLiteral("Movim."), txtTipoMovim);
    g.rowOf(QStringLiteral("Causale"), {txtCausale, cmdSelezCausale, movim, txtTipoMovim});
    g.row(QStringLiteral("Centro Assistenza"), txtID_CentroAss, {cmdCercaCentroAssistenza});
    g.row(QStringLiteral("Committente"), txtID_Committente, {cmdCercaCommittente});
    g.nextColumn();
    g.rowOf(QString(), {cmdCerca});
    top()->addWidget(FrameFiltri);

    FrameElencoRecords = new QGroupBox(QStringLiteral("Movimentazione"), this);
    FrameElencoRecords->setObjectName(QStringLiteral("FrameElencoRecords"));
    auto* generale = static_cast<QVBoxLayout*>(layout());
    // The grid leaves the window's own layout to go inside the titled frame, which takes index 1
    // there with stretch 1 so that it receives the spare height. The cast holds only while the
    // base class lays the window out in a QVBoxLayout.
    generale->removeWidget(FG);
    ui::Form elenco(FrameElencoRecords);
    elenco.fill(FG);
    generale->insertWidget(1, FrameElencoRecords, 1);
    FG->setFontSize(8);

    // Only the print and the close button below the list.
    FrameBottoni->setFrameShape(QFrame::NoFrame);
    // These buttons come from the base class, so they are hidden here, and their click handlers
    // are overridden to do nothing.
    cmdInserisci->hide();
    cmdModifica->hide();
    cmdElimina->hide();
    cmdStampa = ui::button(FrameBottoni, QStringLiteral("cmdStampa"), QStringLiteral("&Stampa"));
    static_cast<QHBoxLayout*>(FrameBottoni->layout())->insertWidget(0, cmdStampa);

    dal_ = new frame::clsEnhTextBox(this);
    dal_->SetProp(txtDataDal, QStringLiteral("Data"), true, true);
    al_ = new frame::clsEnhTextBox(this);
    al_->SetProp(txtDataAl, QStringLiteral("Data"), true, true);
    ui::emptiedByDelete(txtID_CentroAss);
    ui::emptiedByDelete(txtID_Committente);

    connect(cmdSelezCausale, &QPushButton::clicked, this, [this] { cmdSelezCausale_Click(); });
    connect(cmdCercaCentroAssistenza, &QPushButton::clicked, this, [this] { cmdCercaCentroAssistenza_Click(); });
    connect(cmdCercaCommittente, &QPushButton::clicked, this, [this] { cmdCercaCommittente_Click(); });
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });

    ui::resizeTwips(this, 10875, 6495);
}

frmMain::~frmMain() = default;

FiltroMovimenti frmMain::filtro() const
{
    FiltroMovimenti f;
    f.dal = txtDataDal->text();
    f.al = txtDataAl->text();
    f.sigla = txtSigla->text();
    f.num = txtNum->text();
    f.seriale = txtSeriale->text();
    // Each lookup gives two values: the id from the tag and the name shown in the box.
    f.idCausale = ui::tag(txtCausale);
    f.causale = txtCausale->text();
    f.idCentroAss = ui::tag(txtID_CentroAss);
    f.centroAss = txtID_CentroAss->text();
    f.idCommittente = ui::tag(txtID_Committente);
    f.committente = txtID_Committente->text();
    return f;
}

void frmMain::Form_Load()
{
    // The connection is opened before the list is searched, and the outcome of the two steps
    // together is passed to segnaCaricata.
    segnaCaricata(frame::CaricaOLasciaVuota([&] {
        cn_.open();
        CaricaElenco();
    }));
    ui::centreOnScreen(this);
}

void frmMain::CaricaElenco()
{
    // The statement is rebuilt from the boxes on each call, so changes made since the last search
    // take effect here.
    search(sqlMovimenti(filtro()));
}

void frmMain::cmdCerca_Click()
{
    // A search that succeeds also marks the window as loaded, which makes up for a first load that
    // failed. After a failed search the mark stays as it was.
    if (frame::Intercetta([&] { CaricaElenco(); }))
        segnaCaricata(true);
}

void frmMain::ricerca(Scelta s, QLineEdit* casella)
{
    // The choice s picks the list and its title; the lookup returns a code, and leggiScelta reads
    // the row behind it. A code with no row is treated like no choice: tag "0" and an empty text.
    // The boxes are touched only after the read, so an error thrown before that leaves the earlier
    // choice in place.
    frame::Intercetta([&] {
        const DefinizioneRicerca& def = definizioneRicerca(s);
        const QString codice = lookup::scegliCodice(strConn_, def.elenco, def.titolo);
        std::optional<RigaScelta> riga;
        if (!codice.isEmpty())
            riga = leggiScelta(*cn_, s, codice);
        // A lookup closed without a choice removes the filter.
        ui::setTag(casella, riga ? riga->id : QStringLiteral("0"));
        casella->setText(riga ? riga->nome : QString());
        if (s != Scelta::Causale)
            return;
        // Only the reason lookup gets this far, since its row also gives the movement type. "E"
        // turns blue and "U" red; another value, or none, keeps the current colour, which starts
        // as red.
        txtTipoMovim->setText(riga ? riga->tipoMovim : QString());
        if (txtTipoMovim->text() == QLatin1String("E"))
            colora(txtTipoMovim, Blu);
        else if (txtTipoMovim->text() == QLatin1String("U"))
            colora(txtTipoMovim, Rosso);
    });
}

void frmMain::cmdSelezCausale_Click()
{
    ricerca(Scelta::Causale, txtCausale);
}

void frmMain::cmdCercaCentroAssistenza_Click()
{
    ricerca(Scelta::CentroAss, txtID_CentroAss);
}

void frmMain::cmdCercaCommittente_Click()
{
    ricerca(Scelta::Committente, txtID_Committente);
}

void frmMain::cmdStampa_Click()
{
    // Composing the print can throw database and report errors, so the search and the preview both
    // run inside Intercetta.
    frame::Intercetta([&] {
        // A list whose load found no database has searched nothing yet: the print is of the
        // search the load would have made.
        if (lastSearch().empty())
            CaricaElenco();
        report::showPreview(componiMovimenti(*cn_, lastSearch(), descrizioneFiltri(filtro())), this);
    });
}

void frmMain::layoutColumns()
{
    // At 200 twips or less there is no useful width to share out, so the columns stay as they are.
    if (ui::widthTwips(this) <= 200)
        return;
    // Each column takes a share of the grid's width: at 10000 twips, Data gets 900 and Descrizione
    // 2000. The shares add up to 0.93, and column 0 is left alone because counting starts at 1.
    const int larghezza = ui::pixelsToTwipsX(FG->width());
    int c = 1;
    for (const auto& [intestazione, quota] : ColonneGriglia) {
        // Stops when the grid has fewer columns than the table, so that no width or heading goes
        // to a column that is not there.
        if (c >= FG->cols())
            break;
        FG->setColWidth(c, int(std::lround(larghezza * quota)));
        FG->setTextMatrix(0, c, QString::fromLatin1(intestazione));
        ++c;
    }
}

void registraTransiti()
{
    // The factory builds a new window on each call, with the connection string of the row that
    // opens it.
    frame::RegistroFinestre::registra({QStringLiteral("TransitiCellulari"), QStringLiteral("frmMain"), QString(),
        frame::GenereFinestra::Elenco, false,
        [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> { return std::make_unique<frmMain>(a.riga.strConn); }});
}

bool avviaTransiti(const frame::RigaAvvio& riga)
{
    // Registration has to come first, because apri looks the window up by the same two names.
    registraTransiti();
    return frame::RegistroFinestre::apri(
        QStringLiteral("TransitiCellulari"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::editors::transiti
