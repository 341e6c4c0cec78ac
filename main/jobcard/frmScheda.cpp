/*
 * Runs the job card window: builds its tabs from a profile, loads a stored or new card into them,
 * reads them back, and saves, prints or closes the card. The constructor only creates and connects
 * the controls; Form_Load must follow, as it opens the connection the other steps use. Data goes
 * from stato_.dati to the controls in mostraDati and comes back as a copy in leggiDati, which
 * replaces stato_.dati only after a successful save. blnCaricamento marks changes made by the
 * program, and blnModificato marks edits not yet saved. RegistraScheda at the end makes the window
 * available to the rest of the program.
 */
#include "main/jobcard/frmScheda.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/RiquadroAcquisto.h"
#include "main/jobcard/RiquadroApparecchio.h"
#include "main/jobcard/RiquadroEtichetta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/SchedaTabAnnotazioni.h"
#include "main/jobcard/SchedaTabCliente.h"
#include "main/jobcard/SchedaTabComunicazioni.h"
#include "main/jobcard/SchedaTabControlloQualita.h"
#include "main/jobcard/SchedaTabIngresso.h"
#include "main/jobcard/SchedaTabRicambi.h"
#include "main/jobcard/SchedaTabRiparazione.h"
#include "main/jobcard/SchedaTabVarie.h"
#include "main/jobcard/StampaScheda.h"

#include "platform/db/DbError.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TextCase.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

