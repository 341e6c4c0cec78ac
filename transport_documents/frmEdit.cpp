/*
 * Runs the modal editor of one transport document, new when ID_Record is 0 and stored otherwise.
 * The constructor builds and connects the controls; the first show opens the connection, sets the
 * defaults and loads the data. Grid edits go through the model righe_: versoModello copies the
 * grid into it, its rules change it, and dalModello writes it back. Saving collects the header
 * with testata and the lines with righe, and printing always saves first. Chosen records keep
 * their key in the box's tag and their name in its text.
 */
#include "transport_documents/frmEdit.h"

#include "components/lookup/ZoomGenerale.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValoriLetti.h"
#include "shared/programma/AvvioSP.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"
#include "transport_documents/Elenco.h"
#include "transport_documents/Riepilogo.h"
#include "transport_documents/TabDettaglio.h"
#include "transport_documents/TabTrasporto.h"
#include "transport_documents/rptApparatiCommittente.h"
#include "transport_documents/rptDocTrasporto.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace fx::bolle {

namespace {

// OLE colours hold blue in the high byte and red in the low one, so 0x000000FF is red. Rosso and
// Giallo are also compared with the cells' background to read a row's mark back, so painting and
// reading must use the same values.
constexpr std::uint32_t Rosso = 0x000000FF;
constexpr std::uint32_t Giallo = 0x0000FFFF;
constexpr std::uint32_t Blu = 0x00FF0000;
// Empty rows added after the loaded ones, so that lines can be typed without inserting rows first.
constexpr int RigheVuote = 50;
// Longest text for grid columns 1 to 4, at index column - 1: column 3, the description, takes 100
// characters.
const int LimitiColonne[] = {15, 50, 100, 4};
// Shares of the grid's width for columns 1 to 4, at index column - 1. They add up to 0.95; the
// rest is left for the narrow column 0 and some slack.
const double LarghezzeColonne[] = {0.10, 0.17, 0.61, 0.07};

const QString Luogo = QStringLiteral("Luogo dove si trova l'apparecchio");
const QString SuggerimentoRicambi = QStringLiteral(
    "I codici dei ricambi utilizzati vengono inseriti solo se, nelle Impostazioni Generali di Fixora, è stato attivata la "
    "casella 'Inserisci Descrizione Riparazione In DDT di Riconsegna'");
const QString SuggerimentoRiconsegna = QStringLiteral(
    "Selezionando questa casella attivi la modalità di compilazione del DDT di Riconsegna Ricambi. Verranno soltanto inseriti i "
    "codici dei ricambi utilizzati.");

// Makes a box that is filled by a lookup and not by typing. The tag carries the key of the chosen
// record, and "0" means that none is chosen; keyOfTag and testata rely on the tag, so text and tag
// must be changed together.
QLineEdit* scelta(QWidget* parent, const char* nome)
{
    QLineEdit* b = ui::box(parent, QString::fromLatin1(nome));
    b->setReadOnly(true);
    mostraInizio(b);
    b->setToolTip(Luogo);
    ui::setTag(b, QStringLiteral("0"));
    return b;
}

// The time is written with a dot, so half past two in the afternoon ends in 14.30.
QString adesso()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH.mm"));
}

} // namespace

// The box is also the context object of the connection, so the connection ends with the box and
// the captured pointer is not used after it.
void mostraInizio(QLineEdit* box)
{
    // setText leaves the cursor at the end, which scrolls a long text to its end.
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { box->setCursorPosition(0); });
}

