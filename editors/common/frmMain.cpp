/*
 * Runs the list window of an editor program: it shows the rows of a description in a grid, filters
 * them, and inserts, modifies or deletes records. Form_Load opens the one connection that
 * anagrafica_ uses, and CaricaElenco fills the grid from it. Insert and modify go through
 * apriRecord, which runs the record window made by creaRecord_ and then refreshes just the row
 * concerned. The code relies on row 0 being the heading and column 1 holding the record's ID.
 */
#include "editors/common/frmMain.h"

#include "platform/db/Connection.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/SqlLiterals.h"
#include "shared/programma/Errori.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace fx::editors {

namespace {

constexpr std::uint32_t Giallo = 0x0000FFFF;
constexpr std::uint32_t Bianco = 0x00FFFFFF;

ui::ListDialogSetup impostazioni(const Descrizione& d)
{
    ui::ListDialogSetup s;
    s.insertText = QStringLiteral("&Inserisci");
    s.modifyText = QStringLiteral("&Modifica");
    s.deleteText = QStringLiteral("&Elimina");
    s.gridFrameName = d.cornice;
    s.gridFrameTitle = d.titoloCornice;
    return s;
}

} // namespace

frmMain::frmMain(const Descrizione& d, QString strConn, CreaRecord creaRecord, QWidget* parent)
    : ui::ListDialog(parent, QStringLiteral("frmMain"), d.titoloElenco, impostazioni(d)),
      d_(d),
      strConn_(std::move(strConn)),
      creaRecord_(std::move(creaRecord))
{
    // Only the string is set here; the connection is opened in Form_Load, where a failure can be
    // reported.
    cn_.setConnectionString(strConn_);
    anagrafica_ = std::make_unique<Anagrafica>(d_, cn_);
    // The program's main window: a window of its own, not a dialog over another.
    setWindowFlags(Qt::Window);
    setModal(false);

    // A description without a filter column gets no filter frame, and CaricaElenco then searches
    // with an empty text.
    if (!d_.filtroColonna.isEmpty()) {
        FrameFiltri = new QGroupBox(QStringLiteral("Filtri"), this);
        FrameFiltri->setObjectName(QStringLiteral("FrameFiltri"));
        ui::Form f(FrameFiltri);
        txtFiltro = ui::box(FrameFiltri, d_.filtroControllo, d_.filtroLunghezza);
        cmdCerca = ui::button(FrameFiltri, QStringLiteral("cmdCerca"), d_.testoCerca);
        if (d_.resetFiltri) {
            cmdResetFiltri = ui::button(FrameFiltri, QStringLiteral("cmdResetFiltri"), QStringLiteral("Reset Filtri"));
            f.row(d_.filtroEtichetta, txtFiltro, {cmdCerca, cmdResetFiltri});
            connect(cmdResetFiltri, &QPushButton::clicked, this, [this] { cmdResetFiltri_Click(); });
        } else {
            f.row(d_.filtroEtichetta, txtFiltro, {cmdCerca});
        }
        // The caption is created by f.row, so it can be fetched and named only after that call.
        lblFiltro = ui::captionOf(txtFiltro);
        lblFiltro->setObjectName(d_.filtroEtichettaNome);
        top()->addWidget(FrameFiltri);
        connect(cmdCerca, &QPushButton::clicked, this, [this] { cmdCerca_Click(); });
        connect(txtFiltro, &QLineEdit::returnPressed, this, [this] { cmdCerca_Click(); });
    }
    FrameElenco = gridFrame();
    FG->setFontSize(8);
    ui::resizeTwips(this, d_.larghezzaElenco, d_.altezzaElenco);
}

frmMain::~frmMain() = default;

// A failed load leaves the window open but empty, and the outcome is recorded with segnaCaricata.
// The hook dopoApertura runs between opening the connection and the first query.
void frmMain::Form_Load()
{
    segnaCaricata(frame::CaricaOLasciaVuota([&] {
        cn_.open();
        dopoApertura();
        CaricaElenco();
    }));
    ui::centreOnScreen(this);
}

// Releases any earlier recordset before opening the new one, and the new one as soon as the grid
// is filled. The columns are laid out after the fill, when the number of columns and the scroll
// bar are settled.
void frmMain::CaricaElenco()
{
    elenco_.reset();
    elenco_ = anagrafica_->apriElenco(txtFiltro ? txtFiltro->text() : QString(), condizioneElenco());
    FG->fillFromRecordset(*elenco_);
    elenco_.reset();
    disponi();
    if (FG->rows() > 1)
        FG->select(1, 1);
}

