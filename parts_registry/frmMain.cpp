/*
 * Runs the parts list from filter boxes to grid: a search turns the boxes into SQL conditions with
 * bound values, fills the grid and keeps the conditions for the inventory print. apri opens the
 * connection that searches and row commands share, so it has to succeed before they can work. Row
 * commands take the article's ID from column 1 of the current row and its code from column 2.
 * Inserting, changing and duplicating end in AggiornaRiga, which reads one article again instead
 * of repeating the search, so that article shows even when the filters would leave it out.
 */
#include "parts_registry/frmMain.h"

#include "parts_registry/Articoli.h"
#include "parts_registry/frmEdit.h"
#include "parts_registry/frmOpzioniStampa.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace fx::registry {

namespace {

// Blue is the high byte and red the low one: 0x0000FFFF is red plus green, hence yellow.
constexpr std::uint32_t Giallo = 0x0000FFFF;
constexpr std::uint32_t Bianco = 0x00FFFFFF;

// clang-format off
const std::pair<const char*, double> ColonneGriglia[] = {
    {"ID", 0.02}, {"Codice", 0.12}, {"Codice a Barre", 0.12}, {"Descrizione", 0.29}, {"Tipo", 0.11},
    {"Marca", 0.11}, {"Listino 1", 0.06}, {"Prz Acq", 0.06}, {"Prz Ult Acq", 0.07},
};
// clang-format on

ui::ListDialogSetup impostazioni()
{
    ui::ListDialogSetup s;
    s.insertText = QStringLiteral("&Inserisci");
    s.modifyText = QStringLiteral("&Modifica");
    s.deleteText = QStringLiteral("&Elimina");
    s.gridFrameName = QStringLiteral("FrameElencoRecords");
    s.gridFrameTitle = QStringLiteral("Schede Materiale Ricambi");
    return s;
}

// The list gets a leading "not specified" entry with the value 0, and that entry is made current,
// so a freshly filled box filters nothing.
void riempi(QComboBox* c, db::Connection& cn, const QString& sql)
{
    auto rs = cn.openRecordset(sql);
    ui::fillCodeList(c, *rs, NonSpecificato, 0);
    c->setCurrentIndex(0);
}

// An empty list has index -1 and no data; it gives 0, the same as the "not specified" entry.
long long scelto(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toLongLong();
}

} // namespace

