/*
 * Runs the list of warehouse documents, from filters and search to insertion, change, deletion and
 * print. A search turns the filter boxes into conditions, fills the grid and keeps the conditions
 * in condizioni_, which the re-reading of a single row and the print use again. Grid row 0 holds
 * the headings and hidden column 1 the document's ID, from which the row actions take their key.
 * The list closes its connection before it reads back what the editor wrote, and apri() must have
 * run before the list can be used.
 */
#include "parts_documents/frmPezziCarichi.h"

#include "components/lookup/ZoomGenerale.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "parts_documents/frmOpzioniStampa.h"
#include "parts_documents/frmPezziCarichiEdit.h"
#include "parts_registry/Articoli.h"
#include "platform/db/Connection.h"
#include "platform/types/Dictionary.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace fx::documenti {

namespace {

// The bytes stand in the order blue, green, red: 0x80 is the blue 128, the two FF are green and
// red.
constexpr std::uint32_t GialloPallido = 0x0080FFFF; // RGB(255, 255, 128)
// Shares of the grid's visible width for columns 2 to 8. They add up to 0.87, which leaves some of
// the width free.
constexpr double Quote[] = {0.08, 0.11, 0.09, 0.21, 0.09, 0.21, 0.08};
// Titles for columns 1 to 8, so column c takes entry c - 1. The first belongs to the hidden ID
// column but keeps the numbering aligned.
const QString Intestazioni[]
    = {QStringLiteral("ID"), QStringLiteral("Data"), QStringLiteral("Numero"), QStringLiteral("Tipo Mov"),
        QStringLiteral("Fornitore"), QStringLiteral("Scheda"), QStringLiteral("Annotazione"), QStringLiteral("Totale")};

ui::ListDialogSetup impostazioni()
{
    ui::ListDialogSetup s;
    s.deleteText = QStringLiteral("Elimina");
    s.closeText = QStringLiteral("Chiudi");
    s.gridFrameName = QStringLiteral("FrameRecords");
    s.gridFrameTitle = QStringLiteral("Documenti");
    return s;
}

} // namespace