void frmMain::cmdCerca_Click()
{
    // A search that succeeds also makes up for a first load that failed.
    if (frame::Intercetta([&] { CaricaElenco(); }))
        segnaCaricata(true);
}

void frmMain::cmdResetFiltri_Click()
{
    // Only empties the box; the grid keeps its rows until the next search.
    txtFiltro->clear();
}

void frmMain::apriRecord(long long chiave)
{
    std::unique_ptr<FinestraRecord> f = creaRecord_(*this, chiave);
    f->exec();
    // The key and the load result are read before the window is destroyed, and it is gone before
    // the grid is refreshed.
    const long long dopo = f->chiave();
    const bool caricata = f->caricata();
    f.reset();
    if (!caricata)
        return;
    frame::Intercetta([&] {
        // For a new record the key is above 0 only if it was saved. An existing one is refreshed
        // even after Chiudi, since opening the destinations may already have saved it.
        if (chiave == 0) {
            if (dopo > 0)
                dopoInserimento(dopo);
        } else {
            AggiornaRiga(chiave);
        }
    });
}

void frmMain::cmdInserisci_Click()
{
    apriRecord(0);
}

void frmMain::cmdModifica_Click()
{
    if (FG->row() < 1)
        return;
    apriRecord(FG->textMatrix(FG->row(), 1).toLongLong());
}

void frmMain::cmdElimina_Click()
{
    if (FG->row() < 1)
        return;
    frame::Intercetta([&] {
        const int riga = FG->row();
        const long long id = FG->textMatrix(riga, 1).toLongLong();
        // The guard's key may lie in another column than the ID. A record in use is refused before
        // the user is asked to confirm.
        if (d_.guardia) {
            const long long chiave = FG->textMatrix(riga, d_.guardia->colonnaChiave).toLongLong();
            if (anagrafica_->usata(chiave)) {
                ui::MsgBox(d_.guardia->messaggio, ui::Exclamation, QStringLiteral("Attenzione"));
                return;
            }
        }
        if (ui::MsgBox(d_.domandaElimina, ui::YesNo, QStringLiteral("Conferma")) != ui::MsgBoxResult::Yes)
            return;
        // The row leaves the grid only once it has left the database.
        anagrafica_->elimina(id);
        FG->removeItem(riga);
    });
}

// Rereads one row and replaces it in place: found at row 3, it is removed and added again at 3. A
// record not yet in the grid goes in at row 1. The row is then highlighted and selected.
void frmMain::AggiornaRiga(long long chiave)
{
    int trovata = 0;
    const QString testo = QString::number(chiave);
    for (int r = 1; r < FG->rows(); ++r) {
        if (FG->textMatrix(r, 1) == testo) {
            trovata = r;
            break;
        }
    }
    const std::optional<QString> riga = anagrafica_->rigaElenco(chiave);
    if (!riga) {
        // Gone meanwhile (deleted elsewhere, or every test of a category removed).
        if (trovata > 0)
            FG->removeItem(trovata);
        return;
    }
    int posizione = trovata;
    if (trovata > 0) {
        FG->removeItem(trovata);
        FG->addItem(*riga, trovata);
    } else {
        posizione = 1;
        FG->addItem(*riga, 1);
    }
    const int ultima = FG->cols() - 1;
    // Where only the last row touched is to stand out, the backgrounds of all data rows are reset
    // before this one is coloured.
    if (d_.soloUltimaEvidenziata && FG->rows() > 1)
        FG->setCellBackColor(1, 1, FG->rows() - 1, ultima, Bianco);
    FG->setCellBackColor(posizione, 1, posizione, ultima, Giallo);
    FG->setCellFontBold(posizione, 1, posizione, ultima, true);
    FG->select(posizione, 1);
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    ui::ListDialog::resizeEvent(e);
    disponi();
}

// Gives the ID column its fixed width and the others a share of the visible grid: quote[0] belongs
// to column 2, so 0.25 of 8000 twips makes it 2000 wide. It also runs on resizing, possibly before
// the grid has its columns, hence the early return; shares beyond the last column are ignored.
void frmMain::disponi()
{
    if (ui::widthTwips(this) <= 200 || FG->cols() < 2)
        return;
    const int larghezza = ui::pixelsToTwipsX(FG->viewport()->width());
    FG->setColWidth(1, d_.larghezzaId);
    for (std::size_t i = 0; i < d_.quote.size() && int(i) + 2 < FG->cols(); ++i)
        FG->setColWidth(int(i) + 2, int(std::lround(larghezza * d_.quote[i])));
}

} // namespace fx::editors