// The parameters are moved into the members, so cn_ must be built from strConn_ and not from
// strConn, which is left unspecified by the move. This needs strConn_ to be declared before cn_ in
// the class. No database work happens here: the connection is opened by ImpostaFinestra at the
// first show.
frmEdit::frmEdit(QString strConn, QString cartellaPropria, long long idRecord, QString elencoSchede, QWidget* parent)
    : QDialog(parent),
      ID_Record(idRecord),
      strElencoSchedeIns(std::move(elencoSchede)),
      strConn_(std::move(strConn)),
      cartellaPropria_(std::move(cartellaPropria)),
      cn_(strConn_)
{
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Edit - Documento di trasporto"));
    setModal(true);
    txtDataDoc = ui::sized(ui::box(this, QStringLiteral("txtDataDoc"), 10), 10, ui::Content::Date);
    txtDataReg = ui::sized(ui::box(this, QStringLiteral("txtDataReg"), 10), 10, ui::Content::Date);
    txtSigla = ui::sized(ui::box(this, QStringLiteral("txtSigla"), 1), 2, ui::Content::Code);
    txtNum = ui::sized(ui::box(this, QStringLiteral("txtNum"), 20), 20, ui::Content::Number);
    // A reason (NomeCausale, 30 characters) shows whole: its box is never narrower.
    txtCausale = ui::sized(scelta(this, "txtCausale"), 40);
    txtCausale->setMinimumWidth(ui::widthFor(txtCausale, 30));
    cmdSelezCausale = ui::button(this, QStringLiteral("cmdSelezCausale"), QStringLiteral("..."));
    txtTipoMovim = ui::sized(ui::box(this, QStringLiteral("txtTipoMovim"), 1), 2, ui::Content::Code);
    txtTipoMovim->setReadOnly(true);
    txtTipoMovim->setAlignment(Qt::AlignCenter);
    // A new document starts as outgoing. ProponiNumeroDDT reads this text at loading, before the
    // user has chosen any reason, so it must be set by then.
    txtTipoMovim->setText(QStringLiteral("U"));
    txtID_CentroAss = ui::sized(scelta(this, "txtID_CentroAss"), 50);
    cmdCercaCentroAssistenza = ui::button(this, QStringLiteral("cmdCercaCentroAssistenza"), QStringLiteral("..."));
    txtID_Committente = ui::sized(scelta(this, "txtID_Committente"), 50);
    cmdCercaCommittente = ui::button(this, QStringLiteral("cmdCercaCommittente"), QStringLiteral("..."));
    txtNumColli = ui::sized(ui::box(this, QStringLiteral("txtNumColli"), 5), 5, ui::Content::Number);
    txtNumColli->setText(QStringLiteral("0"));
    chkInserisciRicambiUsati
        = ui::checkBox(this, QStringLiteral("chkInserisciRicambiUsati"), QStringLiteral("Inserisci Ricambi Utilizzati"));
    chkRiconsegnaRicambi
        = ui::checkBox(this, QStringLiteral("chkRiconsegnaRicambi"), QStringLiteral("DDT per Riconsegna Ricambi"));
    chkAggiornaDatiUscitaACommittente = ui::checkBox(
        this, QStringLiteral("chkAggiornaDatiUscitaACommittente"), QStringLiteral("Aggiorna Schede per Riconsegna Apparecchi"));
    chkAggiornaCentroAss = ui::checkBox(
        this, QStringLiteral("chkAggiornaCentroAss"), QStringLiteral("Aggiorna Centro Assist. sulla Scheda Movimentata"));

    // The document's dates and number beside its reason and recipient; the switches below them.
    ui::Form generale(this);
    ui::Form testa = generale.block(2);
    ui::Form documento = testa.block();
    // Captions for a second field in the same row, since rowOf takes only one label for the whole
    // row.
    const auto etichetta = [&](const QString& testo, QWidget* di) { return ui::caption(this, testo, di); };
    documento.row(QStringLiteral("Data Doc."), txtDataDoc);
    documento.row(QStringLiteral("Data Reg."), txtDataReg);
    documento.rowOf(QStringLiteral("Sigla"), {txtSigla, etichetta(QStringLiteral("Numero"), txtNum), txtNum});
    documento.row(QStringLiteral("Num Colli"), txtNumColli);
    testa.nextColumn();
    ui::Form destinatario = testa.block();
    destinatario.rowOf(QStringLiteral("Causale"),
        {txtCausale, cmdSelezCausale, etichetta(QStringLiteral("Movim."), txtTipoMovim), txtTipoMovim});
    destinatario.row(QStringLiteral("Centro Assistenza"), txtID_CentroAss, {cmdCercaCentroAssistenza});
    auto* oppure = new QLabel(QStringLiteral("oppure"), this);
    oppure->setObjectName(QStringLiteral("Labelx"));
    destinatario.row(QString(), oppure);
    destinatario.row(QStringLiteral("Committente"), txtID_Committente, {cmdCercaCommittente});
    ui::Form opzioni = generale.block(2);
    opzioni.row(QString(), chkInserisciRicambiUsati);
    opzioni.row(QString(), chkRiconsegnaRicambi);
    opzioni.nextColumn();
    opzioni.row(QString(), chkAggiornaDatiUscitaACommittente);
    opzioni.row(QString(), chkAggiornaCentroAss);

    SSTab1 = generale.fill(new QTabWidget(this));
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Both tabs must exist before the connections below, which reach their buttons and the grid
    // through these two pointers.
    dettaglio = new TabDettaglio(SSTab1);
    trasporto = new TabTrasporto(SSTab1);
    SSTab1->addTab(dettaglio, QStringLiteral("Dettaglio"));
    SSTab1->addTab(trasporto, QStringLiteral("Trasporto"));

    FrameBottoni = generale.wide(new QFrame(this));
    FrameBottoni->setObjectName(QStringLiteral("FrameBottoni"));
    ui::Form b(FrameBottoni);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    cmdSalva = ui::button(FrameBottoni, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(FrameBottoni, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    cmdStampa = ui::button(FrameBottoni, QStringLiteral("cmdStampa"), QStringLiteral("Stampa"));
    b.buttons({cmdSalva, cmdStampa, cmdChiudi});

    // Created here but bound to the date boxes only in ImpostaFinestra, through SetProp.
    dataDocW_ = new frame::clsEnhTextBox(this);
    dataRegW_ = new frame::clsEnhTextBox(this);
    for (QLineEdit* box : {txtCausale, txtID_CentroAss, txtID_Committente}) ui::emptiedByDelete(box);

    ui::Grid* fg = dettaglio->FG;
    // The widths follow the grid itself: the window's size reaches it through the tabs later.
    fg->installEventFilter(this);
    connect(fg, &ui::Grid::beforeEdit, this, [this](int r, int c, bool*) { FG_BeforeEdit(r, c); });
    connect(fg, &ui::Grid::afterEdit, this, [this](int r, int c) { FG_AfterEdit(r, c); });
    connect(cmdSelezCausale, &QPushButton::clicked, this, [this] { cmdSelezCausale_Click(); });
    connect(cmdCercaCentroAssistenza, &QPushButton::clicked, this, [this] { cmdCercaCentroAssistenza_Click(); });
    connect(cmdCercaCommittente, &QPushButton::clicked, this, [this] { cmdCercaCommittente_Click(); });
    connect(trasporto->cmdCercaDestinazione, &QPushButton::clicked, this, [this] { cmdCercaDestinazione_Click(); });
    connect(trasporto->cmdCercaVettore, &QPushButton::clicked, this, [this] { cmdCercaVettore_Click(); });
    connect(trasporto->cmdInserisciOrario, &QPushButton::clicked, this, [this] { cmdInserisciOrario_Click(); });
    connect(dettaglio->cmdApriScheda, &QPushButton::clicked, this, [this] { cmdApriScheda_Click(); });
    connect(
        dettaglio->cmdStampaApparatiCommittenti, &QPushButton::clicked, this, [this] { cmdStampaApparatiCommittenti_Click(); });
    connect(dettaglio->cmdInserisciRiga, &QPushButton::clicked, this, [this] { cmdInserisciRiga_Click(); });
    connect(dettaglio->cmdEliminaRiga, &QPushButton::clicked, this, [this] { cmdEliminaRiga_Click(); });
    connect(cmdSalva, &QPushButton::clicked, this, [this] { cmdSalva_Click(); });
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { reject(); });
    // The two modes of the spare parts exclude each other; both may be off.
    connect(chkInserisciRicambiUsati, &QCheckBox::clicked, this, [this](bool on) {
        // The clicked signal comes from the user's action and not from setChecked, so clearing the
        // other box does not set off its handler in turn.
        if (on)
            chkRiconsegnaRicambi->setChecked(false);
    });
    connect(chkRiconsegnaRicambi, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkInserisciRicambiUsati->setChecked(false);
    });

    ui::resizeTwips(this, 11500, 7800);
}