// Builds and arranges the controls without reading any data: the connection gets its string here
// and is opened in apri(). The date boxes, the search button and the grid come from the base
// class.
frmPezziCarichi::frmPezziCarichi(QString strConn, QString cartellaPropria, UtilFunctions& util, QWidget* parent)
    : ui::DateRangeListDialog(parent, QStringLiteral("frmPezziCarichi"), shared::titoloFinestra(shared::Programma::PezziCarichi),
        {QStringLiteral("Filtri Dati"), QStringLiteral("Cerca")}, impostazioni()),
      strConn_(std::move(strConn)),
      cartella_(std::move(cartellaPropria)),
      util_(util)
{
    cn_.setConnectionString(strConn_);
    // The delete is cmdCancella here.
    cmdElimina->setObjectName(QStringLiteral("cmdCancella"));

    auto* intestazione = new QLabel(
        QStringLiteral("Qui troverai gli scarichi dal magazzino effettuati con le riparazioni e potrai inserire i carichi dei "
                       "ricambi acquistati e/o scarichi non collegati direttamente ad una riparazione."),
        this);
    intestazione->setObjectName(QStringLiteral("lblIntestazione"));
    intestazione->setWordWrap(true);
    top()->addWidget(intestazione);

    txtNumDoc = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtNumDoc"), 50), 30);
    txtAnnotazioni = ui::box(FrameFiltri, QStringLiteral("txtAnnotazioni"), 50);
    cboTipoMov = ui::atMost(ui::list(FrameFiltri, QStringLiteral("cboTipoMov")), 18);
    txtID_Fornitore = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtID_Fornitore")), 8, ui::Content::Number);
    // The box is filled by the program alone, from the supplier picker or the reset, so it holds a
    // number. "0" means no supplier is chosen, and titoloFiltri() relies on that text.
    txtID_Fornitore->setReadOnly(true);
    txtID_Fornitore->setText(QStringLiteral("0"));
    txtDesFornitore = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtDesFornitore")), 40);
    txtDesFornitore->setReadOnly(true);
    txtDesFornitore->setText(QStringLiteral("Tutti"));
    cmdCercaFornitore = ui::button(FrameFiltri, QStringLiteral("cmdCercaFornitore"), QStringLiteral("..."));
    txtCodArt = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtCodArt"), 50), 30);
    txtDescrizioneArticolo = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtDescrizioneArticolo")), 40);
    txtDescrizioneArticolo->setReadOnly(true);
    cmdCercaCodArticolo = ui::button(FrameFiltri, QStringLiteral("cmdCercaCodArticolo"), QStringLiteral("..."));
    // The search button existed before the boxes created here, and Qt's default tab order follows
    // creation; without this the focus would reach it before the filters.
    setTabOrder(cmdCercaCodArticolo, cmdCerca);
    cmdReset = ui::button(FrameFiltri, QStringLiteral("cmdReset"), QStringLiteral("Reset"));

    // The document's period, number and type beside the texts, the supplier and the article.
    ui::Form g(FrameFiltri, 2);
    const auto etichetta = [&](const QString& testo, QWidget* di) { return ui::caption(FrameFiltri, testo, di); };
    g.rowOf(QStringLiteral("Periodo di Registrazione"),
        {etichetta(QStringLiteral("Dal"), txtDataDal), txtDataDal, etichetta(QStringLiteral("al"), txtDataAl), txtDataAl});
    g.row(QStringLiteral("Numero Doc"), txtNumDoc);
    g.row(QStringLiteral("Tipo Movim."), cboTipoMov);
    g.rowOf(QString(), {cmdCerca, cmdReset});
    g.nextColumn();
    g.row(QStringLiteral("Annotazioni"), txtAnnotazioni);
    g.rowOf(QStringLiteral("Fornitore"), {cmdCercaFornitore, txtID_Fornitore, txtDesFornitore});
    g.rowOf(QStringLiteral("Solo con Codice Art."), {txtCodArt, cmdCercaCodArticolo, txtDescrizioneArticolo});
    top()->addWidget(FrameFiltri);

    lblTotRecords = new QLabel(QStringLiteral("Records: 0"), this);
    lblTotRecords->setObjectName(QStringLiteral("lblTotRecords"));
    // Without a grid frame the label has no layout to join and remains a plain child of the
    // window.
    if (gridFrame())
        static_cast<QVBoxLayout*>(gridFrame()->layout())->addWidget(lblTotRecords);
    cmdStampaMovim = ui::button(FrameBottoni, QStringLiteral("cmdStampaMovim"), QStringLiteral("Stampa Movim."));
    static_cast<QHBoxLayout*>(FrameBottoni->layout())->insertWidget(3, cmdStampaMovim);

    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdStampaMovim, &QPushButton::clicked, this, [this] { cmdStampaMovim_Click(); });
    connect(cmdCercaFornitore, &QPushButton::clicked, this, [this] { cmdCercaFornitore_Click(); });
    connect(cmdCercaCodArticolo, &QPushButton::clicked, this, [this] { cmdCercaCodArticolo_Click(); });
    // Qt emits editingFinished on Enter as well as on leaving the box, so the description is
    // looked up in both cases.
    connect(txtCodArt, &QLineEdit::editingFinished, this, [this] { txtCodArt_LostFocus(); });
    ui::resizeTwips(this, 13000, 8500);
}

frmPezziCarichi::~frmPezziCarichi() = default;

void frmPezziCarichi::Form_Load()
{
    // The start-up loaded the list already; a window made by a test loads here.
    if (!caricata_)
        apri();
    ui::centreOnScreen(this);
}