namespace fx::jobcard {

// Does not touch the database, so a window can be built before a connection exists. No data is
// shown until Form_Load.
frmScheda::frmScheda(frame::Contesto& contesto, const frame::ParametriScheda& p, QWidget* parent, ProfiloScheda profilo)
    : QDialog(parent), IDScheda(p.IDScheda), contesto_(contesto), profilo_(std::move(profilo)), servizi_(*this, *this, pagine_)
{
    setObjectName(QStringLiteral("frmScheda"));
    setWindowTitle(shared::titoloFinestra(shared::Programma::VistaPratica));
    // Creates the buttons and pages that the lines below connect, so it has to run first.
    costruisci();
    connect(cmdSalva_, &QPushButton::clicked, this, &frmScheda::cmdSalva_Click);
    connect(cmdStampa_, &QPushButton::clicked, this, &frmScheda::cmdStampa_Click);
    connect(cmdChiudi_, &QPushButton::clicked, this, &frmScheda::cmdChiudi_Click);
    // The pages get the card through its SchedaAperta side and not as the whole window. Each is
    // connected only once all the pages exist.
    SchedaAperta& scheda = *this;
    pagine_.ingresso->collega(scheda);
    pagine_.riparazione->collega(scheda);
    // The spare parts and quality control tabs exist only in profiles that ask for them; elsewhere
    // in this class too, their pointers are tested before use.
    if (pagine_.ricambi)
        pagine_.ricambi->collega(scheda);
    pagine_.varie->collega(scheda);
    pagine_.annotazioni->collega(scheda);
    pagine_.cliente->collega(scheda);
    pagine_.comunicazioni->collega(scheda);
    if (pagine_.cq)
        pagine_.cq->collega(scheda);
    for (SlotAllegato* a : pagine_.allegati) a->collega(scheda);
}

frmScheda::~frmScheda()
{
    // closeEvent may already have closed the connection. This covers a window destroyed without
    // that event, for example when Form_Load fails.
    Form_Unload();
}

// Usable only between Form_Load, which opens the connection, and Form_Unload.
db::Connection& frmScheda::connessione() const
{
    return stato_.conn.get();
}

namespace {

// A tab's page scrolls inside its tab, so the window fits a small screen and the buttons
// below the tabs stay in sight whatever the tab.
QScrollArea* scorrevole(QWidget* pagina)
{
    // The scroll area takes ownership of the page. Its name is the page's name plus "_scorre", and
    // sizeHint finds the areas by that ending, so the page must be named before it comes here.
    auto* s = new QScrollArea;
    s->setObjectName(pagina->objectName() + QStringLiteral("_scorre"));
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setWidget(pagina);
    return s;
}

// The opener's own captions of a few controls.
void testiVista(QDialog& finestra, const SchedaTabIngresso& ingresso)
{
    // Finds the control by object name and sets the caption its kind has. A name that is not
    // found, or that belongs to another kind of control, is passed over without an error.
    const auto imposta = [&finestra](const char* nome, const char* testo) {
        QWidget* w = finestra.findChild<QWidget*>(QString::fromLatin1(nome));
        const QString t = QString::fromUtf8(testo);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
    };
    imposta("chkConsegnatoSenzaDoc", "Riconsegnato senza documento");
    imposta("chkNoAnteprimaEtichetta", "Stampa direttamente");
    imposta("cmdSendSms", "Avviso SMS al cliente");
    imposta("cmdTogliCliente", "Togli cliente");
    imposta("FrameCentroAssistenza", "Centro Assistenza");
    imposta("Frame4", "Consegna Apparecchio di Cortesia");
    // The captions of the form rows: each is the buddy label of its control.
    const auto didascalia = [&finestra](const char* campo, const char* testo) {
        const QWidget* w = finestra.findChild<QWidget*>(QString::fromLatin1(campo));
        for (QLabel* l : finestra.findChildren<QLabel*>())
            if (w && l->buddy() == w)
                l->setText(QString::fromUtf8(testo));
    };
    // The label is reached through its buddy link, so a field whose label lost that link would
    // keep its general caption.
    didascalia("txtCostoAddebitato", "Addebitato al cliente");
    didascalia("txtComunicazioni", "Comunicazioni intercorse");
    didascalia("txtUbicazione", "Ubicazione dell'apparecchio");
    didascalia("txtRifDocRic", "Rif. Doc. Ulteriore");
    didascalia("txtSerialNumber3", "Nuovo codice seriale");
    // This label is recognised by how its text begins, so changing those first words on the page
    // also switches off the replacement.
    for (QLabel* l : ingresso.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("NON è")))
            l->setText(QStringLiteral(
                "Non è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento."));
}

frame::clsEnhTextBox* wrapper(QDialog* finestra, QLineEdit* box, const QString& tipo, bool obbligo, bool selAll)
{
    // The window is the parent and deletes the wrapper with itself, so callers may drop the
    // returned pointer unless they need it to connect a signal.
    auto* w = new frame::clsEnhTextBox(finestra);
    w->SetProp(box, tipo, obbligo, selAll);
    return w;
}

// The window's size and place on the screen.
void dimensiona(QDialog& finestra)
{
    // The size the card asks for, but never beyond the screen: the tabs scroll instead.
    const QSize voluto = finestra.sizeHint();
    // Uses the window's own screen, or the primary one. With no screen at all, the area below is
    // the wanted size itself.
    const QScreen* schermo = finestra.screen() ? finestra.screen() : QGuiApplication::primaryScreen();
    const QRect area = schermo ? schermo->availableGeometry() : QRect(QPoint(0, 0), voluto);
    // Room for the frame the window manager draws: its title bar and borders.
    const int barraTitolo = ui::twipsToPixelsY(500);
    // The size set by resize leaves out the frame, so the space for it is taken off by hand: a
    // border on both sides in width, the title bar and one border in height. At 96 dpi a pixel is
    // 15 twips, so the bar counts 33 pixels and a border 6.
    const int bordo = ui::twipsToPixelsX(90);
    finestra.resize(
        std::min(voluto.width(), area.width() - 2 * bordo), std::min(voluto.height(), area.height() - barraTitolo - bordo));
    // Centred on the screen, then a little to the right and down, as far as the screen allows.
    ui::centreOnScreen(&finestra);
    QPoint p = finestra.pos() + QPoint(ui::twipsToPixelsX(250), ui::twipsToPixelsY(250));
    // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide, with borders
    // of 6 and a window of 1000, x goes no further than 1920 - 12 - 1000 = 908. The outer max wins
    // when the window is too large, which keeps its left edge in view.
    p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - 2 * bordo - finestra.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - barraTitolo - bordo - finestra.height())));
    finestra.move(p);
}

} // namespace