frmEdit::~frmEdit() = default;

// Loads at the first show only; hiding and showing the window again keeps what was typed. The flag
// is set before loading, so a show event that arrives while loading is under way does not start it
// again. The result stays in letto_, without which SalvaDocumento refuses to write.
void frmEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (caricato_)
        return;
    caricato_ = true;
    letto_ = frame::CaricaOChiudi(*this, [&] {
        ImpostaFinestra();
        CaricaDocumento();
    });
}

// Prepares what CaricaDocumento needs, so it must run first: the open connection, the default
// dates and a grid with its header row. A stored document then overwrites the defaults, while a
// new one keeps them.
void frmEdit::ImpostaFinestra()
{
    dataDocW_->SetProp(txtDataDoc, QStringLiteral("Data"), true, true);
    dataRegW_->SetProp(txtDataReg, QStringLiteral("Data"), true, true);
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    txtDataDoc->setText(oggi);
    txtDataReg->setText(oggi);
    trasporto->txtDataOraInizio->setText(adesso());
    cn_.open();
    // Read once for the whole life of the window; contesto passes it to the rules of the rows at
    // each edit.
    descrRiparazioneInDDT_ = cn_->scalar(QStringLiteral("Select isInserisciDescrRiparazione From TImpostazioni")).toBool();
    chkInserisciRicambiUsati->setToolTip(SuggerimentoRicambi);
    chkRiconsegnaRicambi->setToolTip(SuggerimentoRiconsegna);
    ui::Grid* fg = dettaglio->FG;
    // Column 0 is a narrow margin without data and columns 1 to 4 hold the line. The single row is
    // the header, so data rows start at 1.
    fg->setCols(5);
    fg->setRows(1);
    const char* titoli[] = {"Num Scheda", "Matricola", "Descrizione", "Q.tà"};
    for (int c = 1; c <= 4; ++c) {
        fg->setTextMatrix(0, c, QString::fromUtf8(titoli[c - 1]));
        fg->setColAlignment(c, (c == 1 || c == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    fg->setEditable(true);
    // impostaColonne does nothing while there are fewer than five columns, so a resize that came
    // earlier set no widths. They are set now that the columns exist.
    impostaColonne();
}

// Fills the window from the stored document or, for a new one, proposes a number and enters the
// cards handed to the constructor. Those cards pass through the same rules as typed ones, whereas
// stored lines are shown as they were saved.
void frmEdit::CaricaDocumento()
{
    ui::Grid* fg = dettaglio->FG;
    if (ID_Record != 0) {
        // A document deleted meanwhile keeps the set-up defaults and no lines.
        if (const std::optional<DocumentoDDT> doc = caricaDocumento(*cn_, ID_Record)) {
            const TestataDDT& t = doc->testata;
            txtDataDoc->setText(t.dataDoc);
            txtDataReg->setText(t.dataReg);
            ui::setTag(txtCausale, t.idCausale);
            txtCausale->setText(doc->causale);
            txtTipoMovim->setText(doc->tipoMovimCausale);
            txtSigla->setText(t.sigla);
            txtNum->setText(t.num);
            trasporto->txtDataOraInizio->setText(t.dataOraInizio);
            ui::setTag(txtID_CentroAss, t.idCentroAss);
            txtID_CentroAss->setText(doc->centroAss);
            ui::setTag(txtID_Committente, t.idCommittente);
            txtID_Committente->setText(doc->committente);
            chkAggiornaDatiUscitaACommittente->setChecked(t.aggiornaSchedaXUscita);
            // Each control remembers the value it shows: an unchanged one is saved back as read.
            for (const auto& [colonna, controllo] : controlliLetti()) {
                // Numeric and missing values are shown with the text already prepared in the
                // header, the others through italian::text. mostraLetto receives the raw value as
                // well, so that testata can later ask lettoIntatto for it.
                const Value& v = doc->letti.at(colonna);
                ui::mostraLetto(controllo, v, v.isNumeric() || v.isMissing() ? testoLetto(t, colonna) : italian::text(v));
            }
            // addItem takes the cells separated by tabs. The leading empty string fills column 0,
            // so the card number lands in column 1.
            for (const RigaDDT& r : doc->righe)
                fg->addItem(QStringList({QString(), r.numScheda, r.matricola, r.descrizione, r.qta}).join(u'\t'));
        }
    } else {
        ProponiNumeroDDT();
        if (!strElencoSchedeIns.isEmpty()) {
            const QStringList schede = strElencoSchedeIns.split(u';');
            // One row for each card plus the header: "12;15" gives two cards and three rows.
            fg->setRows(int(schede.size()) + 1);
            for (int i = 0; i < schede.size(); ++i) {
                fg->select(i + 1, 1);
                // No edit was begun on this cell, so FG_BeforeEdit has not recorded its old
                // content. Clearing the value by hand keeps the one of an earlier cell from being
                // passed to the rules as the text before the change.
                strValoreCella_.clear();
                fg->setTextMatrix(i + 1, 1, schede[i]);
                FG_AfterEdit(i + 1, 1);
            }
        }
    }
    // Done last, because the loading above sets or extends the row count itself. Three loaded
    // lines make 4 rows with the header, and 54 after this.
    fg->setRows(fg->rows() + RigheVuote);
}

// The proposal depends on the direction now shown in txtTipoMovim, so that box must be up to date
// before the call. Series and number in the boxes are overwritten.
void frmEdit::ProponiNumeroDDT()
{
    const NumeroProposto n = proponiNumero(*cn_, txtTipoMovim->text());
    txtSigla->setText(n.sigla);
    txtNum->setText(n.num);
}

// Incoming "E" is blue and outgoing "U" is red. With any other text the palette is written back
// with the colour it had.
void frmEdit::coloraDirezione()
{
    QPalette p = txtTipoMovim->palette();
    if (txtTipoMovim->text() == QLatin1String("E"))
        p.setColor(QPalette::Text, ui::fromOleColor(Blu));
    else if (txtTipoMovim->text() == QLatin1String("U"))
        p.setColor(QPalette::Text, ui::fromOleColor(Rosso));
    txtTipoMovim->setPalette(p);
}

void frmEdit::cmdSelezCausale_Click()
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& d = definizioneRicerca(Scelta::Causale);
        const QString codice = lookup::scegliCodice(strConn_, d.elenco, d.titolo);
        // Taken before the box is overwritten below, because riproponeNumero needs the direction
        // from before and after the choice to decide on a new number.
        const QString prima = txtTipoMovim->text();
        const std::optional<RigaScelta> r = codice.isEmpty() ? std::nullopt : leggiScelta(*cn_, Scelta::Causale, codice);
        // When the lookup returns no code, or the record cannot be read, the reason is emptied:
        // the tag goes back to "0" and the direction becomes blank as well.
        ui::setTag(txtCausale, r ? r->id : QStringLiteral("0"));
        txtCausale->setText(r ? r->nome : QString());
        txtTipoMovim->setText(r ? r->tipoMovim : QString());
        coloraDirezione();
        if (riproponeNumero(ID_Record, prima, txtTipoMovim->text()))
            ProponiNumeroDDT();
    });
}