// Prepares the window and does the first search. The outcome is kept in caricata_, which
// Form_Load() checks so as not to load a second time.
bool frmPezziCarichi::apri()
{
    caricata_ = frame::CaricaOChiudi(*this, [&] {
        // The wrappers and the list entries are set up at the first call alone; a repeated call
        // would add the three types again.
        if (!txtDataDalW_) {
            txtDataDalW_ = new frame::clsEnhTextBox(this);
            txtDataDalW_->SetProp(txtDataDal, QStringLiteral("Data"), true, true);
            txtDataAlW_ = new frame::clsEnhTextBox(this);
            txtDataAlW_->SetProp(txtDataAl, QStringLiteral("Data"), true, true);
            cboTipoMov->addItems({QStringLiteral("T - Tutto"), QStringLiteral("E - Entrate"), QStringLiteral("U - Uscite")});
            cboTipoMov->setCurrentIndex(0);
        }
        cn_.open();
        // The reset ends with a search, so setting the default filters also fills the list. That
        // is why the connection is opened first.
        ResetFiltri();
    });
    return caricata_;
}

FiltriDocumenti frmPezziCarichi::filtri() const
{
    FiltriDocumenti f;
    f.dataDal = txtDataDal->text();
    f.dataAl = txtDataAl->text();
    f.numDoc = txtNumDoc->text();
    f.annotazioni = txtAnnotazioni->text();
    const QString tipo = cboTipoMov->currentText();
    // The type is the entry's initial: "U - Uscite" gives U. The entries added in apri() must
    // therefore begin with the letters the conditions expect. An empty box counts as T.
    f.tipo = tipo.isEmpty() ? QLatin1Char('T') : tipo.at(0);
    f.idFornitore = keyOfTag(txtID_Fornitore->text());
    f.codArt = txtCodArt->text();
    return f;
}

void frmPezziCarichi::cmdReset_Click()
{
    frame::Intercetta([&] { ResetFiltri(); });
}

void frmPezziCarichi::ResetFiltri()
{
    txtNumDoc->clear();
    txtAnnotazioni->clear();
    txtCodArt->clear();
    txtDescrizioneArticolo->clear();
    txtID_Fornitore->setText(QStringLiteral("0"));
    txtDesFornitore->clear();
    cboTipoMov->setCurrentIndex(0);
    const QDate oggi = QDate::currentDate();
    // The default period runs from three months ago to the end of this year: on 15/05/2026 it is
    // 15/02/2026 to 31/12/2026. Where the earlier month is too short, Qt takes its last day, so
    // 31/05/2026 gives 28/02/2026.
    txtDataDal->setText(italian::formatDate(oggi.addMonths(-3)));
    txtDataAl->setText(QStringLiteral("31/12/") + QString::number(oggi.year()));
    CercaDocumenti();
}

void frmPezziCarichi::CercaDocumenti()
{
    // Each search on a connection of its own.
    cn_.reopen();
    const db::Statement c = condizioniDocumenti(filtri());
    search({sqlElencoDocumenti(c), c.params});
    // Kept after the search has succeeded: if it throws, the conditions of the search before it
    // stay in place.
    condizioni_ = c;
    contaRecords();
}

void frmPezziCarichi::contaRecords()
{
    // The heading row is counted by rows() and taken off here.
    lblTotRecords->setText(QStringLiteral("Records: ") + QString::number(FG->rows() - 1));
}

void frmPezziCarichi::cmdCerca_Click()
{
    frame::Intercetta([&] { CercaDocumenti(); });
}