// Creates the pages in tab order, then the buttons, then the links that need all of them: the
// attachment slots, the binding of controls by name and the starting tags.
void frmScheda::costruisci()
{
    ui::Form finestra(this);
    auto* tab = finestra.fill(new QTabWidget(this));
    tab->setObjectName(QStringLiteral("SSTab1"));
    // Names the page before wrapping it, because scorrevole builds the scroll area's name from it.
    const auto aggiungi = [tab](QWidget* pagina, const char* nome, const QString& titolo) {
        pagina->setObjectName(QString::fromLatin1(nome));
        tab->addTab(scorrevole(pagina), titolo);
    };
    PagineScheda& p = pagine_;
    p.ingresso = new SchedaTabIngresso(tab, profilo_);
    aggiungi(p.ingresso, "TabIngresso", QStringLiteral("Apparecchio in Entrata"));
    p.riparazione = new SchedaTabRiparazione(tab, profilo_);
    aggiungi(p.riparazione, "TabRiparazione", QStringLiteral("Riparazione"));
    if (profilo_.righeRicambi) {
        p.ricambi = new SchedaTabRicambi(tab);
        aggiungi(p.ricambi, "TabRicambi", QStringLiteral("Ricambi Utilizzati"));
    }
    p.varie = new SchedaTabVarie(tab, profilo_);
    aggiungi(p.varie, "TabVarie", QStringLiteral("Varie e Costi"));
    p.annotazioni = new SchedaTabAnnotazioni(tab, profilo_);
    aggiungi(p.annotazioni, "TabAnnotazioni", QStringLiteral("Annotazioni"));
    p.cliente = new SchedaTabCliente(tab);
    aggiungi(p.cliente, "TabCliente", QStringLiteral("Dati Del Cliente"));
    p.comunicazioni = new SchedaTabComunicazioni(tab, profilo_);
    aggiungi(p.comunicazioni, "TabComunicazioni", QStringLiteral("Comunicazioni"));
    if (profilo_.controlloQualita) {
        p.cq = new SchedaTabControlloQualita(tab);
        aggiungi(p.cq, "TabControlloQualita", QStringLiteral("C.Q."));
    }
    // Runs after the last page is added, since it searches the whole window for the controls to
    // rename.
    if (profilo_.colonne == InsiemeColonne::Vista)
        testiVista(*this, *p.ingresso);

    cmdStampa_ = ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("S&tampa"));
    cmdSalva_ = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva"));
    cmdChiudi_ = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    finestra.buttons({cmdStampa_, cmdSalva_, cmdChiudi_});

    // The position in this array is the position in DatiScheda::allegati. mostraDati and leggiDati
    // pair the two by index, so changing the order would show and save attachments under the wrong
    // field.
    for (std::size_t i = 0; i < 3; ++i) p.allegati[i] = p.ingresso->apparecchio->allegati[i];
    p.allegati[3] = p.ingresso->acquisto->allegato;
    p.allegati[4] = p.riparazione->allegato;
    p.allegati[5] = p.annotazioni->allegato;

    // Every column of the profile has its control: a renamed one stops the card here.
    campi_.bindChildren(tab);
    // The document type is left out because it goes through setTipoDocumento and tipoDocumento of
    // the purchase pane instead of being bound by name.
    QStringList nomiColonne;
    for (const ColonnaScheda& c : colonne())
        if (c.in(profilo_.colonne) && c.controllo != nomi::optTipoDocumento)
            nomiColonne << c.controllo;
    campi_.require(nomiColonne);

    // These boxes start with the tag 0. leggiDati copies the tags into the card next to the texts,
    // so each box needs a defined one even when no stored card supplies it.
    for (QLineEdit* b : {pagine_.cliente->txtCliente_NomeCognome, pagine_.ingresso->apparecchio->txtUbicazione,
             pagine_.varie->txtCommittente, pagine_.varie->txtID_CentroAss, pagine_.varie->txtRifDDTEntrata,
             pagine_.varie->txtRifDDTUscita, pagine_.varie->txtRifDDTEntrataComm, pagine_.varie->txtRifDDTUscitaComm,
             pagine_.ingresso->apparecchio->etichetta->txtCodBarre})
        ui::setTag(b, QStringLiteral("0"));
}