// Sets the service centre as recipient, then its destination, and offers the waiting cards. The
// order matters: the later steps read the centre's key from the tag that is written first.
void frmEdit::cmdCercaCentroAssistenza_Click()
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& d = definizioneRicerca(Scelta::CentroAss);
        const QString codice = lookup::scegliCodice(strConn_, d.elenco, d.titolo);
        const std::optional<RigaScelta> r = codice.isEmpty() ? std::nullopt : leggiScelta(*cn_, Scelta::CentroAss, codice);
        ui::setTag(txtID_CentroAss, r ? r->id : QStringLiteral("0"));
        txtID_CentroAss->setText(r ? r->nome : QString());
        // A document goes either to a centre or to a customer. The other recipient is cleared only
        // when a centre was really found, so an empty choice does not also remove the customer.
        if (r) {
            ui::setTag(txtID_Committente, QStringLiteral("0"));
            txtID_Committente->clear();
        }
        // Written first as the fallback: it stays when the centre has no default destination or
        // the destination cannot be read.
        trasporto->txtDestinazione->setPlainText(QStringLiteral("IDEM"));
        const long long centro = keyOfTag(ui::tag(txtID_CentroAss));
        if (centro == 0)
            return;
        if (const long long dest = destinazionePredefinita(*cn_, centro, 0))
            CaricaDestinazione(dest);
        // The tests run from left to right and stop at the first that fails, so the question
        // appears only for an outgoing document whose centre has cards waiting.
        if (txtTipoMovim->text() == QLatin1String("U") && ciSonoSchedeInAttesa(*cn_, centro)
            && ui::MsgBox(QStringLiteral("Inserire tutte le schede in attesa di invio al centro di assistenza?"), ui::YesNo,
                   QStringLiteral("Conferma"))
                == ui::MsgBoxResult::Yes)
            InserisciSchedeInAttesa();
    });
}

