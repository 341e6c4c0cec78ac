#include "main/jobcard/frmScheda.h"

#include "main/jobcard/NomiControlli.h"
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

#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/programma/Errori.h"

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

frmScheda::frmScheda(frame::Contesto& contesto, const frame::ParametriScheda& p, QWidget* parent, ProfiloScheda profilo)
    : QDialog(parent), IDScheda(p.IDScheda), contesto_(contesto), profilo_(std::move(profilo))
{
    setObjectName(QStringLiteral("frmScheda"));
    setWindowTitle(QStringLiteral("Scheda Apparecchio"));
    costruisci();
    connect(cmdSalva_, &QPushButton::clicked, this, &frmScheda::cmdSalva_Click);
    connect(cmdStampa_, &QPushButton::clicked, this, &frmScheda::cmdStampa_Click);
    connect(cmdChiudi_, &QPushButton::clicked, this, &frmScheda::cmdChiudi_Click);
    SchedaAperta& scheda = *this;
    ingresso_->collega(scheda);
    riparazione_->collega(scheda);
    if (ricambiTab_)
        ricambiTab_->collega(scheda);
    varie_->collega(scheda);
    annotazioni_->collega(scheda);
    cliente_->collega(scheda);
    comunicazioni_->collega(scheda);
    if (cq_)
        cq_->collega(scheda);
    for (SlotAllegato* a : allegati_) a->collega(scheda);
}

frmScheda::~frmScheda()
{
    Form_Unload();
}

namespace {

// A tab's page scrolls inside its tab, so the window fits a small screen and the buttons
// below the tabs stay in sight whatever the tab.
QScrollArea* scorrevole(QWidget* pagina)
{
    auto* s = new QScrollArea;
    s->setObjectName(pagina->objectName() + QStringLiteral("_scorre"));
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setWidget(pagina);
    return s;
}

} // namespace

void frmScheda::costruisci()
{
    ui::Form finestra(this);
    auto* tab = finestra.fill(new QTabWidget(this));
    tab->setObjectName(QStringLiteral("SSTab1"));
    const auto aggiungi = [tab](QWidget* pagina, const char* nome, const QString& titolo) {
        pagina->setObjectName(QString::fromLatin1(nome));
        tab->addTab(scorrevole(pagina), titolo);
    };
    ingresso_ = new SchedaTabIngresso(tab, profilo_);
    aggiungi(ingresso_, "TabIngresso", QStringLiteral("Apparecchio in Entrata"));
    riparazione_ = new SchedaTabRiparazione(tab, profilo_);
    aggiungi(riparazione_, "TabRiparazione", QStringLiteral("Riparazione"));
    ricambiTab_ = nullptr;
    if (profilo_.righeRicambi) {
        ricambiTab_ = new SchedaTabRicambi(tab);
        aggiungi(ricambiTab_, "TabRicambi", QStringLiteral("Ricambi Utilizzati"));
    }
    varie_ = new SchedaTabVarie(tab, profilo_);
    aggiungi(varie_, "TabVarie", QStringLiteral("Varie e Costi"));
    annotazioni_ = new SchedaTabAnnotazioni(tab, profilo_);
    aggiungi(annotazioni_, "TabAnnotazioni", QStringLiteral("Annotazioni"));
    cliente_ = new SchedaTabCliente(tab);
    aggiungi(cliente_, "TabCliente", QStringLiteral("Dati Del Cliente"));
    comunicazioni_ = new SchedaTabComunicazioni(tab, profilo_);
    aggiungi(comunicazioni_, "TabComunicazioni", QStringLiteral("Comunicazioni"));
    cq_ = nullptr;
    if (profilo_.controlloQualita) {
        cq_ = new SchedaTabControlloQualita(tab);
        aggiungi(cq_, "TabControlloQualita", QStringLiteral("C.Q."));
    }
    if (profilo_.colonne == InsiemeColonne::Vista)
        testiVista();

    cmdStampa_ = ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("S&tampa"));
    cmdSalva_ = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva"));
    cmdChiudi_ = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    finestra.buttons({cmdStampa_, cmdSalva_, cmdChiudi_});

    for (std::size_t i = 0; i < 4; ++i) allegati_[i] = ingresso_->allegati[i];
    allegati_[4] = riparazione_->allegato;
    allegati_[5] = annotazioni_->allegato;

    // Every column of the profile has its control: a renamed one stops the card here.
    campi_.bindChildren(tab);
    QStringList nomiColonne;
    for (const ColonnaScheda& c : colonne())
        if (c.in(profilo_.colonne) && c.controllo != nomi::optTipoDocumento)
            nomiColonne << c.controllo;
    campi_.require(nomiColonne);

    for (QLineEdit* b : {cliente_->txtCliente_NomeCognome, ingresso_->txtUbicazione, varie_->txtCommittente,
             varie_->txtID_CentroAss, varie_->txtRifDDTEntrata, varie_->txtRifDDTUscita, varie_->txtRifDDTEntrataComm,
             varie_->txtRifDDTUscitaComm, ingresso_->txtCodBarre})
        ui::setTag(b, QStringLiteral("0"));
}