// Attaches the field checks and reads the settings and the operators. Form_Load calls it with the
// connection already open and blnCaricamento set, before any data is shown.
void frmScheda::ImpostaScheda()
{
    RiquadroApparecchio* apparecchio = pagine_.ingresso->apparecchio;
    const QString tipoData = QStringLiteral("Data");
    const QString numero = QStringLiteral("Numero");
    // Each entry gives the box, the kind of value and whether it is required; an empty kind is
    // plain text. A box that the profile does not have is null and is skipped.
    for (const auto& [box, tipo, obbligo] : {std::tuple{pagine_.ingresso->txtDataIngresso, tipoData, true},
             std::tuple{pagine_.ingresso->txtDataRiconsegna, tipoData, false},
             std::tuple{pagine_.ingresso->txtDataRiparazione, tipoData, false},
             std::tuple{pagine_.ingresso->acquisto->txtDataDocAcquisto, tipoData, false},
             std::tuple{pagine_.ingresso->txtDataOrdine, tipoData, false},
             std::tuple{pagine_.varie->txtDataPreventivo, tipoData, true},
             std::tuple{pagine_.ingresso->txtDataPrevRip, tipoData, false}, std::tuple{apparecchio->txtModello, QString(), true}})
        if (box)
            wrapper(this, box, tipo, obbligo, true);
    for (QLineEdit* box : {pagine_.ingresso->acquisto->txtNumeroDocumento, pagine_.riparazione->txtTecnicoCheHaConcluso,
             pagine_.ingresso->txtNumOrdine, pagine_.annotazioni->txtSost_MarcaModello, pagine_.annotazioni->txtSost_SerialNumber,
             pagine_.cliente->txtCliente_NomeCognome, pagine_.cliente->txtCliente_Indirizzo, pagine_.cliente->txtCliente_Citta,
             pagine_.cliente->txtCliente_NumeroTelefono, pagine_.cliente->txtCliente_Email, pagine_.varie->txtRifDocRic})
        if (box)
            wrapper(this, box, QString(), false, true);
    // The two serial numbers report to the device pane, which has its own reaction to a change;
    // the third, on the repair page, only marks the card as modified.
    connect(wrapper(this, apparecchio->txtSerialNumber, QString(), false, true), &frame::clsEnhTextBox::Changed, apparecchio,
        &RiquadroApparecchio::txtSerialNumberW_Changed);
    connect(wrapper(this, apparecchio->txtSerialNumber2, QString(), false, true), &frame::clsEnhTextBox::Changed, apparecchio,
        &RiquadroApparecchio::txtSerialNumber2W_Changed);
    connect(wrapper(this, pagine_.riparazione->txtSerialNumber3, QString(), false, true), &frame::clsEnhTextBox::Changed, this,
        &frmScheda::SegnaModificato);
    // The customer page itself handles the events of the phone box.
    pagine_.cliente->txtCliente_NumeroTelefono->installEventFilter(pagine_.cliente);
    // The four amounts are numbers shown formatted. There is no null test here, so each profile
    // must have these boxes.
    for (const auto& [box, obbligo] :
        {std::pair{pagine_.varie->txtCostoSubito, false}, std::pair{pagine_.varie->txtCostoAddebitato, false},
            std::pair{pagine_.varie->txtAccontoRiparazione, false}, std::pair{pagine_.varie->txtCostoPreventivo, true}}) {
        frame::clsEnhTextBox* w = wrapper(this, box, numero, obbligo, true);
        w->setFormatta(true);
        // A change to the estimate's cost can change the estimate's date. The rule runs on a copy
        // of the card read from the screen, and only the date is written back; stato_.dati stays
        // as it was until a save.
        if (box == pagine_.varie->txtCostoPreventivo)
            connect(w, &frame::clsEnhTextBox::Changed, this, [this] {
                // Showing a stored cost while loading must not touch its stored date.
                if (blnCaricamento)
                    return;
                DatiScheda d = leggiDati();
                preventivoCambiato(d, QDate::currentDate());
                pagine_.varie->txtDataPreventivo->setText(d.testo(nomi::txtDataPreventivo));
                SegnaModificato();
            });
    }
    // Changing a transport document's reference by hand sets its tag back to 0, so the new text is
    // not saved with the tag of the document it named before.
    for (QLineEdit* b : {pagine_.varie->txtRifDDTEntrata, pagine_.varie->txtRifDDTUscita, pagine_.varie->txtRifDDTEntrataComm,
             pagine_.varie->txtRifDDTUscitaComm})
        connect(wrapper(this, b, QString(), false, true), &frame::clsEnhTextBox::Changed, this, [this, b] {
            ui::setTag(b, QStringLiteral("0"));
            SegnaModificato();
        });
    connect(wrapper(this, apparecchio->etichetta->txtCodBarre, QString(), false, false), &frame::clsEnhTextBox::Changed,
        apparecchio->etichetta, &RiquadroEtichetta::txtCodBarreW_Changed);

    // Upper case and the hidden internal notes hold for every operator.
    stato_.imp = leggiImpostazioni(connessione(), profilo_.impostazioniRichieste);
    if (stato_.imp.noteInterneProtette)
        pagine_.annotazioni->nascondiNoteInterne();
    QComboBox* operatori = apparecchio->cboNomeOperatore;
    operatori->clear();
    // A blank first entry, so that a card can be shown with no operator.
    operatori->addItem(QString());
    // In SQL a null name does not satisfy the comparison either, so neither empty nor null names
    // reach the list.
    auto rs = connessione().openRecordset(
        QStringLiteral("Select * From TOperatori Where NomeOperatore <> '' Order By NomeOperatore"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString nome = italian::text(rs->value(QStringLiteral("NomeOperatore")));
        operatori->addItem(stato_.imp.tutteMaiuscole ? upperCase(nome) : nome);
    }
    // Other operators see the name but cannot change it; leggiDati still reads it from the
    // disabled list.
    operatori->setEnabled(contesto_.UtenteAmministratore());
}

// The order matters: connection, settings, lists, data, and last the signals that react to edits.
// An error on the way leaves this method, and RegistraScheda's factory then drops the window
// before it is shown.
void frmScheda::Form_Load()
{
    RiquadroApparecchio* apparecchio = pagine_.ingresso->apparecchio;
    stato_.conn.setConnectionString(contesto_.StrConnessioneCorrente);
    stato_.conn.open();
    // From here to the reset below, SegnaModificato and the estimate's reaction do nothing, so
    // filling the controls does not count as editing.
    blnCaricamento = true;
    ImpostaScheda();
    apparecchio->CaricaComboMarche(connessione());
    apparecchio->CaricaComboTipi(connessione());
    pagine_.ingresso->CaricaComboStati(connessione(), stato_.imp.statoPredefinito);
    const QDate oggi = QDate::currentDate();
    // ID 0 stands for a new card, filled from the settings, the current operator and today's date.
    stato_.dati = IDScheda == 0
        ? nuovaScheda(connessione(), stato_.imp, contesto_.NomeOperatoreCorrente, oggi, profilo_)
        : caricaScheda(connessione(), IDScheda, stato_.imp, contesto_.NomeOperatoreCorrente, oggi, profilo_);
    mostraDati(stato_.dati);
    QComboBox* stati = pagine_.ingresso->cboStatoRip;
    // The state shown at load; the save compares against it to tell whether the state changed. A
    // new card uses 0, so if its default state stands at entry 2, the save is told of a change.
    intStatoCaricato = IDScheda != 0 && stati->currentIndex() >= 0 ? stati->currentIndex() : 0;
    QComboBox* tipi = apparecchio->cboTipoApparecchio;
    blnCaricamento = false;
    if (pagine_.ricambi) {
        // The grid is prepared first, then the rows are read into stato_.ricambi, then shown. For
        // a new card the rows are asked for with ID 0.
        pagine_.ricambi->InizializzaRicambi();
        stato_.ricambi.CaricaRicambi(connessione(), IDScheda);
        pagine_.ricambi->mostraRicambi();
    }

    // The reactions start once the card is on screen.
    connect(stati, &QComboBox::currentIndexChanged, pagine_.ingresso, &SchedaTabIngresso::cboStatoRip_Click);
    // This signal fires only for the operator's choice, while currentIndexChanged above also fires
    // when the program sets the index. That one therefore has to be connected after mostraDati.
    connect(tipi, &QComboBox::activated, apparecchio, &RiquadroApparecchio::cboTipoApparecchio_Click);
    if (pagine_.cq)
        connect(pagine_.cq->chkAttivaCQ, &QCheckBox::clicked, pagine_.cq, &SchedaTabControlloQualita::chkAttivaCQ_Click);
    connect(pagine_.ingresso->chkRiconsegnato, &QCheckBox::clicked, pagine_.ingresso, &SchedaTabIngresso::chkRiconsegnato_Click);
    connect(pagine_.ingresso->chkisFarePreventivo, &QCheckBox::clicked, pagine_.ingresso,
        &SchedaTabIngresso::chkisFarePreventivo_Click);
    if (pagine_.varie->chkDaFatturare)
        connect(pagine_.varie->chkDaFatturare, &QCheckBox::clicked, pagine_.varie, &SchedaTabVarie::chkDaFatturare_Click);
    // Every edit by the operator marks the card modified, so nothing is lost silently at close.
    // The card number is no edit of the card until it is confirmed: a number put back (not a
    // number, not confirmed, held by another card) leaves the card as it was, and a confirmed
    // one marks the card as it is saved.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != pagine_.ingresso->txtNumScheda)
            connect(e, &QLineEdit::textEdited, this, &frmScheda::SegnaModificato);
    // QPlainTextEdit has no signal for typed text only, so text that the program puts in one of
    // these boxes after loading also marks the card.
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        connect(e, &QPlainTextEdit::textChanged, this, &frmScheda::SegnaModificato);
    // The box for printing labels without a preview is a printing choice and not a field of the
    // card, so it does not mark it.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        if (c != apparecchio->etichetta->chkNoAnteprimaEtichetta)
            connect(c, &QCheckBox::clicked, this, &frmScheda::SegnaModificato);
    // The device type marks the card itself, unless the operator takes the choice back.
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c != tipi)
            connect(c, &QComboBox::activated, this, &frmScheda::SegnaModificato);
    for (QRadioButton* o : findChildren<QRadioButton*>()) connect(o, &QRadioButton::clicked, this, &frmScheda::SegnaModificato);
    // Last, so that the size is taken with the lists and fields already filled.
    dimensiona(*this);
}