// The counterpart of the centre's lookup: a customer that is found clears the centre. On an
// outgoing document it also ticks the switch that updates the cards for the return of the
// appliances.
void frmEdit::cmdCercaCommittente_Click()
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& d = definizioneRicerca(Scelta::Committente);
        const QString codice = lookup::scegliCodice(strConn_, d.elenco, d.titolo);
        const std::optional<RigaScelta> r = codice.isEmpty() ? std::nullopt : leggiScelta(*cn_, Scelta::Committente, codice);
        ui::setTag(txtID_Committente, r ? r->id : QStringLiteral("0"));
        txtID_Committente->setText(r ? r->nome : QString());
        if (r) {
            if (txtTipoMovim->text() == QLatin1String("U"))
                chkAggiornaDatiUscitaACommittente->setChecked(true);
            ui::setTag(txtID_CentroAss, QStringLiteral("0"));
            txtID_CentroAss->clear();
        }
        trasporto->txtDestinazione->setPlainText(QStringLiteral("IDEM"));
        // A key of 0 means no customer, and a destination of 0 means no default; in both cases
        // "IDEM" stays. The centre is passed as 0 because here the destination belongs to the
        // customer.
        if (const long long committente = keyOfTag(ui::tag(txtID_Committente)))
            if (const long long dest = destinazionePredefinita(*cn_, 0, committente))
                CaricaDestinazione(dest);
    });
}