void frmScheda::testiVista()
{
    const auto imposta = [this](const char* nome, const char* testo) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(nome));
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
    const auto didascalia = [this](const char* campo, const char* testo) {
        const QWidget* w = findChild<QWidget*>(QString::fromLatin1(campo));
        for (QLabel* l : findChildren<QLabel*>())
            if (w && l->buddy() == w)
                l->setText(QString::fromUtf8(testo));
    };
    didascalia("txtCostoAddebitato", "Addebitato al cliente");
    didascalia("txtComunicazioni", "Comunicazioni intercorse");
    didascalia("txtUbicazione", "Ubicazione dell'apparecchio");
    didascalia("txtRifDocRic", "Rif. Doc. Ulteriore");
    didascalia("txtSerialNumber3", "Nuovo codice seriale");
    for (QLabel* l : ingresso_->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("NON è")))
            l->setText(QStringLiteral(
                "Non è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento."));
}

frame::clsEnhTextBox* frmScheda::wrapper(QLineEdit* box, const QString& tipo, bool obbligo, bool selAll)
{
    auto* w = new frame::clsEnhTextBox(this);
    w->SetProp(box, tipo, obbligo, selAll);
    return w;
}

void frmScheda::ImpostaScheda()
{
    const QString tipoData = QStringLiteral("Data");
    const QString numero = QStringLiteral("Numero");
    for (const auto& [box, tipo, obbligo] :
        {std::tuple{ingresso_->txtDataIngresso, tipoData, true}, std::tuple{ingresso_->txtDataRiconsegna, tipoData, false},
            std::tuple{ingresso_->txtDataRiparazione, tipoData, false},
            std::tuple{ingresso_->txtDataDocAcquisto, tipoData, false}, std::tuple{ingresso_->txtDataOrdine, tipoData, false},
            std::tuple{varie_->txtDataPreventivo, tipoData, true}, std::tuple{ingresso_->txtDataPrevRip, tipoData, false},
            std::tuple{ingresso_->txtModello, QString(), true}})
        if (box)
            wrapper(box, tipo, obbligo, true);
    for (QLineEdit* box : {ingresso_->txtNumeroDocumento, riparazione_->txtTecnicoCheHaConcluso, ingresso_->txtNumOrdine,
             annotazioni_->txtSost_MarcaModello, annotazioni_->txtSost_SerialNumber, cliente_->txtCliente_NomeCognome,
             cliente_->txtCliente_Indirizzo, cliente_->txtCliente_Citta, cliente_->txtCliente_NumeroTelefono,
             cliente_->txtCliente_Email, varie_->txtRifDocRic})
        if (box)
            wrapper(box, QString(), false, true);
    connect(wrapper(ingresso_->txtSerialNumber, QString(), false, true), &frame::clsEnhTextBox::Changed, ingresso_,
        &SchedaTabIngresso::txtSerialNumberW_Changed);
    connect(wrapper(ingresso_->txtSerialNumber2, QString(), false, true), &frame::clsEnhTextBox::Changed, ingresso_,
        &SchedaTabIngresso::txtSerialNumber2W_Changed);
    connect(wrapper(riparazione_->txtSerialNumber3, QString(), false, true), &frame::clsEnhTextBox::Changed, this,
        &frmScheda::SegnaModificato);
    cliente_->txtCliente_NumeroTelefono->installEventFilter(cliente_);
    for (const auto& [box, obbligo] : {std::pair{varie_->txtCostoSubito, false}, std::pair{varie_->txtCostoAddebitato, false},
             std::pair{varie_->txtAccontoRiparazione, false}, std::pair{varie_->txtCostoPreventivo, true}}) {
        frame::clsEnhTextBox* w = wrapper(box, numero, obbligo, true);
        w->setFormatta(true);
        if (box == varie_->txtCostoPreventivo)
            connect(w, &frame::clsEnhTextBox::Changed, this, [this] {
                if (blnCaricamento)
                    return;
                DatiScheda d = leggiDati();
                preventivoCambiato(d, QDate::currentDate());
                varie_->txtDataPreventivo->setText(d.testo(nomi::txtDataPreventivo));
                SegnaModificato();
            });
    }
    for (QLineEdit* b :
        {varie_->txtRifDDTEntrata, varie_->txtRifDDTUscita, varie_->txtRifDDTEntrataComm, varie_->txtRifDDTUscitaComm})
        connect(wrapper(b, QString(), false, true), &frame::clsEnhTextBox::Changed, this, [this, b] {
            ui::setTag(b, QStringLiteral("0"));
            SegnaModificato();
        });
    connect(wrapper(ingresso_->txtCodBarre, QString(), false, false), &frame::clsEnhTextBox::Changed, ingresso_,
        &SchedaTabIngresso::txtCodBarreW_Changed);

    // Upper case and the hidden internal notes hold for every operator.
    imp_ = leggiImpostazioni(*conn_, profilo_.impostazioniRichieste);
    if (imp_.noteInterneProtette)
        annotazioni_->nascondiNoteInterne();
    QComboBox* operatori = ingresso_->cboNomeOperatore;
    operatori->clear();
    operatori->addItem(QString());
    auto rs = conn_->openRecordset(QStringLiteral("Select * From TOperatori Where NomeOperatore <> '' Order By NomeOperatore"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString nome = italian::text(rs->value(QStringLiteral("NomeOperatore")));
        operatori->addItem(imp_.tutteMaiuscole ? nome.toUpper() : nome);
    }
    operatori->setEnabled(contesto_.UtenteAmministratore());
}

void frmScheda::Form_Load()
{
    conn_ = db::Connection::open(contesto_.StrConnessioneCorrente);
    blnCaricamento = true;
    ImpostaScheda();
    ingresso_->CaricaComboMarche(*conn_);
    ingresso_->CaricaComboTipi(*conn_);
    ingresso_->CaricaComboStati(*conn_, imp_.statoPredefinito);
    const QDate oggi = QDate::currentDate();
    dati_ = IDScheda == 0 ? nuovaScheda(*conn_, imp_, operatore(), oggi, profilo_)
                          : caricaScheda(*conn_, IDScheda, imp_, operatore(), oggi, profilo_);
    mostraDati(dati_);
    QComboBox* stati = ingresso_->cboStatoRip;
    intStatoCaricato = IDScheda != 0 && stati->currentIndex() >= 0 ? stati->currentIndex() : 0;
    QComboBox* tipi = ingresso_->cboTipoApparecchio;
    blnCaricamento = false;
    if (ricambiTab_) {
        ricambiTab_->InizializzaRicambi();
        ricambi_.CaricaRicambi(*conn_, IDScheda);
        ricambiTab_->mostraRicambi();
    }

    // The reactions start once the card is on screen.
    connect(stati, &QComboBox::currentIndexChanged, ingresso_, &SchedaTabIngresso::cboStatoRip_Click);
    connect(tipi, &QComboBox::activated, ingresso_, &SchedaTabIngresso::cboTipoApparecchio_Click);
    if (cq_)
        connect(cq_->chkAttivaCQ, &QCheckBox::clicked, cq_, &SchedaTabControlloQualita::chkAttivaCQ_Click);
    connect(ingresso_->chkRiconsegnato, &QCheckBox::clicked, ingresso_, &SchedaTabIngresso::chkRiconsegnato_Click);
    connect(ingresso_->chkisFarePreventivo, &QCheckBox::clicked, ingresso_, &SchedaTabIngresso::chkisFarePreventivo_Click);
    if (varie_->chkDaFatturare)
        connect(varie_->chkDaFatturare, &QCheckBox::clicked, varie_, &SchedaTabVarie::chkDaFatturare_Click);
    // Every edit by the operator marks the card modified, so nothing is lost silently at close.
    for (QLineEdit* e : findChildren<QLineEdit*>()) connect(e, &QLineEdit::textEdited, this, &frmScheda::SegnaModificato);
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        connect(e, &QPlainTextEdit::textChanged, this, &frmScheda::SegnaModificato);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        if (c != ingresso_->chkNoAnteprimaEtichetta)
            connect(c, &QCheckBox::clicked, this, &frmScheda::SegnaModificato);
    // The device type marks the card itself, unless the operator takes the choice back.
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c != tipi)
            connect(c, &QComboBox::activated, this, &frmScheda::SegnaModificato);
    for (QRadioButton* o : findChildren<QRadioButton*>()) connect(o, &QRadioButton::clicked, this, &frmScheda::SegnaModificato);
    dimensiona();
}