frmMain::frmMain(QString strConn, UtilFunctions& util, QWidget* parent)
    : ui::ListDialog(
        parent, QStringLiteral("frmMain"), shared::titoloFinestra(shared::Programma::PezziSchedario), impostazioni()),
      strConn_(std::move(strConn)),
      util_(util)
{
    // Only the string is set here. The connection opens in apri, so building the window does not
    // depend on the database being reachable.
    cn_.setConnectionString(strConn_);
    // The program's main window, not a dialog over another.
    setWindowFlags(Qt::Window);
    setModal(false);

    FrameFiltri = new QGroupBox(QStringLiteral("Filtri"), this);
    FrameFiltri->setObjectName(QStringLiteral("FrameFiltri"));
    txtDescrizione = ui::box(FrameFiltri, QStringLiteral("txtDescrizione"), 50);
    txtCodice = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtCodice"), 30), 30);
    txtCodBarre = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtCodBarre"), 20), 20);
    txtAnnotazioni = ui::box(FrameFiltri, QStringLiteral("txtAnnotazioni"), 50);
    cboTipoApparecchio = ui::atMost(ui::list(FrameFiltri, QStringLiteral("cboTipoApparecchio")), 25);
    cboMarca = ui::atMost(ui::list(FrameFiltri, QStringLiteral("cboMarca")), 25);
    LabelRicercaParziale = new QLabel(QStringLiteral("(esempio ricerca parziale: %testo libero%)"), FrameFiltri);
    LabelRicercaParziale->setObjectName(QStringLiteral("LabelRicercaParziale"));
    cmdCerca = ui::button(FrameFiltri, QStringLiteral("cmdCerca"), QStringLiteral("Cerca"));
    cmdResetFiltri = ui::button(FrameFiltri, QStringLiteral("cmdResetFiltri"), QStringLiteral("Reset Filtri"));
    // The texts, the codes, the lists and the commands: three columns of filters.
    ui::Form g(FrameFiltri, 3);
    g.row(QStringLiteral("Descrizione"), txtDescrizione);
    g.row(QStringLiteral("Annotazioni"), txtAnnotazioni);
    g.wide(LabelRicercaParziale);
    g.nextColumn();
    g.row(QStringLiteral("Codice"), txtCodice);
    g.row(QStringLiteral("Codice a Barre"), txtCodBarre);
    g.nextColumn();
    g.row(QStringLiteral("Tipo Apparecchio"), cboTipoApparecchio);
    g.row(QStringLiteral("Marca"), cboMarca);
    g.rowOf(QString(), {cmdCerca, cmdResetFiltri});
    top()->addWidget(FrameFiltri);

    cmdDuplica = ui::button(FrameBottoni, QStringLiteral("cmdDuplica"), QStringLiteral("Duplica Record"));
    cmdStampa = ui::button(FrameBottoni, QStringLiteral("cmdStampa"), QStringLiteral("Stampa Inventario"));
    auto* bottoni = static_cast<QHBoxLayout*>(FrameBottoni->layout());
    // The second index counts the button just inserted: with A B C D, inserting at 2 gives A B
    // Duplica C D, then at 4 gives A B Duplica C Stampa D. Swapping the two lines would change the
    // order.
    bottoni->insertWidget(2, cmdDuplica);
    bottoni->insertWidget(4, cmdStampa);
    FG->setFontSize(8);

    connect(cmdCerca, &QPushButton::clicked, this, [this] { cmdCerca_Click(); });
    connect(cmdResetFiltri, &QPushButton::clicked, this, [this] { cmdResetFiltri_Click(); });
    connect(cmdDuplica, &QPushButton::clicked, this, [this] { cmdDuplica_Click(); });
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    ui::resizeTwips(this, 12000, 8000);
}

frmMain::~frmMain() = default;

// Becomes null by itself once the options window is deleted, because opzioni_ is a QPointer;
// callers must test it.
frmOpzioniStampa* frmMain::opzioniStampa() const
{
    return opzioni_;
}

FiltriElenco frmMain::filtri() const
{
    FiltriElenco f;
    f.descrizione = txtDescrizione->text();
    f.codice = txtCodice->text();
    f.codBarre = txtCodBarre->text();
    f.annotazioni = txtAnnotazioni->text();
    f.idMarca = scelto(cboMarca);
    f.idTipoApparecchio = scelto(cboTipoApparecchio);
    return f;
}

bool frmMain::apri()
{
    // The order matters: the lists and the search need the open connection, and the search reads
    // both lists through filtri. With both at their first entry and the texts empty, the first
    // search finds every article.
    caricata_ = frame::CaricaOChiudi(*this, [&] {
        cn_.open();
        riempi(cboTipoApparecchio, *cn_, sqlTipiApparecchi());
        riempi(cboMarca, *cn_, sqlMarche());
        Cerca();
    });
    return caricata_;
}

void frmMain::Form_Load()
{
    // The start-up loaded the list already; a window made by a test loads here.
    if (!caricata_)
        apri();
    ui::centreOnScreen(this);
}