void frmEdit::cmdCercaDestinazione_Click()
{
    frame::Intercetta([&] {
        const QString sql = sqlRicercaDestinazioni(keyOfTag(ui::tag(txtID_CentroAss)), keyOfTag(ui::tag(txtID_Committente)));
        // Without a recipient there are no destinations to choose from.
        if (sql.isEmpty())
            return;
        const QString codice = lookup::scegliCodice(strConn_, sql, QStringLiteral("Elenco Destinazioni"));
        if (!codice.isEmpty())
            CaricaDestinazione(keyOfTag(codice));
    });
}

// When no destination is read for this key, the box keeps the text it had.
void frmEdit::CaricaDestinazione(long long id)
{
    if (const std::optional<QString> d = leggiDestinazione(*cn_, id))
        trasporto->txtDestinazione->setPlainText(*d);
}

void frmEdit::cmdCercaVettore_Click()
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& d = definizioneRicerca(Scelta::Vettore);
        const QString codice = lookup::scegliCodice(strConn_, d.elenco, d.titolo);
        const std::optional<RigaScelta> r = codice.isEmpty() ? std::nullopt : leggiScelta(*cn_, Scelta::Vettore, codice);
        // Only the carrier's text block is kept, with no key beside it, so it can be edited freely
        // afterwards and is saved as text. An empty choice clears the box.
        trasporto->txtTrasportoEseguitoDa->setPlainText(r ? r->blocco : QString());
    });
}

void frmEdit::cmdInserisciOrario_Click()
{
    trasporto->txtDataOraInizio->setText(adesso());
}

void frmEdit::cmdApriScheda_Click()
{
    frame::Intercetta([&] {
        ui::Grid* fg = dettaglio->FG;
        // Row 0 is the header and a lower value means no current row; neither holds a card number.
        if (fg->row() < 1)
            return;
        const std::optional<long long> id = idSchedaPerNumero(*cn_, fg->textMatrix(fg->row(), 1));
        if (!id)
            return;
        frame::avviaProgrammaOAvvisa(programmaVistaPratica(cartellaPropria_), campiVistaPratica(strConn_, *id), cartellaPropria_);
    });
}

// Takes a fresh snapshot of the switches and of the direction at each call, so the rules see the
// window as it is at that moment. A recipient counts as chosen when its box shows a name; the tag
// is not looked at.
ContestoRighe frmEdit::contesto() const
{
    ContestoRighe c;
    c.direzione = txtTipoMovim->text();
    c.idRecord = ID_Record;
    c.centroScelto = !txtID_CentroAss->text().isEmpty();
    c.committenteScelto = !txtID_Committente->text().isEmpty();
    c.descrRiparazioneInDDT = descrRiparazioneInDDT_;
    c.inserisciRicambiUsati = chkInserisciRicambiUsati->isChecked();
    c.opzioni.riconsegnaRicambi = chkRiconsegnaRicambi->isChecked();
    c.opzioni.tipoApparecchiatura = dettaglio->chkInserisciTipoApparecchiatura->isChecked();
    return c;
}

// Copies the grid into the model without header and margin: grid row 3, column 1 becomes
// righe[2].celle[0]. The max keeps a grid without rows from turning -1 into a huge size.
void frmEdit::versoModello()
{
    const ui::Grid* fg = dettaglio->FG;
    righe_.righe.assign(size_t(std::max(0, fg->rows() - 1)), RigaGriglia());
    for (int r = 1; r < fg->rows(); ++r) {
        RigaGriglia& g = righe_.righe[size_t(r - 1)];
        for (int c = 0; c < 4; ++c) g.celle[size_t(c)] = fg->textMatrix(r, c + 1);
        // A row's mark lives in the grid only as its background colour, so it is recovered from
        // there. Column 1 is enough, because dalModello paints all four columns alike; a colour
        // other than the two known ones counts as no mark.
        const std::int64_t colore = fg->cellBackColor(r, 1);
        g.segno = colore == Rosso ? Segno::Rosso : colore == Giallo ? Segno::Giallo : Segno::Nessuno;
    }
}

void frmEdit::dalModello()
{
    ui::Grid* fg = dettaglio->FG;
    // The rules may have changed the number of rows, so the grid takes its size from the model,
    // plus one row for the header.
    fg->setRows(int(righe_.righe.size()) + 1);
    for (int r = 1; r < fg->rows(); ++r) {
        const RigaGriglia& g = righe_.righe[size_t(r - 1)];
        for (int c = 0; c < 4; ++c) fg->setTextMatrix(r, c + 1, g.celle[size_t(c)]);
        // Styles are cleared before painting; otherwise a row that was red and has lost its mark
        // would stay red and be read back as marked at the next edit.
        fg->clearCellStyles(r, 1, r, 4);
        if (g.segno != Segno::Nessuno)
            fg->setCellBackColor(r, 1, r, 4, g.segno == Segno::Rosso ? Rosso : Giallo);
    }
}