QSize frmScheda::sizeHint() const
{
    // As large as the longest tab asks: the pages, a scroll bar beside them for a screen too
    // small for them, and what the tab bar, the buttons and the margins take around them.
    QSize pagine;
    QSize aree;
    int barra = 0;
    for (const QScrollArea* s : findChildren<QScrollArea*>())
        if (s->widget() && s->objectName().endsWith(QLatin1String("_scorre"))) {
            pagine = pagine.expandedTo(s->widget()->sizeHint());
            aree = aree.expandedTo(s->sizeHint());
            barra = s->verticalScrollBar()->sizeHint().width();
        }
    if (aree.isEmpty())
        return QDialog::sizeHint();
    return pagine + QSize(barra, 0) + (QDialog::sizeHint() - aree).expandedTo(QSize(0, 0));
}

void frmScheda::dimensiona()
{
    // The size the card asks for, but never beyond the screen: the tabs scroll instead.
    const QSize voluto = sizeHint();
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = schermo ? schermo->availableGeometry() : QRect(QPoint(0, 0), voluto);
    // Room for the frame the window manager draws: its title bar and borders.
    const int barraTitolo = ui::twipsToPixelsY(500);
    const int bordo = ui::twipsToPixelsX(90);
    resize(std::min(voluto.width(), area.width() - 2 * bordo), std::min(voluto.height(), area.height() - barraTitolo - bordo));
    // Centred on the screen, then a little to the right and down, as far as the screen allows.
    ui::centreOnScreen(this);
    QPoint p = pos() + QPoint(ui::twipsToPixelsX(250), ui::twipsToPixelsY(250));
    p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - 2 * bordo - width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - barraTitolo - bordo - height())));
    move(p);
}