void frmPezziCarichi::ImpostaGrigliaDocumenti()
{
    // The code below reaches column 8, so a grid with fewer than nine columns is left untouched.
    if (FG->cols() < 9)
        return;
    FG->setColHidden(1, true);
    const int larghezza = ui::pixelsToTwipsX(FG->viewport()->width());
    // Column 5 takes Quote[3], 0.21: with 10000 twips of visible width it becomes 2100 wide.
    for (int c = 2; c <= 8; ++c) FG->setColWidth(c, int(std::lround(larghezza * Quote[c - 2])));
    for (int c = 1; c <= 8; ++c) FG->setTextMatrix(0, c, Intestazioni[c - 1]);
    FG->setColAlignment(4, Qt::AlignLeft | Qt::AlignVCenter);
    FG->setColAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    FG->setRowHeightMin(330);
    // aggiornaRiga() calls this after replacing one row, yet the loop goes over the whole grid.
    // Both conversions therefore meet cells already converted and have to leave them as they are.
    for (int r = 1; r < FG->rows(); ++r) {
        FG->setTextMatrix(r, 4, letteraTipo(FG->textMatrix(r, 4)));
        const QString totale = FG->textMatrix(r, 8);
        // A total that does not parse as a number, or is empty, keeps its text.
        if (const auto n = italian::parseNumber(totale); n && !totale.isEmpty())
            FG->setTextMatrix(r, 8, italian::format(*n, QStringLiteral("#,##0.00")));
    }
}

std::optional<long long> frmPezziCarichi::apriEditor(long long id)
{
    frmPezziCarichiEdit e(strConn_, cartella_, util_, id, this);
    e.exec();
    // No value means the editor could not load, which is different from an editor closed with
    // nothing new saved. cmdModifica_Click() tests for the value alone, whatever the ID in it.
    if (!e.caricato())
        return std::nullopt;
    return e.NuovoRecordSalvato;
}

// Brings one row up to date without repeating the search; a riga of 0 means a document not yet
// listed. The result is the row's position, or 0 when the document does not meet the last search's
// conditions, in which case it leaves the list.
int frmPezziCarichi::aggiornaRiga(long long id, int riga)
{
    // Read before the grid is touched: if the query throws, the old row is still there.
    const std::optional<QString> testo = rigaDocumento(*cn_, condizioni_, id);
    if (riga > 0)
        FG->removeItem(riga);
    if (!testo) {
        contaRecords();
        return 0;
    }
    // The old row is gone by now, so its index puts the new text in the same place. A new document
    // goes to the end: with the heading and 4 documents rows() is 5, and 5 is its position.
    const int posizione = riga > 0 ? riga : FG->rows();
    FG->addItem(*testo, posizione);
    ImpostaGrigliaDocumenti();
    contaRecords();
    return posizione;
}

void frmPezziCarichi::cmdInserisci_Click()
{
    // An editor that failed to load and one closed without saving both come out as 0, and the list
    // stays as it is.
    const long long id = apriEditor(0).value_or(0);
    if (id == 0)
        return;
    // The editor wrote on its own connection: the row is read back on a new one.
    cn_.close();
    frame::Intercetta([&] { aggiornaRiga(id, 0); });
}

void frmPezziCarichi::cmdModifica_Click()
{
    const int riga = FG->row();
    // Row 0 is the heading and cannot be edited; the upper bound covers a current row beyond the
    // grid's end.
    if (riga < 1 || riga >= FG->rows())
        return;
    FG->select(riga, 1);
    const long long id = keyOfTag(FG->textMatrix(riga, 1));
    // The editor writes on its own connection; the list's comes back for the re-read.
    cn_.close();
    if (!apriEditor(id))
        return;
    frame::Intercetta([&] {
        const int r = aggiornaRiga(id, riga);
        if (r == 0)
            return;
        // The row was removed and added again, so its colour and the selection have to be set
        // after the update, at the position it returned.
        FG->setCellBackColor(r, 1, r, FG->cols() - 1, GialloPallido);
        FG->setFocus();
        FG->select(r, 1);
    });
}