// Keeps the text from before the edit, which FG_AfterEdit hands to the rules together with the new
// one. The length limit is set at each edit because it differs between columns.
void frmEdit::FG_BeforeEdit(int riga, int colonna)
{
    strValoreCella_ = dettaglio->FG->textMatrix(riga, colonna);
    if (colonna >= 1 && colonna <= 4)
        dettaglio->FG->setEditMaxLength(LimitiColonne[colonna - 1]);
}

// Applies the rules to the cell just changed, through a full round trip of the grid. Indices drop
// by one on the way, so grid cell (3, 4) is model cell (2, 3). If the rules throw, dalModello is
// skipped and the grid keeps what it showed.
void frmEdit::FG_AfterEdit(int riga, int colonna)
{
    frame::Intercetta([&] {
        if (riga < 1 || colonna < 1 || colonna > 4)
            return;
        versoModello();
        // The rules receive the number of packages by pointer and may change it, so it is read
        // before the call and written back after it.
        QString colli = txtNumColli->text();
        righe_.dopoModifica(*cn_, riga - 1, colonna - 1, strValoreCella_, contesto(), &colli);
        txtNumColli->setText(colli);
        dalModello();
    });
}

// Has no Intercetta of its own, because cmdCercaCentroAssistenza_Click calls it from inside one.
// The model must be refreshed first, since dalModello replaces every row of the grid with the
// model's content.
void frmEdit::InserisciSchedeInAttesa()
{
    versoModello();
    righe_.inserisciSchedeInAttesa(*cn_, keyOfTag(ui::tag(txtID_CentroAss)), QDate::currentDate(), contesto());
    dalModello();
}

void frmEdit::cmdInserisciRiga_Click()
{
    ui::Grid* fg = dettaglio->FG;
    // The header is row 0, so nothing is inserted while it is the current row or when there is
    // none.
    if (fg->row() > 0)
        fg->addItem(QString(), fg->row());
}

void frmEdit::cmdEliminaRiga_Click()
{
    ui::Grid* fg = dettaglio->FG;
    // The same guard keeps the header row from being removed.
    if (fg->row() > 0)
        fg->removeItem(fg->row());
}

// Collects the header as shown on screen. Reason, centre and customer go by the key in their tags,
// not by the names displayed.
TestataDDT frmEdit::testata() const
{
    TestataDDT t;
    t.dataDoc = txtDataDoc->text();
    t.dataReg = txtDataReg->text();
    t.idCausale = ui::tag(txtCausale);
    t.tipoMovim = txtTipoMovim->text();
    t.sigla = txtSigla->text();
    t.num = txtNum->text();
    t.idCentroAss = ui::tag(txtID_CentroAss);
    t.idCommittente = ui::tag(txtID_Committente);
    t.numColli = txtNumColli->text();
    t.dataOraInizio = trasporto->txtDataOraInizio->text();
    t.trasportoEseguitoDa = trasporto->txtTrasportoEseguitoDa->toPlainText();
    t.destinazione = trasporto->txtDestinazione->toPlainText();
    t.causaleTrasporto = trasporto->txtCausaleTrasporto->text();
    t.annotazioni = trasporto->txtAnnotazioni->toPlainText();
    t.aggiornaSchedaXUscita = chkAggiornaDatiUscitaACommittente->isChecked();
    t.aggiornaCentroAss = chkAggiornaCentroAss->isChecked();
    t.aspettoBeni = trasporto->txtAspettoBeni->text();
    t.peso = trasporto->txtPeso->text();
    t.porto = trasporto->txtPorto->text();
    // Controls the user has not touched also hand over the value as it was read, so that saving
    // need not rebuild it from its displayed text. Changed ones are absent from comeLetti.
    for (const auto& [colonna, controllo] : controlliLetti())
        if (const std::optional<Value> v = ui::lettoIntatto(controllo))
            t.comeLetti[colonna] = *v;
    return t;
}

// The one list that pairs column names with controls, used both when loading and when saving. Each
// name must also be a key in testoLetto and in the values read from the document, because both are
// looked up with at().
std::vector<std::pair<QString, QWidget*>> frmEdit::controlliLetti() const
{
    const std::pair<const char*, QWidget*> coppie[] = {{"NumColli", txtNumColli}, {"DataOraInizio", trasporto->txtDataOraInizio},
        {"TrasportoEseguitoDa", trasporto->txtTrasportoEseguitoDa}, {"Destinazione", trasporto->txtDestinazione},
        {"CausaleTrasporto", trasporto->txtCausaleTrasporto}, {"Annotazioni", trasporto->txtAnnotazioni},
        {"AspettoBeni", trasporto->txtAspettoBeni}, {"Peso", trasporto->txtPeso}, {"Porto", trasporto->txtPorto}};
    std::vector<std::pair<QString, QWidget*>> v;
    for (const auto& [colonna, controllo] : coppie) v.emplace_back(QString::fromLatin1(colonna), controllo);
    return v;
}

