/*
 * Builds the filter box of the transport-document list and keeps its grid in step with the
 * database. apri() opens cn_ and runs the first search; a search takes the filter controls through
 * filtro() and sqlElenco() to the base class's search(). Inserting and modifying run a modal
 * frmEdit, then AggiornaRiga() replaces that single row instead of searching again. Column 1 of
 * the grid carries the document's ID, on which modifying, deleting and refreshing all depend. The
 * two functions at the end register the window and open it through the window registry.
 */
#include "transport_documents/frmMain.h"

#include "components/lookup/ZoomGenerale.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"
#include "shared/programma/clsEnhTextBox.h"
#include "transport_documents/frmEdit.h"

#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace fx::bolle {

namespace {

// Background of the row that AggiornaRiga() has just read again.
constexpr std::uint32_t Giallo = 0x0000FFFF;

// Widths of the grid's columns 2..7, in parts of its width; column 1 (ID) stays hidden.
const double Larghezze[] = {0.11, 0.05, 0.09, 0.20, 0.28, 0.22};

// The letter after each "&" is the button's Alt key, so the captions must keep theirs distinct: I,
// M and L here beside the search's E.
ui::ListDialogSetup impostazione()
{
    ui::ListDialogSetup s;
    s.insertText = QStringLiteral("&Inserisci");
    s.modifyText = QStringLiteral("&Modifica");
    // Alt+E is the search's ("C&erca").
    s.deleteText = QStringLiteral("E&limina");
    s.gridFrameName = QStringLiteral("FrameElencoRecords");
    s.gridFrameTitle = QStringLiteral("Elenco documenti di trasporto");
    return s;
}

} // namespace

frmMain::frmMain(QString strConn, QString cartellaPropria, QString strElencoSchedeAvvio, QWidget* parent)
    : ui::DateRangeListDialog(parent, QStringLiteral("frmMain"), shared::titoloFinestra(shared::Programma::BolleViaggio),
        ui::DateRangeSetup(), impostazione()),
      strConn_(std::move(strConn)),
      cartellaPropria_(std::move(cartellaPropria)),
      strElencoSchedeAvvio_(std::move(strElencoSchedeAvvio))
{
    // Uses the member because the parameter strConn was moved from in the initialiser list. The
    // connection is not opened yet: that is left to apri(), where a failure can still close the
    // window.
    cn_.setConnectionString(strConn_);
    txtSigla = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtSigla")), 2, ui::Content::Code);
    txtNumDoc = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtNumDoc")), 20);
    txtCentroAssistenza = ui::sized(ui::box(FrameFiltri, QStringLiteral("txtCentroAssistenza")), 50);
    txtCentroAssistenza->setReadOnly(true);
    mostraInizio(txtCentroAssistenza);
    txtCentroAssistenza->setToolTip(QStringLiteral("Luogo dove si trova l'apparecchio"));
    // The tag holds the centre's ID and the box shows only its name. "0" stands for no centre, the
    // same value the lookup writes when nothing is found, and filtro() reads the tag, not the
    // text.
    ui::setTag(txtCentroAssistenza, QStringLiteral("0"));
    cmdSelezCentroAssistenza = ui::button(FrameFiltri, QStringLiteral("cmdSelezCentroAssistenza"), QStringLiteral("..."));
    setTabOrder(cmdSelezCentroAssistenza, cmdCerca);
    // The period and the document's number beside the service centre and the search.
    ui::Form g(FrameFiltri, 2);
    const auto etichetta = [&](const QString& testo, QWidget* di) { return ui::caption(FrameFiltri, testo, di); };
    g.rowOf(QStringLiteral("Periodo"),
        {etichetta(QStringLiteral("Dal"), txtDataDal), txtDataDal, etichetta(QStringLiteral("al"), txtDataAl), txtDataAl});
    g.rowOf(QStringLiteral("Sigla"), {txtSigla, etichetta(QStringLiteral("Num Doc"), txtNumDoc), txtNumDoc});
    g.nextColumn();
    g.row(QStringLiteral("Centro Assistenza"), txtCentroAssistenza, {cmdSelezCentroAssistenza});
    g.rowOf(QString(), {cmdCerca});
    top()->addWidget(FrameFiltri);

    dal_ = new frame::clsEnhTextBox(this);
    dal_->SetProp(txtDataDal, QStringLiteral("Data"), true, true);
    al_ = new frame::clsEnhTextBox(this);
    al_->SetProp(txtDataAl, QStringLiteral("Data"), true, true);
    const QDate oggi = QDate::currentDate();
    // The starting period runs six months either side of today. addMonths() shortens to the
    // month's last day where needed: on 31 August the period begins on the last day of February.
    txtDataDal->setText(oggi.addMonths(-6).toString(QStringLiteral("dd/MM/yyyy")));
    txtDataAl->setText(oggi.addMonths(6).toString(QStringLiteral("dd/MM/yyyy")));
    ui::emptiedByDelete(txtCentroAssistenza);
    // The widths follow the grid itself: its frame gets the window's size only once shown.
    FG->installEventFilter(this);

    connect(cmdSelezCentroAssistenza, &QPushButton::clicked, this, [this] { cmdSelezCentroAssistenza_Click(); });

    ui::resizeTwips(this, 10875, 6495);
}