void frmPezziCarichi::cmdElimina_Click()
{
    const int riga = FG->row();
    if (riga < 1 || riga >= FG->rows())
        return;
    if (ui::MsgBox(QStringLiteral("Cancellare il Record Selezionato?"), ui::YesNo, QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes)
        return;
    // Column 6 is the job card. When it is filled, the document belongs to a repair and a second
    // confirmation is asked.
    if (!FG->textMatrix(riga, 6).isEmpty()
        && ui::MsgBox(QStringLiteral("La movimentazione riguarda una scheda di riparazione. Proseguire?"),
               ui::YesNo + ui::Critical, QStringLiteral("Attenzione"))
            != ui::MsgBoxResult::Yes)
        return;
    frame::Intercetta([&] {
        // The database comes first: if the deletion throws, the row stays in the list with its
        // document.
        EliminaDocumento(*cn_, keyOfTag(FG->textMatrix(riga, 1)));
        FG->removeItem(riga);
        contaRecords();
    });
}

QString frmPezziCarichi::titoloFiltri() const
{
    QString t = QStringLiteral("Dal ") + txtDataDal->text() + QStringLiteral(" al ") + txtDataAl->text();
    // With "0" no supplier is chosen and the title leaves that part out.
    if (txtID_Fornitore->text() != QLatin1String("0"))
        t += QStringLiteral(" - Fornitore: ") + txtDesFornitore->text();
    // The numbers follow the order of the entries added in apri(), 1 for the loads and 2 for the
    // unloads; reordering them there would change the title here.
    const int tipo = cboTipoMov->currentIndex();
    t += tipo == 1  ? QStringLiteral(" - Movimenti: Entrate")
        : tipo == 2 ? QStringLiteral(" - Movimenti: Uscite")
                    : QStringLiteral(" - Movimenti: Tutti");
    if (!txtCodArt->text().isEmpty())
        t += QStringLiteral(" - Articolo: ") + txtCodArt->text();
    return t;
}

void frmPezziCarichi::cmdStampaMovim_Click()
{
    // The conditions are handed over, not the listed rows, so a matching document saved since the
    // search is printed too.
    frmOpzioniStampa o(strConn_, {condizioni_, titoloFiltri(), txtCodArt->text()}, this);
    o.exec();
}

void frmPezziCarichi::cmdCercaFornitore_Click()
{
    frame::Intercetta([&] {
        const QString codice = lookup::scegliCodice(strConn_,
            QStringLiteral("Select ID as Codice, RagioneSociale as [Ragione Sociale] From TFornitori Order by RagioneSociale"),
            QStringLiteral("TFornitori"));
        // The ID of a supplier: a key of a Long column.
        const std::optional<long long> id = tryWholeNumber(codice, WholeNumberRule::within<qint32>());
        if (!id)
            return;
        txtID_Fornitore->setText(QString::number(*id));
        // A supplier that is not found leaves the name blank while the ID is still set.
        txtDesFornitore->setText(registry::ragioneSocialeFornitore(*cn_, *id).value_or(QString()));
    });
}

void frmPezziCarichi::cmdCercaCodArticolo_Click()
{
    frame::Intercetta([&] {
        const QString codice = lookup::scegliCodice(strConn_,
            QStringLiteral("Select Codice, Descrizione From TPezziSchedario Order by Descrizione"), QStringLiteral("Ricambi"));
        if (codice.isEmpty())
            return;
        txtCodArt->setText(codice);
        // setText() does not emit editingFinished, so the description has to be looked up by an
        // explicit call.
        txtCodArt_LostFocus();
    });
}

void frmPezziCarichi::txtCodArt_LostFocus()
{
    // Cleared before the checks, so that an empty or invalid code does not keep the description of
    // the article before it.
    txtDescrizioneArticolo->clear();
    const QString codice = txtCodArt->text();
    if (codice.isEmpty() || !util_.CodiceArticoloValido(codice))
        return;
    frame::Intercetta([&] {
        // The code travels as a parameter, so a quote typed in the box cannot break the statement.
        const Value d = cn_->scalar(QStringLiteral("Select Descrizione From TPezziSchedario Where Codice = ?"), {Value(codice)});
        txtDescrizioneArticolo->setText(d.toString());
    });
}

} // namespace fx::documenti