QString frmEdit::testoLetto(const TestataDDT& t, const QString& colonna)
{
    const std::map<QString, QString> testi{{QStringLiteral("NumColli"), t.numColli},
        {QStringLiteral("DataOraInizio"), t.dataOraInizio}, {QStringLiteral("TrasportoEseguitoDa"), t.trasportoEseguitoDa},
        {QStringLiteral("Destinazione"), t.destinazione}, {QStringLiteral("CausaleTrasporto"), t.causaleTrasporto},
        {QStringLiteral("Annotazioni"), t.annotazioni}, {QStringLiteral("AspettoBeni"), t.aspettoBeni},
        {QStringLiteral("Peso"), t.peso}, {QStringLiteral("Porto"), t.porto}};
    // at() throws std::out_of_range for an unknown name, so a column added to controlliLetti must
    // be added to this map too.
    return testi.at(colonna);
}

// Returns all rows below the header, including the blank ones added at loading; whoever receives
// them has to cope with empty lines.
std::vector<RigaDDT> frmEdit::righe() const
{
    std::vector<RigaDDT> out;
    const ui::Grid* fg = dettaglio->FG;
    for (int r = 1; r < fg->rows(); ++r)
        out.push_back({fg->textMatrix(r, 1), fg->textMatrix(r, 2), fg->textMatrix(r, 3), fg->textMatrix(r, 4)});
    return out;
}

// Returns true only when the document was really stored. A refusal shows its message and leaves
// the window as it is, and an exception inside the block leaves salvato false.
bool frmEdit::SalvaDocumento()
{
    // Nothing it did not load is written (its window is closing).
    if (!letto_)
        return false;
    bool salvato = false;
    frame::Intercetta([&] {
        const EsitoSalvataggio e = salvaDocumento(*cn_, testata(), righe(), ID_Record);
        if (e.esito != Esito::Salvato) {
            ui::MsgBox(e.messaggio(), ui::Exclamation, QStringLiteral("Attenzione"));
            return;
        }
        cn_->refreshCache();
        // A new document has its key from here on, so printing finds it and a later save from the
        // same window passes that key instead of 0.
        ID_Record = e.id;
        salvato = true;
    });
    return salvato;
}

void frmEdit::cmdSalva_Click()
{
    if (SalvaDocumento())
        accept();
}

// Saves before printing, because the print is composed from the stored record through ID_Record,
// which for a new document is valid only after the save.
void frmEdit::cmdStampa_Click()
{
    if (!SalvaDocumento())
        return;
    // An incoming document is only saved; the editor stays open.
    if (txtTipoMovim->text() != QLatin1String("U"))
        return;
    frame::Intercetta([&] { report::showPreview(componiDocTrasporto(strConn_, cartellaPropria_, ID_Record), this); });
    // The document is already stored at this point, so the dialog ends with the same result as
    // after Salva.
    accept();
}

// Summarises the lines as they stand in the grid, without saving them. The reference too comes
// from the boxes on screen, so the report can show changes not yet stored.
void frmEdit::cmdStampaApparatiCommittenti_Click()
{
    frame::Intercetta([&] {
        // The report's own connection: its print table is private to it.
        auto cn = db::Connection::open(strConn_);
        preparaRiepilogo(*cn, righe());
        report::showPreview(
            componiApparatiCommittente(*cn, riferimentoRiepilogo(txtSigla->text(), txtNum->text(), txtDataDoc->text())), this);
    });
}

// Only reacts to the resize and then passes the event on, so the grid still handles it itself.
bool frmEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == dettaglio->FG && e->type() == QEvent::Resize)
        impostaColonne();
    return QDialog::eventFilter(watched, e);
}

// Shares out the grid's present width. With 10000 twips the four columns get 1000, 1700, 6100 and
// 700, and column 0 a fixed 100, which leaves 400 unused. Called at set-up and at each resize.
void frmEdit::impostaColonne()
{
    ui::Grid* fg = dettaglio->FG;
    if (fg->cols() < 5)
        return;
    const int larghezza = fg->gridWidthTwips();
    fg->setColWidth(0, 100);
    for (int c = 1; c <= 4; ++c) fg->setColWidth(c, int(std::lround(larghezza * LarghezzeColonne[c - 1])));
}

} // namespace fx::bolle