frmMain::~frmMain() = default;

// The outcome is kept in caricata_, so that Form_Load() does not repeat a load that the start-up
// has already done.
bool frmMain::apri()
{
    // The connection has to be open before the search, and both run inside CaricaOChiudi so that a
    // failure of either one counts as a failed load.
    caricata_ = frame::CaricaOChiudi(*this, [&] {
        cn_.open();
        CercaDocumenti();
    });
    return caricata_;
}

FiltroElenco frmMain::filtro() const
{
    FiltroElenco f;
    f.dal = txtDataDal->text();
    f.al = txtDataAl->text();
    f.sigla = txtSigla->text();
    f.num = txtNumDoc->text();
    // The centre is filtered by the ID in the tag; the other four values are passed as typed, with
    // no check here.
    f.idCentroAss = ui::tag(txtCentroAssistenza);
    return f;
}

void frmMain::Form_Load()
{
    // The start-up loaded the list already; a window made by a test loads here.
    if (!caricata_)
        apri();
    ui::centreOnScreen(this);
}

// Has no error handling of its own: apri() calls it inside CaricaOChiudi and cmdCerca_Click()
// inside Intercetta. A new caller needs a similar wrapper.
void frmMain::CercaDocumenti()
{
    search(sqlElenco(filtro()));
}

void frmMain::cmdCerca_Click()
{
    frame::Intercetta([&] { CercaDocumenti(); });
}

void frmMain::AggiornaRiga(long long id)
{
    // 0 means the document is not in the list. It cannot be mistaken for a match, because the
    // search starts at row 1, below the heading row.
    int trovata = 0;
    for (int r = 1; r < FG->rows() && trovata == 0; ++r)
        if (FG->textMatrix(r, 1).toLongLong() == id)
            trovata = r;
    // The editor saved over a connection of its own, so this one refreshes its cache before
    // reading the row.
    cn_->refreshCache();
    QApplication::processEvents();
    const auto rs = cn_->openRecordset(sqlRiga(id));
    // Deleted meanwhile from another workstation: its row goes.
    if (rs->eof()) {
        if (trovata > 0)
            FG->removeItem(trovata);
        return;
    }
    QString testo;
    // Each value is preceded by a tab, which leaves column 0 empty and puts the first field, the
    // ID, in column 1. Values 7 and A give "\t7\tA".
    for (int i = 0; i < rs->fieldCount(); ++i) testo += u'\t' + italian::text(rs->value(i));
    // A listed document keeps its place: row 4 is removed and the new text goes in at 4. One not
    // listed, such as a new document, goes in at row 1.
    const int riga = trovata > 0 ? trovata : 1;
    if (trovata > 0)
        FG->removeItem(trovata);
    // The colouring below reaches column 7, so columns 0 to 7 must exist first.
    if (FG->cols() < 8)
        FG->setCols(8);
    FG->addItem(testo, riga);
    FG->setCellBackColor(riga, 1, riga, 7, Giallo);
    FG->setCellFontBold(riga, 1, riga, 7, true);
    // Makes the refreshed row current, so that idCorrente() and the buttons act on it.
    FG->select(riga, 1);
}