QSize frmScheda::sizeHint() const
{
    // As large as the longest tab asks: the pages, a scroll bar beside them for a screen too
    // small for them, and what the tab bar, the buttons and the margins take around them.
    QSize pagine;
    QSize aree;
    int barra = 0;
    // Only the areas made by scorrevole count; other scroll areas inside the pages are left out by
    // the name's ending.
    for (const QScrollArea* s : findChildren<QScrollArea*>())
        if (s->widget() && s->objectName().endsWith(QLatin1String("_scorre"))) {
            // Width and height are maximised separately: pages of 900 x 600 and 800 x 700 give 900
            // x 700.
            pagine = pagine.expandedTo(s->widget()->sizeHint());
            aree = aree.expandedTo(s->sizeHint());
            barra = s->verticalScrollBar()->sizeHint().width();
        }
    // Before the tabs exist there is nothing to measure.
    if (aree.isEmpty())
        return QDialog::sizeHint();
    // QScrollArea limits its own size hint, so the dialog's hint alone would be too small for long
    // pages. The difference between the two hints is what surrounds the pages. With pages of 900 x
    // 700, a bar of 16, a dialog hint of 640 x 520 and areas of 600 x 420, the result is 916 x 700
    // plus 40 x 100, that is 956 x 800. A negative difference counts as zero.
    return pagine + QSize(barra, 0) + (QDialog::sizeHint() - aree).expandedTo(QSize(0, 0));
}

