/*
 * Builds and runs a modal editor for one parts movement document: its header, its supplier, a grid
 * of article lines and the totals. The first show opens the connection and fills the controls,
 * either with a proposed number for a new document (IDRecord 0) or with the stored one. The grid
 * is only a view: edits go into righe_, and mostraRighe copies its texts and totals back to the
 * screen. Saving gathers the controls and righe_ into a Documento for the free function
 * SalvaDocumento, and a success turns the dialog into the editor of the row just written.
 */
#include "parts_documents/frmPezziCarichiEdit.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/jobcard/modGestioneRicambi.h"
#include "parts_documents/rptDocumento.h"
#include "parts_registry/Articoli.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/schema/Schema.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValoriLetti.h"
#include "shared/programma/AvvioProgrammi.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace fx::documenti {

namespace {

const QColor ColoreCarico(128, 255, 128);
const QColor ColoreScarico(255, 192, 192);
const QColor ColoreTotali(224, 224, 224);
const QString TitoloSalvataggio = QStringLiteral("Salvataggio Record");
// The ID a lookup hands back: a key of a Long column.
constexpr WholeNumberRule ChiaveScelta = WholeNumberRule::within<qint32>();

// Base and Button are both set because the same helper paints line edits, which draw their
// background with Base, and the type list, which may use Button depending on the style.
void colora(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Read-only rather than disabled: the code fills these boxes, and the user can still select and
// copy their text.
QLineEdit* bloccata(QWidget* parent, const QString& nome)
{
    QLineEdit* b = ui::box(parent, nome);
    b->setReadOnly(true);
    return b;
}

} // namespace

// Only widgets and connections are made here; the database is opened by the load. cn_ is built
// from the member strConn_, not from the parameter, which has been moved from by then, so strConn_
// must stay declared before cn_.
frmPezziCarichiEdit::frmPezziCarichiEdit(
    QString strConn, QString cartellaPropria, UtilFunctions& util, long long idRecord, QWidget* parent)
    : QDialog(parent),
      IDRecord(idRecord),
      strConn_(std::move(strConn)),
      cartella_(std::move(cartellaPropria)),
      util_(util),
      cn_(strConn_),
      righe_(std::make_unique<RigheDocumento>(util))
{
    setObjectName(QStringLiteral("frmPezziCarichiEdit"));
    setWindowTitle(QStringLiteral("Edit Record"));
    setModal(true);
    // The header and the supplier side by side, the lines below with their commands and totals.
    ui::Form l(this);
    ui::Form alto = l.block(2);
    ui::Form testata = alto.block();
    const auto campo = [](QWidget* w) { ui::captionOf(w)->setObjectName(QStringLiteral("lblCampo")); };
    cboTipoMov = testata.row(QStringLiteral("Tipo Movim."), ui::atMost(ui::list(this, QStringLiteral("cboTipoMov")), 18));
    campo(cboTipoMov);
    txtDataMovim = testata.row(
        QStringLiteral("Data"), ui::sized(ui::box(this, QStringLiteral("txtDataMovim"), 10), 10, ui::Content::Date));
    campo(txtDataMovim);
    txtNumDoc = testata.row(QStringLiteral("Numero Doc."), ui::sized(ui::box(this, QStringLiteral("txtNumDoc"), 30), 30));
    campo(txtNumDoc);
    // Made here, placed under the header: the tab key reaches it right after the number.
    // As long as its column: the job card writes up to 240 characters of its repair here.
    txtAnnotazione = ui::box(this, QStringLiteral("txtAnnotazione"),
        schema::colonna(QStringLiteral("TPezziCarichi"), QStringLiteral("Annotazione")).def.size);
    alto.nextColumn();
    ui::Form destra = alto.block();
    ui::Form fornitore = destra.group(QStringLiteral("FrameFornitore"), QString());
    FrameFornitore = static_cast<QGroupBox*>(fornitore.owner());
    cmdCercaFornitore = ui::button(FrameFornitore, QStringLiteral("cmdCercaFornitore"), QStringLiteral("..."));
    txtID_Fornitore = ui::sized(bloccata(FrameFornitore, QStringLiteral("txtID_Fornitore")), 8, ui::Content::Number);
    // 0 stands for no supplier; the save tests for it before warning about an unloading that names
    // one.
    txtID_Fornitore->setText(QStringLiteral("0"));
    colora(txtID_Fornitore, QColor(192, 255, 192));
    txtDesFornitore = ui::sized(bloccata(FrameFornitore, QStringLiteral("txtDesFornitore")), 40);
    txtDesFornitore->setText(QStringLiteral("Tutti"));
    fornitore.rowOf(QStringLiteral("Fornitore"), {cmdCercaFornitore, txtID_Fornitore, txtDesFornitore});
    campo(cmdCercaFornitore);

    ui::Form prezzi = destra.group(QStringLiteral("FramePrezziArticoli"), QString());
    auto* l4 = new QLabel(QStringLiteral("Inserisci l'Articolo con il suo Prezzo di ..."), prezzi.owner());
    l4->setObjectName(QStringLiteral("Label4"));
    l4->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    optTipoPrezzo0 = new QRadioButton(QStringLiteral("Acquisto"), prezzi.owner());
    optTipoPrezzo0->setObjectName(QStringLiteral("optTipoPrezzo0"));
    // The state of this button is the price choice handed to righe_ when an article is added or a
    // cell is edited; without a default neither button would be on.
    optTipoPrezzo0->setChecked(true);
    optTipoPrezzo1 = new QRadioButton(QStringLiteral("Vendita"), prezzi.owner());
    optTipoPrezzo1->setObjectName(QStringLiteral("optTipoPrezzo1"));
    prezzi.rowOf(QString(), {l4, optTipoPrezzo0, optTipoPrezzo1});

    l.row(QStringLiteral("Annotazioni"), txtAnnotazione);
    campo(txtAnnotazione);

    auto* l3 = l.note(QStringLiteral("Articoli Movimentati"));
    l3->setObjectName(QStringLiteral("Label3"));
    FG = l.fill(new ui::Grid(this));
    FG->setObjectName(QStringLiteral("FG"));
    FG->setEditable(true);
    ui::Form sotto = l.block(2);
    cmdCercaArticoli = ui::button(this, QStringLiteral("cmdCercaArticoli"), QStringLiteral("Cerca Articoli"));
    cmdEliminaRiga = ui::button(this, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina Riga"));
    cmdApriSchedaRicambio = ui::button(this, QStringLiteral("cmdApriSchedaRicambio"), QStringLiteral("Scheda Articolo"));
    cmdArchivioArticoli = ui::button(this, QStringLiteral("cmdArchivioArticoli"), QStringLiteral("Archivio Articoli"));
    sotto.rowOf(QString(), {cmdCercaArticoli, cmdEliminaRiga, cmdApriSchedaRicambio, cmdArchivioArticoli});
    // Makes one total with its label and returns both, since the label's name and text differ from
    // box to box. The 0 stays until mostraRighe writes the first real totals.
    const auto totale = [&](const QString& nome, const QString& etichetta, const QString& testo) {
        auto* e = new QLabel(testo, this);
        e->setObjectName(etichetta);
        e->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        QLineEdit* b = ui::sized(bloccata(this, nome), 12, ui::Content::Amount);
        b->setText(QStringLiteral("0"));
        colora(b, ColoreTotali);
        e->setBuddy(b);
        return std::pair{e, b};
    };
    // A structured binding can only declare new names, so the boxes are received in locals and
    // then copied to the members.
    const auto [lblTotImp, imponibile]
        = totale(QStringLiteral("txtTotImp"), QStringLiteral("lblTotImp"), QStringLiteral("Imponibile"));
    const auto [lblIva, iva] = totale(QStringLiteral("txtTotIva"), QStringLiteral("Label1"), QStringLiteral("Iva"));
    const auto [lblTotale, totaleDoc] = totale(QStringLiteral("txtTotDoc"), QStringLiteral("Label2"), QStringLiteral("Totale"));
    txtTotImp = imponibile;
    txtTotIva = iva;
    txtTotDoc = totaleDoc;
    sotto.nextColumn();
    // The totals at the right, under the amounts of the lines.
    auto* spazio = new QWidget(this);
    spazio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sotto.rowOf(QString(), {spazio, lblTotImp, txtTotImp, lblIva, txtTotIva, lblTotale, txtTotDoc});

    lblSchedaRiferimento = new QLabel(QStringLiteral("Riferimento Scheda di Riparazione"), this);
    lblSchedaRiferimento->setObjectName(QStringLiteral("lblSchedaRiferimento"));
    lblSchedaRiferimento->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    txtSchedaRiferimento = ui::sized(bloccata(this, QStringLiteral("txtSchedaRiferimento")), 20);
    lblSchedaRiferimento->setBuddy(txtSchedaRiferimento);
    LabelSbloccaRiparazione = new QLabel(QStringLiteral("La movimentazione riguarda una riparazione."), this);
    LabelSbloccaRiparazione->setObjectName(QStringLiteral("LabelSbloccaRiparazione"));
    LabelSbloccaRiparazione->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    cmdSbloccaPerModifiche = ui::button(this, QStringLiteral("cmdSbloccaPerModifiche"), QStringLiteral("Sblocca Per Modifiche"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblSchedaRiferimento, txtSchedaRiferimento, LabelSbloccaRiparazione, cmdSbloccaPerModifiche})
        w->setVisible(false);
    l.rowOf(QString(), {lblSchedaRiferimento, txtSchedaRiferimento, LabelSbloccaRiparazione, cmdSbloccaPerModifiche});
    // The tag carries the numeric ID of the job card while the box shows its readable reference; 0
    // means no card.
    ui::setTag(txtSchedaRiferimento, QStringLiteral("0"));

    auto* bottoni = l.wide(new QFrame(this));
    bottoni->setObjectName(QStringLiteral("FrameBottoni"));
    ui::Form lb(bottoni);
    lb.layout()->setContentsMargins(0, 0, 0, 0);
    cmdStampa = ui::button(bottoni, QStringLiteral("cmdStampa"), QStringLiteral("Stampa"));
    cmdSalva = ui::button(bottoni, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(bottoni, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    lb.buttons({cmdStampa, cmdSalva, cmdChiudi});

    // currentIndexChanged also fires when code moves the index, so the handler itself has to tell
    // a user's choice from the load.
    connect(cboTipoMov, &QComboBox::currentIndexChanged, this, [this] { cboTipoMov_Click(); });
    connect(cmdCercaFornitore, &QPushButton::clicked, this, [this] { cmdCercaFornitore_Click(); });
    connect(cmdSbloccaPerModifiche, &QPushButton::clicked, this, [this] { cmdSbloccaPerModifiche_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
    connect(cmdSalva, &QPushButton::clicked, this, [this] { cmdSalva_Click(); });
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    connect(cmdCercaArticoli, &QPushButton::clicked, this, [this] { cmdCercaArticoli_Click(); });
    connect(cmdEliminaRiga, &QPushButton::clicked, this, [this] { cmdEliminaRiga_Click(); });
    connect(cmdApriSchedaRicambio, &QPushButton::clicked, this, [this] { cmdApriSchedaRicambio_Click(); });
    connect(cmdArchivioArticoli, &QPushButton::clicked, this, [this] { cmdArchivioArticoli_Click(); });
    connect(FG, &ui::Grid::beforeEdit, this, &frmPezziCarichiEdit::FG_BeforeEdit);
    connect(FG, &ui::Grid::afterEdit, this, &frmPezziCarichiEdit::FG_AfterEdit);
    // Every edit of the header counts as a change.
    for (QLineEdit* b : {txtDataMovim, txtNumDoc, txtAnnotazione, txtID_Fornitore})
        connect(b, &QLineEdit::textEdited, this, [this] { modificato_ = true; });
    // The box is read-only, so a supplier arrives through setText, which emits textChanged but not
    // textEdited. caricamento_ keeps the value set by the load from counting as a change.
    connect(txtID_Fornitore, &QLineEdit::textChanged, this, [this] {
        if (!caricamento_)
            modificato_ = true;
    });
    // Puts the box back to no supplier. The name is emptied with it, so that it never stays beside
    // an ID of 0, and the change of text marks the document as modified through the connection
    // above.
    ui::emptiedByDelete(txtID_Fornitore, [this] {
        txtID_Fornitore->setText(QStringLiteral("0"));
        txtDesFornitore->clear();
    });
    // The filter does nothing until a stored type exists, so it can be installed for new documents
    // too.
    cboTipoMov->installEventFilter(this);
    ui::resizeTwips(this, 11500, 8000);
}

frmPezziCarichiEdit::~frmPezziCarichiEdit() = default;

// The load waits for the first show; hiding the dialog and showing it again does not read the
// document a second time.
void frmPezziCarichiEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_)
        Form_Load();
}

// Runs once. caricato_ is raised before the work starts, so a show event arriving during the load,
// for instance while a message box is open, cannot start it again. letto_ keeps the outcome: as
// long as it is false, no number is proposed on a change of type and SalvaDocumento refuses to
// write.
void frmPezziCarichiEdit::Form_Load()
{
    if (caricato_)
        return;
    caricato_ = true;
    caricamento_ = true;
    letto_ = frame::CaricaOChiudi(*this, [&] {
        ImpostaFinestra();
        CaricaDocumento();
    });
    // Lowered only after the fields are filled; from here on a changed supplier counts as an edit
    // and a changed type proposes a new number.
    caricamento_ = false;
    modificato_ = false;
}

// Must run before CaricaDocumento, which needs the open connection and the filled type list.
// Today's date is the default of a new document; a stored one overwrites it.
void frmPezziCarichiEdit::ImpostaFinestra()
{
    cn_.open();
    txtNumDocW_ = new frame::clsEnhTextBox(this);
    txtNumDocW_->SetProp(txtNumDoc, QString(), true, true);
    txtDataMovimW_ = new frame::clsEnhTextBox(this);
    txtDataMovimW_->SetProp(txtDataMovim, QStringLiteral("Data"), true, true);
    txtDataMovim->setText(italian::formatDate(QDate::currentDate()));
    cboTipoMov->addItems({QStringLiteral("E - Carico"), QStringLiteral("U - Scarico")});
    cboTipoMov->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the index is already 0. During
    // the load the call only colours the list.
    cboTipoMov_Click();

    FG->setCols(ColonneRighe);
    FG->setRows(righe_->righe());
    const int larghezza = FG->gridWidthTwips();
    // Column 0 holds no text of the document: it gets a fixed narrow width, and the loops here and
    // in mostraRighe start at 1.
    FG->setColWidth(0, 100);
    for (int c = 1; c < ColonneRighe; ++c) {
        const LayoutColonna& lc = layoutRighe()[size_t(c)];
        // Each column takes its share of the grid, rounded down to whole twips: a share of 0.125
        // in a grid 10001 twips wide gives 1250.125, so 1250.
        FG->setColWidth(c, int(std::floor(larghezza * lc.quota)));
        FG->setColAlignment(c, (lc.aDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

// A new document gets a number and the lines as righe_ starts them, then returns. For a stored one
// the header is read first, then the lines, and last the values that the save compares against.
void frmPezziCarichiEdit::CaricaDocumento()
{
    if (IDRecord == 0) {
        // The proposal is kept apart from the box, so the save receives both the number offered
        // and the one the user left there.
        numeroProposto_ = proponiNumeroDoc(*cn_, tipoMov(), QDateTime::currentDateTime());
        txtNumDoc->setText(numeroProposto_);
        mostraRighe();
        return;
    }
    const std::optional<Testata> t = caricaTestata(*cn_, IDRecord);
    // The row can have been deleted since the list was read. Throwing leaves the load at once,
    // before any field is filled.
    if (!t)
        throw db::DbError(3021, QStringLiteral("Il documento non esiste pi\u00f9."));
    txtNumDoc->setText(t->numDoc);
    numeroProposto_ = t->numDoc;
    txtDataMovim->setText(t->dataMovim);
    // An unchanged box is saved back as read; what is no number shows as it is.
    ui::mostraLetto(txtAnnotazione, t->letti.at(QStringLiteral("Annotazione")), t->annotazione);
    const Value& fornitore = t->letti.at(QStringLiteral("ID_Fornitore"));
    ui::mostraLetto(txtID_Fornitore, fornitore,
        fornitore.isNumeric() || fornitore.isMissing() ? QString::number(t->idFornitore) : italian::text(fornitore));
    // Without a supplier, or without a name for it, the box keeps the text given by the
    // constructor.
    if (t->idFornitore != 0 && !t->fornitore.isEmpty())
        txtDesFornitore->setText(t->fornitore);
    // Any type other than Scarico shows as the first entry, in line with tipoMov().
    cboTipoMov->setCurrentIndex(t->tipoMov == Scarico ? 1 : 0);
    // From here on the type is fixed: cboTipoMov_Click takes back a different choice and
    // eventFilter keeps input away from the list.
    tipoSalvato_ = t->tipoMov;
    ui::setTag(txtSchedaRiferimento, QString::number(t->idScheda));
    if (!t->riferimentoScheda.isEmpty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 lblSchedaRiferimento, txtSchedaRiferimento, LabelSbloccaRiparazione, cmdSbloccaPerModifiche})
            w->setVisible(true);
        txtSchedaRiferimento->setText(t->riferimentoScheda);
        // A document tied to a job card opens locked; cmdSbloccaPerModifiche lifts the lock for
        // this dialog only.
        BloccaDocumento(true);
    }
    righe_->carica(caricaRighe(*cn_, IDRecord));
    mostraRighe();
    // The type and total exactly as stored are kept beside the total worked out from the lines
    // just read, because the two totals may differ. SalvaDocumento uses them to leave untouched
    // values as they were.
    tipoLetto_ = t->letti.at(QStringLiteral("TipoMov"));
    totaleLetto_ = t->letti.at(QStringLiteral("TotaleDoc"));
    totaleRigheLette_ = righe_->totali().totale;
}

// Relies on the order in which ImpostaFinestra fills the list: index 1 is Scarico, and everything
// else, an empty selection included, counts as Carico.
int frmPezziCarichiEdit::tipoMov() const
{
    return cboTipoMov->currentIndex() == 1 ? Scarico : Carico;
}

// The text boxes become read-only, so their content stays readable, while the grid and the editing
// commands are disabled. The type list is left out because eventFilter already guards it for
// stored documents.
void frmPezziCarichiEdit::BloccaDocumento(bool blocca)
{
    for (QLineEdit* b : {txtDataMovim, txtNumDoc, txtAnnotazione}) b->setReadOnly(blocca);
    for (QWidget* w : std::initializer_list<QWidget*>{FG, cmdEliminaRiga, cmdSalva, cmdCercaArticoli, cmdCercaFornitore})
        w->setEnabled(!blocca);
}

// Handles each change of the type in three steps: undo it on a stored document, colour the list,
// and propose a number for the new type on a new one.
void frmPezziCarichiEdit::cboTipoMov_Click()
{
    if (tipoSalvato_ && tipoMov() != *tipoSalvato_) {
        // A choice that got through (the list opened some other way) is taken back.
        const QSignalBlocker blocco(cboTipoMov);
        // Signals are blocked around this line, otherwise it would call this handler again.
        cboTipoMov->setCurrentIndex(*tipoSalvato_ == Scarico ? 1 : 0);
        return;
    }
    if (cboTipoMov->count() > 1)
        colora(cboTipoMov, cboTipoMov->currentIndex() == 0 ? ColoreCarico : ColoreScarico);
    // Only a new document that has finished loading gets another number; a stored one keeps its
    // own. A number typed by hand is replaced as well.
    if (caricamento_ || IDRecord != 0 || !letto_)
        return;
    frame::Intercetta([&] {
        numeroProposto_ = proponiNumeroDoc(*cn_, tipoMov(), QDateTime::currentDateTime());
        txtNumDoc->setText(numeroProposto_);
    });
    modificato_ = true;
}

// The lookup hands back text. Anything that is not a whole number in the range of the key, such as
// an empty answer, leaves the current supplier as it is.
void frmPezziCarichiEdit::cmdCercaFornitore_Click()
{
    frame::Intercetta([&] {
        const QString codice = lookup::scegliCodice(strConn_,
            QStringLiteral("Select ID as Codice, RagioneSociale From TFornitori Order by RagioneSociale"),
            QStringLiteral("Fornitori"));
        const std::optional<long long> id = tryWholeNumber(codice, ChiaveScelta);
        if (!id)
            return;
        txtID_Fornitore->setText(QString::number(*id));
        // The name is read by ID instead of being taken from the lookup; a supplier without one
        // leaves the box empty.
        txtDesFornitore->setText(registry::ragioneSocialeFornitore(*cn_, *id).value_or(QString()));
        modificato_ = true;
    });
}

void frmPezziCarichiEdit::cmdSbloccaPerModifiche_Click()
{
    ui::MsgBox(QStringLiteral("Adesso \u00e8 possibile modificare la registrazione"), ui::OkOnly, QStringLiteral("Conferma"));
    BloccaDocumento(false);
}

// A new document always asks, even if nothing was typed, because it has no row yet; a stored one
// asks only after a change. On Yes the dialog closes only if the save succeeds, so a refused
// number leaves the input on screen.
void frmPezziCarichiEdit::cmdChiudi_Click()
{
    if (IDRecord != 0 && !modificato_) {
        reject();
        return;
    }
    if (ui::MsgBox(QStringLiteral("I dati sono stati modificati. Salvare le modifiche prima di chiudere?"), ui::YesNo,
            QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes) {
        reject();
        return;
    }
    if (SalvaDocumento())
        accept();
}

void frmPezziCarichiEdit::cmdSalva_Click()
{
    if (SalvaDocumento())
        accept();
}

// The report is composed from the database, not from the screen, so the document is saved first
// and a refused save prints nothing. NuovoRecordSalvato has just been set by that save.
void frmPezziCarichiEdit::cmdStampa_Click()
{
    if (!SalvaDocumento())
        return;
    frame::Intercetta([&] {
        // The report reads on a connection of its own, after the save's commit.
        const auto cn = db::Connection::open(strConn_);
        report::showPreview(componiDocumento(*cn, NuovoRecordSalvato), this);
    });
    accept();
}

// Returns true only when the document has been written; the callers then close the dialog. On
// false it stays open with its input. An empty number or an unfinished load is refused without a
// message, the other refusals with one, except a No to the question about the supplier.
bool frmPezziCarichiEdit::SalvaDocumento()
{
    // Nothing it did not load is written (its window is closing).
    if (!letto_ || txtNumDoc->text().isEmpty())
        return false;
    Documento d;
    d.id = IDRecord;
    // The stored type wins over the list; only a document never saved takes the type shown.
    d.tipoMov = tipoSalvato_.value_or(tipoMov());
    d.dataMovim = txtDataMovim->text();
    d.numDoc = txtNumDoc->text();
    d.numeroProposto = numeroProposto_;
    d.annotazione = txtAnnotazione->text();
    d.idFornitore = keyOfTag(txtID_Fornitore->text());
    d.totaleDoc = righe_->totali().totale;
    // A box still showing what was loaded sends along the value as read, under its column name, so
    // that a value the box can only show as text is not rewritten from that text.
    for (const auto& [colonna, box] :
        {std::pair<const char*, QLineEdit*>{"Annotazione", txtAnnotazione}, {"ID_Fornitore", txtID_Fornitore}})
        if (const std::optional<Value> v = ui::lettoIntatto(box))
            d.comeLetti[QString::fromLatin1(colonna)] = *v;
    if (tipoSalvato_) {
        d.comeLetti[QStringLiteral("TipoMov")] = tipoLetto_;
        // The stored total goes along only while the lines still add up to what they did at the
        // load. With 100.00 stored and lines giving 100.01, an unchanged 100.01 passes on the
        // stored 100.00; once a line moves the sum to 120.01, that new total is used.
        if (d.totaleDoc == totaleRigheLette_)
            d.comeLetti[QStringLiteral("TotaleDoc")] = totaleLetto_;
    }
    // The state of the dialog is updated only after a successful save, so an exception from any
    // step leaves the type, the number and the modified flag as they were.
    try {
        d.righe = righe_->daSalvare();
        // Checked before the question below, so the user is not asked to confirm a document whose
        // number is refused anyway. The save can still report a duplicate, which is why the same
        // message appears again further down.
        if (!VerificaNumeroDoc(*cn_, d)) {
            ui::MsgBox(MsgNumeroDuplicato, ui::OkOnly, QStringLiteral("Attenzione"));
            return false;
        }
        if (d.tipoMov == Scarico && d.idFornitore != 0
            && ui::MsgBox(MsgScaricoFornitore, ui::YesNo, QStringLiteral("Attenzione")) != ui::MsgBoxResult::Yes)
            return false;
        // The qualified name is needed: inside the class the plain name would find the member
        // function with the same name.
        const EsitoSalvataggio e = documenti::SalvaDocumento(*cn_, d);
        switch (e.stato) {
        case EsitoSalvataggio::Stato::NumeroVuoto:
            return false;
        case EsitoSalvataggio::Stato::NumeroDuplicato:
            ui::MsgBox(MsgNumeroDuplicato, ui::OkOnly, QStringLiteral("Attenzione"));
            return false;
        case EsitoSalvataggio::Stato::DataErrata:
            ui::MsgBox(QStringLiteral("Errore 13 Tipo non corrispondente"), ui::Critical, TitoloSalvataggio);
            return false;
        case EsitoSalvataggio::Stato::Salvato:
            break;
        }
        // The opener of the dialog reads this ID to know which document to read again.
        NuovoRecordSalvato = e.id;
        // Saved once, the document is this row: a second save updates it.
        IDRecord = e.id;
        tipoSalvato_ = d.tipoMov;
        // The number shown is the one returned by the save, which then becomes the reference for a
        // later save.
        txtNumDoc->setText(e.numDoc);
        numeroProposto_ = e.numDoc;
        modificato_ = false;
        // A notice about a save that has already taken place: it comes after the state is updated
        // and does not change the result.
        if (!e.avviso.isEmpty())
            ui::MsgBox(e.avviso, ui::OkOnly, QStringLiteral("Avviso"));
        return true;
    } catch (const std::exception& ex) {
        ui::MsgBox(QStringLiteral("Errore ") + QString::number(errorNumber(ex)) + u' ' + errorDescription(ex), ui::Critical,
            TitoloSalvataggio);
        return false;
    }
}

// Brings the grid in line with righe_, and has to follow every change to the lines. Row 0, the
// headings, is copied too, and cells whose text already matches are not written again.
void frmPezziCarichiEdit::mostraRighe()
{
    FG->setRows(righe_->righe());
    for (int r = 0; r < righe_->righe(); ++r)
        for (int c = 1; c < ColonneRighe; ++c)
            if (FG->textMatrix(r, c) != righe_->testo(r, c))
                FG->setTextMatrix(r, c, righe_->testo(r, c));
    txtTotImp->setText(importo(righe_->totali().imponibile));
    txtTotIva->setText(importo(righe_->totali().iva));
    txtTotDoc->setText(importo(righe_->totali().totale));
}

// The layout decides what can be typed: a negative maximum cancels the edit, any other value
// limits its length, so 10 allows ten characters. Grid columns and layout entries must match one
// for one, as col indexes the layout directly.
void frmPezziCarichiEdit::FG_BeforeEdit(int /*row*/, int col, bool* cancel)
{
    const int massimo = layoutRighe()[size_t(col)].lunghezzaMassima;
    if (massimo < 0) {
        *cancel = true;
        return;
    }
    FG->setEditMaxLength(massimo);
}

void frmPezziCarichiEdit::FG_AfterEdit(int row, int col)
{
    // Only the quantity is checked here. At this point the grid holds the new text and righe_
    // still the old one, which is what lets a refused quantity be put back.
    if (const auto rifiuto = col == ColQta ? jobcard::quantitaRifiutata(row, FG->textMatrix(row, col)) : std::nullopt) {
        ui::MsgBox(*rifiuto, ui::Exclamation, QStringLiteral("Attenzione"));
        FG->setTextMatrix(row, col, righe_->testo(row, col));
        return;
    }
    // The text has to be in righe_ before dopoModifica works on that cell.
    righe_->setTesto(row, col, FG->textMatrix(row, col));
    modificato_ = true;
    frame::Intercetta([&] { righe_->dopoModifica(*cn_, row, col, optTipoPrezzo0->isChecked()); });
    mostraRighe();
    // righe_ decides which cell comes next after an edit, and the grid follows it.
    FG->select(righe_->rigaCorrente(), righe_->colCorrente());
}

void frmPezziCarichiEdit::cmdCercaArticoli_Click()
{
    frame::Intercetta([&] {
        const QString codice = lookup::scegliCodice(strConn_,
            QStringLiteral("Select ID, Codice, Descrizione From TPezziSchedario Order by Descrizione"),
            QStringLiteral("Ricambi"));
        const std::optional<long long> id = tryWholeNumber(codice, ChiaveScelta);
        // With no valid choice, or when righe_ does not add the article, the method leaves before
        // marking the document as changed.
        if (!id || !righe_->aggiungiArticolo(*cn_, *id, optTipoPrezzo0->isChecked()))
            return;
        modificato_ = true;
        mostraRighe();
        // The quantity is typed next, into the grid.
        FG->setFocus();
        FG->select(righe_->rigaCorrente(), righe_->colCorrente());
    });
}

void frmPezziCarichiEdit::cmdEliminaRiga_Click()
{
    const int riga = FG->row();
    // Row 0 holds the headings, and a grid without a current row gives no line either.
    if (riga < 1)
        return;
    if (ui::MsgBox(QStringLiteral("Eliminare la riga selezionata?"), ui::YesNo, QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes)
        return;
    // Works by the grid's row number, so the rows of the grid and of righe_ must stay in the same
    // order.
    righe_->eliminaRiga(riga);
    modificato_ = true;
    mostraRighe();
}

// Starts the separate article program from the program's own folder, passing the connection string
// and the article code; an empty code names no article. A start failure comes back as text and is
// thrown, so each caller chooses whether to report it.
void frmPezziCarichiEdit::avviaSchedario(const QString& codice)
{
    const QString errore = frame::avviaProgramma(QDir(cartella_).filePath(QStringLiteral("PezziSchedario")), {strConn_, codice});
    if (!errore.isEmpty())
        throw fx::Error(53, QStringLiteral("PezziCarichi"), errore);
}

void frmPezziCarichiEdit::cmdApriSchedaRicambio_Click()
{
    const int riga = FG->row();
    // A line without a code has no article to open.
    if (riga < 1 || FG->textMatrix(riga, ColCodice).isEmpty())
        return;
    // An article whose program cannot start is no reason to stop the editing.
    try {
        avviaSchedario(FG->textMatrix(riga, ColCodice));
    } catch (const std::exception&) {
    }
}

void frmPezziCarichiEdit::cmdArchivioArticoli_Click()
{
    // Here the start is all the user asked for, so a failure goes through Intercetta instead of
    // being ignored.
    frame::Intercetta([&] { avviaSchedario(QString()); });
}

// Works on the type list only, and only once a type is stored; with a new document every event
// passes through.
bool frmPezziCarichiEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The type of a stored document cannot change: the focus goes on to the notes, and the
    // wheel, the mouse and the keys never reach the list.
    if (watched == cboTipoMov && tipoSalvato_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            txtAnnotazione->setFocus();
            return true;
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Returning true keeps the event from the list; accepting it also stops Qt from
            // offering the wheel or key event to the parent widget.
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept, reject, Esc and the window's close button all end here, which makes it the one place to
// close the connection. Nothing may use cn_ afterwards.
void frmPezziCarichiEdit::done(int r)
{
    cn_.close();
    QDialog::done(r);
}

} // namespace fx::documenti