void frmMain::Cerca()
{
    // SQL text and values travel together: DSP in the code box gives " and t1.Codice Like ?" with
    // the value DSP%, so an apostrophe typed by the user needs no escaping.
    const db::Statement c = condizioniElenco(filtri());
    auto rs = cn_->openRecordset(sqlElenco(c), db::CursorType::ForwardOnly, c.params);
    FG->fillFromRecordset(*rs);
    // Kept only after the grid is filled. If the query throws, the inventory still has the
    // conditions of the last search that succeeded.
    condizioni_ = c;
    // The format affects the display only: textMatrix still returns 120, not 120,00, so the loop
    // below can look for a plain "0".
    for (int col = 7; col <= 9 && col < FG->cols(); ++col) FG->setColFormat(col, QStringLiteral("#,##0.00"));
    disponi();
    // Row 0 holds the headings, so more than one row means at least one article was found.
    if (FG->rows() > 1)
        FG->select(1, 1);
    // A price of 0 is a price never given.
    for (int r = 1; r < FG->rows(); ++r)
        for (int col = 7; col <= 9 && col < FG->cols(); ++col)
            if (FG->textMatrix(r, col) == QLatin1String("0"))
                FG->setTextMatrix(r, col, QString());
}

void frmMain::cmdCerca_Click()
{
    // A failed query is caught here, since an exception must not travel out through Qt's event
    // loop.
    frame::Intercetta([&] { Cerca(); });
}

void frmMain::cmdResetFiltri_Click()
{
    txtDescrizione->clear();
    txtCodice->clear();
    // Before the lists are filled there is no entry 0 to go back to, hence -1. The grid keeps its
    // rows until the next search.
    cboMarca->setCurrentIndex(cboMarca->count() > 0 ? 0 : -1);
    cboTipoApparecchio->setCurrentIndex(cboTipoApparecchio->count() > 0 ? 0 : -1);
    txtCodBarre->clear();
    txtAnnotazioni->clear();
}

std::optional<long long> frmMain::apriRecord(long long id, const QString& titolo)
{
    // The record window gets the connection string, not this window's connection. It lives on the
    // stack and exec blocks until it closes, so its ID_Record can still be read below.
    frmEdit f(strConn_, util_, id, this);
    if (!titolo.isEmpty())
        f.setWindowTitle(titolo);
    f.exec();
    if (!f.caricato())
        return std::nullopt;
    return f.ID_Record;
}

void frmMain::cmdInserisci_Click()
{
    const std::optional<long long> id = apriRecord(0, QStringLiteral("Inserimento Record"));
    // A new record starts with ID 0 and gets a real one when saved; 0 after closing means nothing
    // was saved and no row is added.
    if (id && *id > 0)
        frame::Intercetta([&] { AggiornaRiga(*id); });
}

void frmMain::cmdModifica_Click()
{
    if (FG->row() < 1)
        return;
    const long long id = FG->textMatrix(FG->row(), 1).toLongLong();
    if (!apriRecord(id, QString()))
        return;
    // Re-read whether or not it was saved: another workstation may have changed it.
    frame::Intercetta([&] { AggiornaRiga(id); });
}