// Returns 0 when no data row is current, row 0 being the heading.
long long frmMain::idCorrente() const
{
    return FG->row() < 1 ? 0 : FG->textMatrix(FG->row(), 1).toLongLong();
}

void frmMain::cmdInserisci_Click()
{
    frame::Intercetta([&] {
        // The list of cards serves the first new document only, saved or not.
        frmEdit editor(strConn_, cartellaPropria_, 0, std::exchange(strElencoSchedeAvvio_, QString()), this);
        editor.exec();
        // ID_Record stays 0 if the new document was closed without a save, and then the list is
        // left as it was.
        if (editor.caricato() && editor.ID_Record > 0)
            AggiornaRiga(editor.ID_Record);
    });
}

void frmMain::cmdModifica_Click()
{
    frame::Intercetta([&] {
        if (FG->row() < 1)
            return;
        // Taken before the dialog opens, so the row refreshed afterwards does not depend on what
        // is current in the grid by then.
        const long long id = idCorrente();
        {
            // The inner block destroys the editor, along with its connection, before
            // AggiornaRiga() reads the document again.
            frmEdit editor(strConn_, cartellaPropria_, id, QString(), this);
            editor.exec();
            if (!editor.caricato())
                return;
        }
        AggiornaRiga(id);
    });
}

void frmMain::cmdElimina_Click()
{
    frame::Intercetta([&] {
        if (FG->row() < 1)
            return;
        const long long id = idCorrente();
        if (ui::MsgBox(QStringLiteral("Eliminare il documento selezionato?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
            return;
        // The database comes first: if the deletion throws, the row stays in the grid.
        eliminaDocumento(*cn_, id);
        FG->removeItem(FG->row());
    });
}

void frmMain::cmdSelezCentroAssistenza_Click()
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& def = definizioneRicerca(Scelta::CentroElenco);
        const QString codice = lookup::scegliCodice(strConn_, def.elenco, def.titolo);
        std::optional<RigaScelta> riga;
        if (!codice.isEmpty())
            riga = leggiScelta(*cn_, Scelta::CentroElenco, codice);
        // Tag and text change together. An empty code, or one that leggiScelta does not find, also
        // clears a centre chosen earlier.
        ui::setTag(txtCentroAssistenza, riga ? riga->id : QStringLiteral("0"));
        txtCentroAssistenza->setText(riga ? riga->nome : QString());
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    // Only watches the grid's resize; the event still goes on to the base class.
    if (watched == FG && e->type() == QEvent::Resize)
        layoutColumns();
    return DateRangeListDialog::eventFilter(watched, e);
}

void frmMain::layoutColumns()
{
    // Nothing to share out while the window is at most 200 twips wide or the grid lacks its ID
    // column.
    if (ui::widthTwips(this) <= 200 || FG->cols() < 2)
        return;
    const int larghezza = FG->gridWidthTwips();
    FG->setColWidth(1, 50);
    int c = 2;
    for (double quota : Larghezze) {
        if (c >= FG->cols())
            break;
        // The shares add up to 0.95: a grid of 10000 twips gives 1100, 500, 900, 2000, 2800 and
        // 2200, with 500 left over. The check above stops early if the grid has fewer columns than
        // shares.
        FG->setColWidth(c++, int(std::lround(larghezza * quota)));
    }
}

void registraBolle()
{
    frame::RegistroFinestre::registra({QStringLiteral("BolleViaggio"), QStringLiteral("frmMain"), QString(),
        frame::GenereFinestra::Elenco, false, [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            // Field 2 of the start-up line becomes the card list that the first new document
            // consumes.
            auto f = std::make_unique<frmMain>(a.riga.strConn, a.riga.cartellaPropria, a.riga.campo(2));
            // A database that does not open leaves no window: the program ends.
            if (!f->apri())
                return nullptr;
            return f;
        }});
}

bool avviaBolle(const frame::RigaAvvio& riga)
{
    // Registration must come first, since the opening below looks the window up by the same two
    // names.
    registraBolle();
    return frame::RegistroFinestre::apri(
        QStringLiteral("BolleViaggio"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::bolle