// Writes the card to the controls by column name. It does not set blnCaricamento itself; the
// caller must, or the texts shown could count as edits.
void frmScheda::mostraDati(const DatiScheda& d)
{
    RiquadroApparecchio* apparecchio = pagine_.ingresso->apparecchio;
    for (const auto& [nome, testo] : d.testi) {
        if (nome == nomi::optTipoDocumento)
            continue;
        // A check box is ticked only by the exact text 1; anything else, empty included, leaves it
        // clear.
        if (campi_.isCheck(nome))
            campi_.setChecked(nome, testo == QLatin1String("1"));
        else
            campi_.setText(nome, testo);
    }
    // The tags follow the texts on purpose: a change in a transport document box resets its tag to
    // 0 even while loading, so in the opposite order the stored tag could be lost.
    for (const auto& [nome, tag] : d.tag) campi_.setTag(nome, tag);
    pagine_.ingresso->acquisto->setTipoDocumento(d.testo(nomi::optTipoDocumento));
    apparecchio->scegliTipoEMarca(d);
    QComboBox* stati = pagine_.ingresso->cboStatoRip;
    // The code is the part of an entry before " - ", so "3 - Pronto" matches the tag 3. A new card
    // keeps the default that the list was filled with, and a stored code that is not listed leaves
    // the selection alone.
    for (int i = 0; i < stati->count() && d.idScheda != 0; ++i)
        if (stati->itemText(i).section(QStringLiteral(" - "), 0, 0) == d.tagDi(nomi::cboStatoRip)) {
            stati->setCurrentIndex(i);
            break;
        }
    // Stops at the shorter of the two, so a card with fewer attachments than slots leaves the
    // remaining slots untouched.
    for (std::size_t i = 0; i < d.allegati.size() && i < pagine_.allegati.size(); ++i)
        pagine_.allegati[i]->txtAttachment->setText(d.allegati[i]);
    pagine_.riparazione->mostraCodici(QStringList(d.codiciRicambi.begin(), d.codiciRicambi.end()));
    apparecchio->SelezionaOperatore(d.testo(nomi::cboNomeOperatore), profilo_.operatoreEsatto);
    if (pagine_.cq) {
        pagine_.cq->riempi(d.righeCQ);
        pagine_.cq->mostraGriglia(d.spuntato(nomi::chkAttivaCQ));
    }
    // Called last, when the other fields already show the card.
    pagine_.ingresso->caricato(d);
}