void frmMain::cmdDuplica_Click()
{
    if (FG->row() < 1)
        return;
    frame::Intercetta([&] {
        const long long id = FG->textMatrix(FG->row(), 1).toLongLong();
        const QString vecchio = FG->textMatrix(FG->row(), 2);
        if (ui::MsgBox(QStringLiteral("Duplicare l'Articolo Attualmente Selezionato?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
            return;
        // Asks until the copy is made or the user gives up. Any other outcome shows its message
        // and asks again, and each time the suggestion starts from the old code: DSP01 offers
        // DSP01_NUOVO, not the text just refused.
        for (;;) {
            const QString risposta = ui::InputBox(QStringLiteral("Inserire il Nuovo Codice Articolo"),
                QStringLiteral("Nuovo Codice"), vecchio + QStringLiteral("_NUOVO"));
            const EsitoDuplica esito = DuplicaArticolo(*cn_, util_, id, risposta);
            if (esito.stato == EsitoDuplica::Stato::Annullato)
                return;
            if (esito.stato == EsitoDuplica::Stato::Duplicato) {
                AggiornaRiga(esito.id);
                return;
            }
            ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Attenzione"));
        }
    });
}

void frmMain::cmdElimina_Click()
{
    if (FG->row() < 1)
        return;
    frame::Intercetta([&] {
        const int riga = FG->row();
        const long long id = FG->textMatrix(riga, 1).toLongLong();
        // Looked up by code, before the question, so a used article is refused without asking.
        // EliminaArticolo can still answer Usato afterwards, for instance when a movement is
        // registered while the question is open.
        if (haMovimenti(*cn_, FG->textMatrix(riga, 2))) {
            ui::MsgBox(MsgArticoloUsato, ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        if (ui::MsgBox(QStringLiteral("Eliminare il Record Selezionato?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
            return;
        // The row leaves the list only once the article has left the database.
        if (EliminaArticolo(*cn_, id) == EsitoElimina::Usato) {
            ui::MsgBox(MsgArticoloUsato, ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        FG->removeItem(riga);
    });
}

void frmMain::cmdStampa_Click()
{
    QString tipo;
    // Entry 0 is "not specified" and must not appear in the printed description.
    if (cboTipoApparecchio->currentIndex() > 0)
        tipo = cboTipoApparecchio->currentText();
    QString marca;
    if (cboMarca->currentIndex() > 0)
        marca = cboMarca->currentText();
    if (!opzioni_) {
        // A window of its own: it may stay open when the list closes.
        opzioni_ = new frmOpzioniStampa(strConn_);
        opzioni_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Filled in at each click, so a window already open is brought up to date too. The conditions
    // are those of the last search, while type and brand are read from the boxes now.
    opzioni_->strFiltriQuery = condizioni_;
    opzioni_->strFiltriDescrizione = descrizioneFiltri(tipo, marca);
    opzioni_->show();
    opzioni_->raise();
    opzioni_->activateWindow();
}

void frmMain::AggiornaRiga(long long id)
{
    // 0 is the heading row, so it can stand for "not in the list".
    int trovata = 0;
    for (int r = 1; r < FG->rows(); ++r) {
        if (FG->textMatrix(r, 1).toLongLong() == id) {
            trovata = r;
            break;
        }
    }
    const std::optional<QString> riga = rigaElenco(*cn_, id);
    if (!riga) {
        // Deleted meanwhile by another workstation.
        if (trovata > 0)
            FG->removeItem(trovata);
        return;
    }
    // Removing row 2 moves the later rows up, and adding at 2 puts the article back in its place.
    // An article not listed goes to row 1.
    const int posizione = trovata > 0 ? trovata : 1;
    if (trovata > 0)
        FG->removeItem(trovata);
    FG->addItem(*riga, posizione);
    const int ultima = FG->cols() - 1;
    // The whole grid goes white first, which takes the colour off the row highlighted before.
    FG->setCellBackColor(1, 1, FG->rows() - 1, ultima, Bianco);
    FG->setCellBackColor(posizione, 1, posizione, ultima, Giallo);
    FG->setCellFontBold(posizione, 1, posizione, ultima, true);
    FG->select(posizione, 1);
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    // The base class runs first, so disponi measures the grid after it has handled the new size.
    ui::ListDialog::resizeEvent(e);
    disponi();
}

void frmMain::disponi()
{
    if (ui::widthTwips(this) <= 200)
        return;
    const int larghezza = ui::pixelsToTwipsX(FG->viewport()->width());
    int c = 1;
    for (const auto& [intestazione, quota] : ColonneGriglia) {
        if (c >= FG->cols())
            break;
        // The shares add up to 0.96: of 10000 twips the description gets 2900 and the nine columns
        // together 9600, leaving a small margin.
        FG->setColWidth(c, int(std::lround(larghezza * quota)));
        FG->setTextMatrix(0, c, QString::fromLatin1(intestazione));
        ++c;
    }
}

} // namespace fx::registry