void frmScheda::mostraDati(const DatiScheda& d)
{
    for (const auto& [nome, testo] : d.testi) {
        if (nome == nomi::optTipoDocumento)
            continue;
        if (campi_.isCheck(nome))
            campi_.setChecked(nome, testo == QLatin1String("1"));
        else
            campi_.setText(nome, testo);
    }
    for (const auto& [nome, tag] : d.tag) campi_.setTag(nome, tag);
    ingresso_->setTipoDocumento(d.testo(nomi::optTipoDocumento));
    ingresso_->scegliTipoEMarca(d);
    QComboBox* stati = ingresso_->cboStatoRip;
    for (int i = 0; i < stati->count() && d.idScheda != 0; ++i)
        if (stati->itemText(i).section(QStringLiteral(" - "), 0, 0) == d.tagDi(nomi::cboStatoRip)) {
            stati->setCurrentIndex(i);
            break;
        }
    for (std::size_t i = 0; i < d.allegati.size() && i < allegati_.size(); ++i)
        allegati_[i]->txtAttachment->setText(d.allegati[i]);
    riparazione_->mostraCodici(QStringList(d.codiciRicambi.begin(), d.codiciRicambi.end()));
    ingresso_->SelezionaOperatore(d.testo(nomi::cboNomeOperatore), profilo_.operatoreEsatto);
    if (cq_) {
        cq_->riempi(d.righeCQ);
        cq_->mostraGriglia(d.spuntato(nomi::chkAttivaCQ));
    }
    ingresso_->caricato(d);
}

DatiScheda frmScheda::leggiDati() const
{
    DatiScheda d = dati_;
    for (auto& [nome, testo] : d.testi) {
        if (nome == nomi::optTipoDocumento)
            continue;
        testo = campi_.isCheck(nome) ? QString::number(campi_.checked(nome) ? 1 : 0) : campi_.text(nome);
    }
    // The lists' tags are their chosen entries, read below.
    for (auto& [nome, tag] : d.tag)
        if (!qobject_cast<const QComboBox*>(campi_.control(nome)))
            tag = campi_.tag(nome);
    d.testi[nomi::optTipoDocumento] = ingresso_->tipoDocumento();
    for (const auto& [lista, nome] :
        {std::pair{ingresso_->cboTipoApparecchio, nomi::cboTipoApparecchio}, std::pair{ingresso_->cboMarca, nomi::cboMarca}})
        d.tag[nome] = lista->currentIndex() < 0 ? QString() : lista->currentData().toString();
    d.tag[nomi::cboStatoRip] = ingresso_->cboStatoRip->currentText().section(QStringLiteral(" - "), 0, 0);
    d.testi[nomi::cboNomeOperatore] = ingresso_->cboNomeOperatore->currentText();
    for (std::size_t i = 0; i < d.allegati.size() && i < allegati_.size(); ++i)
        d.allegati[i] = allegati_[i]->txtAttachment->text();
    const QStringList codici = riparazione_->codici();
    d.codiciRicambi.assign(codici.begin(), codici.end());
    if (cq_)
        cq_->leggiEsiti(d.righeCQ);
    return d;
}