// Starts from the card as loaded and overwrites what the screen holds, so values without a control
// survive. Only names already present in testi and tag are read by the loops, so a column missing
// from the loaded data is not picked up from its control. The spare part rows are not read here;
// cmdSalva_Click adds them.
DatiScheda frmScheda::leggiDati() const
{
    RiquadroApparecchio* apparecchio = pagine_.ingresso->apparecchio;
    DatiScheda d = stato_.dati;
    for (auto& [nome, testo] : d.testi) {
        if (nome == nomi::optTipoDocumento)
            continue;
        testo = campi_.isCheck(nome) ? QString::number(campi_.checked(nome) ? 1 : 0) : campi_.text(nome);
    }
    // The lists' tags are their chosen entries, read below.
    for (auto& [nome, tag] : d.tag)
        if (!qobject_cast<const QComboBox*>(campi_.control(nome)))
            tag = campi_.tag(nome);
    d.testi[nomi::optTipoDocumento] = pagine_.ingresso->acquisto->tipoDocumento();
    // These lists save the data behind the chosen entry, not its text; no choice gives an empty
    // tag.
    for (const auto& [lista, nome] :
        {std::pair{apparecchio->cboTipoApparecchio, nomi::cboTipoApparecchio}, std::pair{apparecchio->cboMarca, nomi::cboMarca}})
        d.tag[nome] = lista->currentIndex() < 0 ? QString() : lista->currentData().toString();
    // A stored state the list does not hold (an older release's code) stays while the list shows
    // the choice it showed at the load.
    QComboBox* stati = pagine_.ingresso->cboStatoRip;
    // A new card has no stored state to protect, so it takes the chosen one directly.
    bool nellaLista = d.idScheda == 0;
    for (int i = 0; i < stati->count() && !nellaLista; ++i)
        nellaLista = stati->itemText(i).section(QStringLiteral(" - "), 0, 0) == d.tagDi(nomi::cboStatoRip);
    // Example: a stored code 9 that is not in the list, loaded while the list stands at entry 0.
    // The tag stays 9 as long as entry 0 is shown, and choosing entry 2 replaces it with that
    // entry's code.
    if (nellaLista || stati->currentIndex() != intStatoCaricato)
        d.tag[nomi::cboStatoRip] = stati->currentText().section(QStringLiteral(" - "), 0, 0);
    d.testi[nomi::cboNomeOperatore] = apparecchio->cboNomeOperatore->currentText();
    for (std::size_t i = 0; i < d.allegati.size() && i < pagine_.allegati.size(); ++i)
        d.allegati[i] = pagine_.allegati[i]->txtAttachment->text();
    const QStringList codici = pagine_.riparazione->codici();
    d.codiciRicambi.assign(codici.begin(), codici.end());
    // Puts the check results from the screen into the rows that came with the card.
    if (pagine_.cq)
        pagine_.cq->leggiEsiti(d.righeCQ);
    return d;
}

// Does nothing during loading or when the card is already marked, so the button is coloured once.
// The save undoes both the flag and the colour.
void frmScheda::SegnaModificato()
{
    if (blnCaricamento || blnModificato)
        return;
    blnModificato = true;
    QPalette p = cmdSalva_->palette();
    p.setColor(QPalette::Button, GialloChiaro);
    cmdSalva_->setPalette(p);
    // Some styles do not paint a button with its palette colour unless the background is filled.
    cmdSalva_->setAutoFillBackground(true);
}

// Returns true only when the card is stored, which cmdStampa_Click relies on before printing. The
// other two buttons are hidden while it works, and each way out shows them again before a message
// appears.
bool frmScheda::cmdSalva_Click()
{
    cmdChiudi_->hide();
    cmdStampa_->hide();
    try {
        // The courtesy device goes into the printed notes before the card is read for the save.
        if (connessione().scalar(QStringLiteral("Select AppCortesiaAutomaticoNote From TImpostazioni")).toBool())
            pagine_.annotazioni->cmdAppCortesiaNote_Click();
    } catch (const std::exception& e) {
        cmdChiudi_->show();
        cmdStampa_->show();
        ui::MsgBox(errorTextAtLine(e), ui::OkOnly, QStringLiteral("Errore"));
        return false;
    }
    // Works on a copy, so after a failed save stato_.dati still holds the card as last loaded or
    // saved, and the screen keeps the operator's edits.
    DatiScheda d = leggiDati();
    d.ricambi = stato_.ricambi.daSalvare();
    SalvataggioScheda salvataggio(connessione(), stato_.imp, contesto_.NomeOperatoreCorrente, profilo_);
    salvataggio.setPasso(stato_.passoSalvataggio);
    // The second argument says whether the state differs from the one noted at load.
    const EsitoSalvataggio esito
        = salvataggio.salva(d, pagine_.ingresso->cboStatoRip->currentIndex() != intStatoCaricato, QDate::currentDate());
    cmdChiudi_->show();
    cmdStampa_->show();
    if (!esito.riuscito) {
        ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Errore"));
        return false;
    }
    // This notice accompanies a save that succeeded, so it is shown and the method goes on.
    if (!esito.avvisoLog.isEmpty())
        ui::MsgBox(esito.avvisoLog, ui::Exclamation, QStringLiteral("Attenzione"));
    stato_.dati = d;
    // For a new card the ID changes here from 0 to the stored one, so a print or a second save
    // works on that card.
    IDScheda = d.idScheda;
    // The number, the number's tag and two dates are shown again as the save left them. The flag
    // keeps this from marking the card modified straight after it was saved.
    blnCaricamento = true;
    pagine_.ingresso->txtNumScheda->setText(d.testo(nomi::txtNumScheda));
    pagine_.ingresso->txtDataIngresso->setText(d.testo(nomi::txtDataIngresso));
    pagine_.ingresso->acquisto->txtDataDocAcquisto->setText(d.testo(nomi::txtDataDocAcquisto));
    ui::setTag(pagine_.ingresso->txtNumScheda, d.tagDi(nomi::txtNumScheda));
    blnCaricamento = false;
    blnModificato = false;
    stato_.ricambi.blnRicambiModificati = false;
    // The close button's colours never change, so its palette serves to remove the yellow. The
    // bold font stays on as a sign that the card was saved in this window.
    cmdSalva_->setPalette(cmdChiudi_->palette());
    QFont f = cmdSalva_->font();
    f.setBold(true);
    cmdSalva_->setFont(f);
    return true;
}