void frmScheda::SegnaModificato()
{
    if (blnCaricamento || blnModificato)
        return;
    blnModificato = true;
    QPalette p = cmdSalva_->palette();
    p.setColor(QPalette::Button, GialloChiaro);
    cmdSalva_->setPalette(p);
    cmdSalva_->setAutoFillBackground(true);
}

bool frmScheda::cmdSalva_Click()
{
    cmdChiudi_->hide();
    cmdStampa_->hide();
    try {
        // The courtesy device goes into the printed notes before the card is read for the save.
        if (conn_->scalar(QStringLiteral("Select AppCortesiaAutomaticoNote From TImpostazioni")).toBool())
            annotazioni_->cmdAppCortesiaNote_Click();
    } catch (const std::exception& e) {
        cmdChiudi_->show();
        cmdStampa_->show();
        ui::MsgBox(errorTextAtLine(e), ui::OkOnly, QStringLiteral("Errore"));
        return false;
    }
    DatiScheda d = leggiDati();
    d.ricambi = ricambi_.daSalvare();
    SalvataggioScheda salvataggio(*conn_, imp_, operatore(), profilo_);
    salvataggio.setPasso(passoSalvataggio_);
    const EsitoSalvataggio esito
        = salvataggio.salva(d, ingresso_->cboStatoRip->currentIndex() != intStatoCaricato, QDate::currentDate());
    cmdChiudi_->show();
    cmdStampa_->show();
    if (!esito.riuscito) {
        ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Errore"));
        return false;
    }
    if (!esito.avvisoLog.isEmpty())
        ui::MsgBox(esito.avvisoLog, ui::Exclamation, QStringLiteral("Attenzione"));
    dati_ = d;
    IDScheda = d.idScheda;
    blnCaricamento = true;
    ingresso_->txtNumScheda->setText(d.testo(nomi::txtNumScheda));
    ingresso_->txtDataIngresso->setText(d.testo(nomi::txtDataIngresso));
    ingresso_->txtDataDocAcquisto->setText(d.testo(nomi::txtDataDocAcquisto));
    ui::setTag(ingresso_->txtNumScheda, d.tagDi(nomi::txtNumScheda));
    blnCaricamento = false;
    blnModificato = false;
    ricambi_.blnRicambiModificati = false;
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
    if (salva && !cmdSalva_Click())
        return;
    frame::Intercetta([&] {
        StampaScheda stampa(*conn_, contesto_.StrConnessioneCorrente, contesto_.CartellaProgramma, profilo_);
        stampa.setSenzaStampante(anteprimaSenzaStampante);
        stampa.stampa(IDScheda, ingresso_->chkRiconsegnato->isChecked());
    });
}

void frmScheda::cmdChiudi_Click()
{
    if (blnModificato
        && ui::MsgBox(
               QStringLiteral("I dati risultano modificati, uscire senza salvare?"), ui::YesNo, QStringLiteral("Attenzione"))
            == ui::MsgBoxResult::No)
        return;
    done(QDialog::Accepted);
}

void frmScheda::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!blnModificato)
            cmdChiudi_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmScheda::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmScheda::Form_Unload()
{
    if (conn_)
        conn_->close();
    conn_.reset();
}

void RegistraScheda()
{
    frame::Finestre::registra(frame::Finestra::Scheda, {}, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* scheda = qobject_cast<frmScheda*>(w); scheda && scheda->isVisible())
                scheda->close();
    });
    // A failure to open the card reaches the opener, before the window shows.
    frame::Finestre::registraScheda([](const frame::ParametriScheda& p, QWidget* padre) {
        frmScheda s(frame::ContestoProgramma(), p, padre);
        s.Form_Load();
        s.exec();
    });
}

} // namespace fx::jobcard