void frmScheda::cmdStampa_Click()
{
    // The opener prints a stored card as it is; a card never stored is saved first anyway.
    const bool salva = profilo_.salvaSempreInStampa || blnModificato || IDScheda == 0;
    // A failed save has already shown its message, so printing just stops; otherwise the paper
    // would not match the stored card.
    if (salva && !cmdSalva_Click())
        return;
    frame::Intercetta([&] {
        StampaScheda stampa(connessione(), contesto_.StrConnessioneCorrente, contesto_.CartellaProgramma, profilo_);
        stampa.setSenzaStampante(anteprimaSenzaStampante);
        // The tick on the screen decides whether the card is printed as returned, which selects
        // between the return module and the intake one. IDScheda is read after the save above, so
        // a new card already has its ID.
        stampa.stampa(IDScheda, pagine_.ingresso->chkRiconsegnato->isChecked());
    });
}

void frmScheda::cmdChiudi_Click()
{
    // Only an unsaved card asks, and No keeps the window open. Any other way through ends with
    // Accepted, so the dialog's result does not tell whether the card was saved.
    if (blnModificato
        && ui::MsgBox(
               QStringLiteral("I dati risultano modificati, uscire senza salvare?"), ui::YesNo, QStringLiteral("Attenzione"))
            == ui::MsgBoxResult::No)
        return;
    done(QDialog::Accepted);
}

void frmScheda::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape. Here the key closes an unchanged card and does
    // nothing on a modified one, so a stray key press cannot discard edits.
    if (event->key() == Qt::Key_Escape) {
        if (!blnModificato)
            cmdChiudi_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmScheda::closeEvent(QCloseEvent* event)
{
    // The connection is closed with the window, even if the object lives on for a while.
    Form_Unload();
    event->accept();
}

void frmScheda::Form_Unload()
{
    // Reached from closeEvent and again from the destructor, so closing an already closed
    // connection must stay harmless.
    stato_.conn.close();
}

// Registers three things: how to close the open cards, how to build the window, and how to open a
// card by its ID. It has to run before another window asks for a card.
void RegistraScheda()
{
    frame::Finestre::registra(frame::Finestra::Scheda, {}, [] {
        // topLevelWidgets() returns its own list, so closing a window does not disturb the loop.
        // Hidden cards are skipped.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* scheda = qobject_cast<frmScheda*>(w); scheda && scheda->isVisible())
                scheda->close();
    });
    // A failure to open the card reaches the opener, before the window shows.
    frame::RegistroFinestre::registra({QStringLiteral("Fixora"), QStringLiteral("frmScheda"), QString(),
        frame::GenereFinestra::Record, true, [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            // The unique_ptr owns the window until it is returned: if Form_Load throws, the window
            // is destroyed and its destructor closes the connection. The key of the request is the
            // card's ID, with 0 for a new card, and the profile is the default one.
            auto s = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{a.chiave}, a.padre);
            s->Form_Load();
            return s;
        }});
    // Opening by ID goes through the registry under the same two names as above, so both ways end
    // in the factory that loads the card. The ID arrives there as the key.
    frame::Finestre::registraScheda([](const frame::ParametriScheda& p, QWidget* padre) {
        frame::RegistroFinestre::apri(QStringLiteral("Fixora"), QStringLiteral("frmScheda"), {{}, p.IDScheda, padre});
    });
}

} // namespace fx::jobcard
