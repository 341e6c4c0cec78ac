#include "main/joblist/frmSchede.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "main/frame/Errori.h"
#include "main/frame/Finestre.h"
#include "platform/ui/Grid.h"
#include "main/frame/Inizio.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Keys.h"
#include "platform/ui/SingleInstance.h"
#include "platform/types/SqlText.h"
#include "main/joblist/StampeListaSchede.h"
#include "platform/ui/Twips.h"
#include "components/lookup/ZoomGenerale.h"
#include "main/frame/clsEnhTextBox.h"
#include "main/jobcard/frmScheda.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fx::joblist {

namespace {

// Rows shown at once by a search; the rest follow in batches between window events.
constexpr int PrimaPagina = 500;
constexpr int Lotto = 2000;

QString formatoData(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QPushButton* pulsante(QWidget* padre, const char* nome, const QString& testo)
{
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* casella(QWidget* padre, const char* nome, int lunghezza = 0)
{
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    if (lunghezza > 0)
        t->setMaxLength(lunghezza);
    return t;
}

QCheckBox* spunta(QWidget* padre, const char* nome, const QString& testo)
{
    auto* c = new QCheckBox(testo, padre);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QComboBox* elenco(QWidget* padre, const char* nome)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QString tag(const QLineEdit* box) { return box->property("Tag").toString(); }
void setTag(QLineEdit* box, const QString& valore) { box->setProperty("Tag", valore); }

// Calls f when the box loses the focus (the Validate and LostFocus of the boxes).
class UscitaCasella : public QObject {
public:
    UscitaCasella(QLineEdit* box, std::function<void()> f) : QObject(box), f_(std::move(f)) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

} // namespace

frmSchede::frmSchede(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSchede"));
    setWindowTitle(QStringLiteral("Elenco Schede Caricate"));
    costruisci();
    caricamento_.setInterval(0);
    connect(&caricamento_, &QTimer::timeout, this, &frmSchede::caricaAltreRighe);
}

frmSchede::~frmSchede()
{
    // The wrappers and focus watchers go before the boxes they watch, which send focus
    // events while they are destroyed.
    delete txtFilterCodBarreW;
    delete txtDataIngressoDalW;
    delete txtDataIngressoAlW;
    qDeleteAll(osservatori_);
    Form_Unload();
}

void frmSchede::costruisci()
{
    auto* principale = new QVBoxLayout(this);
    SSTabFiltri = new QTabWidget(this);
    SSTabFiltri->setObjectName(QStringLiteral("SSTabFiltri"));
    principale->addWidget(SSTabFiltri);

    auto* tab1 = new QWidget(SSTabFiltri);
    auto* g1 = new QGridLayout(tab1);
    txtDataIngressoDal = casella(tab1, "txtDataIngressoDal");
    txtDataIngressoAl = casella(tab1, "txtDataIngressoAl");
    txtNumeroSeriale = casella(tab1, "txtNumeroSeriale", 50);
    txtNumScheda = casella(tab1, "txtNumScheda", 10);
    cboStatoRip = elenco(tab1, "cboStatoRip");
    txtCommittente = casella(tab1, "txtCommittente");
    txtNomeCliente = casella(tab1, "txtNomeCliente");
    chkClienteFullText = spunta(tab1, "chkClienteFullText", QStringLiteral("Ricerca su parte del campo cliente"));
    // The column holds 20 characters.
    txtFilterCodBarre = casella(tab1, "txtFilterCodBarre", 20);
    chkRiconsegnato = spunta(tab1, "chkRiconsegnato", QStringLiteral("Elenca Solo Apparecchi Riconsegnati"));
    txtDataRiconsegnaDal = casella(tab1, "txtDataRiconsegnaDal");
    txtDataRiconsegnaAl = casella(tab1, "txtDataRiconsegnaAl");
    txtID_CentroAss = casella(tab1, "txtID_CentroAss");
    chkEscludiRiconsegnati = spunta(tab1, "chkEscludiRiconsegnati", QStringLiteral("Escludi Apparecchi Riconsegnati"));
    txtGruppo = casella(tab1, "txtGruppo", 2);
    chkSchedeNonLavorateGiorni = spunta(tab1, "chkSchedeNonLavorateGiorni", QStringLiteral("Schede Non Lavorate da oltre"));
    txtNumGiorniNonLavorate = casella(tab1, "txtNumGiorniNonLavorate");
    txtNumOrdine = casella(tab1, "txtNumOrdine", 10);
    for (QLineEdit* b : {txtCommittente, txtNomeCliente, txtID_CentroAss})
        setTag(b, QStringLiteral("0"));
    txtDataIngressoDal->setText(QStringLiteral("01/01/2000"));
    txtDataIngressoAl->setText(QStringLiteral("01/01/2020"));
    txtDataRiconsegnaDal->setText(QStringLiteral("01/01/2000"));
    txtDataRiconsegnaAl->setText(QStringLiteral("01/01/2020"));
    txtNumGiorniNonLavorate->setText(QStringLiteral("15"));
    auto* cmdCerca = pulsante(tab1, "cmdCerca", QStringLiteral("C&erca"));
    auto* cmdResetFiltri = pulsante(tab1, "cmdResetFiltri", QStringLiteral("&Reset Filtri"));
    auto* cmdSelezCommittente = pulsante(tab1, "cmdSelezCommittente", QStringLiteral("..."));
    auto* cmdSelezCliente = pulsante(tab1, "cmdSelezCliente", QStringLiteral("..."));
    auto* cmdCercaCentroAssistenza = pulsante(tab1, "cmdCercaCentroAssistenza", QStringLiteral("..."));
    auto* cmdOggi = pulsante(tab1, "cmdOggi", QStringLiteral("Oggi"));
    auto* cmdOggi2 = pulsante(tab1, "cmdOggi2", QStringLiteral("Oggi"));
    int r = 0;
    const auto etichetta = [](QWidget* p, const QString& t) { return new QLabel(t, p); };
    g1->addWidget(etichetta(tab1, QStringLiteral("Data Ingresso")), r, 0);
    g1->addWidget(etichetta(tab1, QStringLiteral("Dal")), r, 1);
    g1->addWidget(txtDataIngressoDal, r, 2);
    g1->addWidget(etichetta(tab1, QStringLiteral("al")), r, 3);
    g1->addWidget(txtDataIngressoAl, r, 4);
    g1->addWidget(cmdOggi, r, 5);
    g1->addWidget(etichetta(tab1, QStringLiteral("Matricola/IMEI")), r, 6);
    g1->addWidget(txtNumeroSeriale, r, 7);
    g1->addWidget(etichetta(tab1, QStringLiteral("Num Scheda")), r, 8);
    g1->addWidget(txtNumScheda, r, 9);
    ++r;
    g1->addWidget(etichetta(tab1, QStringLiteral("Stato Riparazione")), r, 0);
    g1->addWidget(cboStatoRip, r, 1, 1, 4);
    g1->addWidget(etichetta(tab1, QStringLiteral("Committente")), r, 6);
    g1->addWidget(txtCommittente, r, 7);
    g1->addWidget(cmdSelezCommittente, r, 8);
    g1->addWidget(etichetta(tab1, QStringLiteral("Num Ordine")), r, 9);
    g1->addWidget(txtNumOrdine, r, 10);
    ++r;
    g1->addWidget(etichetta(tab1, QStringLiteral("Cliente")), r, 0);
    g1->addWidget(txtNomeCliente, r, 1, 1, 3);
    g1->addWidget(cmdSelezCliente, r, 4);
    g1->addWidget(chkClienteFullText, r, 5, 1, 2);
    g1->addWidget(etichetta(tab1, QStringLiteral("Cod. Barre Etichetta")), r, 7);
    g1->addWidget(txtFilterCodBarre, r, 8, 1, 2);
    ++r;
    g1->addWidget(chkRiconsegnato, r, 0, 1, 2);
    g1->addWidget(etichetta(tab1, QStringLiteral("Data Riconsegna")), r, 2);
    g1->addWidget(etichetta(tab1, QStringLiteral("Dal")), r, 3);
    g1->addWidget(txtDataRiconsegnaDal, r, 4);
    g1->addWidget(etichetta(tab1, QStringLiteral("al")), r, 5);
    g1->addWidget(txtDataRiconsegnaAl, r, 6);
    g1->addWidget(cmdOggi2, r, 7);
    ++r;
    g1->addWidget(etichetta(tab1, QStringLiteral("Centro Assistenza")), r, 0);
    g1->addWidget(txtID_CentroAss, r, 1, 1, 3);
    g1->addWidget(cmdCercaCentroAssistenza, r, 4);
    g1->addWidget(chkEscludiRiconsegnati, r, 5, 1, 2);
    g1->addWidget(etichetta(tab1, QStringLiteral("Gruppo")), r, 7);
    g1->addWidget(txtGruppo, r, 8);
    ++r;
    g1->addWidget(chkSchedeNonLavorateGiorni, r, 0, 1, 2);
    g1->addWidget(txtNumGiorniNonLavorate, r, 2);
    g1->addWidget(etichetta(tab1, QStringLiteral("giorni")), r, 3);
    g1->addWidget(cmdResetFiltri, r, 8);
    g1->addWidget(cmdCerca, r, 9);
    SSTabFiltri->addTab(tab1, QStringLiteral("FILTRI per Ricerca Schede"));

    auto* tab2 = new QWidget(SSTabFiltri);
    auto* g2 = new QGridLayout(tab2);
    cboFatturata = elenco(tab2, "cboFatturata");
    chkRientri = spunta(tab2, "chkRientri", QStringLiteral("Apparecchi Rientrati negli ultimi"));
    txtNumeroMesiRientri = casella(tab2, "txtNumeroMesiRientri");
    txtNumeroMesiRientri->setText(QStringLiteral("6"));
    chkAttivaFiltroDataRip = spunta(tab2, "chkAttivaFiltroDataRip", QStringLiteral("Attiva"));
    txtDataRipDal = casella(tab2, "txtDataRipDal");
    txtDataRipAl = casella(tab2, "txtDataRipAl");
    txtDataRipDal->setText(QStringLiteral("01/01/2000"));
    txtDataRipAl->setText(QStringLiteral("01/01/2020"));
    txtModello = casella(tab2, "txtModello", 50);
    chkModelloFullText = spunta(tab2, "chkModelloFullText", QStringLiteral("Full text"));
    txtTelefonoCliente = casella(tab2, "txtTelefonoCliente", 50);
    cboMarca = elenco(tab2, "cboMarca");
    txtNomeOperatore = casella(tab2, "txtNomeOperatore", 50);
    cboTipoApparecchio = elenco(tab2, "cboTipoApparecchio");
    auto* cmdCerca2 = pulsante(tab2, "cmdCerca2", QStringLiteral("C&erca"));
    auto* cmdCercaOperatore = pulsante(tab2, "cmdCercaOperatore", QStringLiteral("..."));
    r = 0;
    g2->addWidget(etichetta(tab2, QStringLiteral("Fatturata")), r, 0);
    g2->addWidget(cboFatturata, r, 1);
    g2->addWidget(chkRientri, r, 2);
    g2->addWidget(txtNumeroMesiRientri, r, 3);
    g2->addWidget(etichetta(tab2, QStringLiteral("mesi")), r, 4);
    ++r;
    g2->addWidget(etichetta(tab2, QStringLiteral("Data Riparazione")), r, 0);
    g2->addWidget(chkAttivaFiltroDataRip, r, 1);
    g2->addWidget(etichetta(tab2, QStringLiteral("Dal")), r, 2);
    g2->addWidget(txtDataRipDal, r, 3);
    g2->addWidget(etichetta(tab2, QStringLiteral("al")), r, 4);
    g2->addWidget(txtDataRipAl, r, 5);
    ++r;
    g2->addWidget(etichetta(tab2, QStringLiteral("Modello")), r, 0);
    g2->addWidget(txtModello, r, 1, 1, 2);
    g2->addWidget(chkModelloFullText, r, 3);
    g2->addWidget(etichetta(tab2, QStringLiteral("Num telefono cliente")), r, 4);
    g2->addWidget(txtTelefonoCliente, r, 5);
    ++r;
    g2->addWidget(etichetta(tab2, QStringLiteral("Marca")), r, 0);
    g2->addWidget(cboMarca, r, 1, 1, 2);
    g2->addWidget(etichetta(tab2, QStringLiteral("Operatore")), r, 3);
    g2->addWidget(txtNomeOperatore, r, 4);
    g2->addWidget(cmdCercaOperatore, r, 5);
    ++r;
    g2->addWidget(etichetta(tab2, QStringLiteral("Tipo Apparecchio")), r, 0);
    g2->addWidget(cboTipoApparecchio, r, 1, 1, 2);
    g2->addWidget(cmdCerca2, r, 5);
    SSTabFiltri->addTab(tab2, QStringLiteral("*** FILTRI AGGIUNTIVI ***"));

    FG = new ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(ui::Grid::SelectionMode::ByRow);
    principale->addWidget(FG, 1);
    lblTotaleSchede = new QLabel(QStringLiteral("Elenco Schede"), this);
    lblTotaleSchede->setObjectName(QStringLiteral("lblTotaleSchede"));
    principale->addWidget(lblTotaleSchede);

    FrameBottoni = new QFrame(this);
    FrameBottoni->setObjectName(QStringLiteral("FrameBottoni"));
    auto* bottoni = new QHBoxLayout(FrameBottoni);
    auto* cmdInvioSms = pulsante(FrameBottoni, "cmdInvioSms", QStringLiteral("Invio SMS sel."));
    auto* cmdChiudi = pulsante(FrameBottoni, "cmdChiudi", QStringLiteral("&Chiudi"));
    auto* cmdInserisci = pulsante(FrameBottoni, "cmdInserisci", QStringLiteral("&Inserisci"));
    auto* cmdModifica = pulsante(FrameBottoni, "cmdModifica", QStringLiteral("&Modifica"));
    auto* cmdElimina = pulsante(FrameBottoni, "cmdElimina", QStringLiteral("&Elimina"));
    auto* cmdStampaSelezione = pulsante(FrameBottoni, "cmdStampaSelezione", QStringLiteral("Stampa Lista"));
    for (QPushButton* b : {cmdInvioSms, cmdStampaSelezione})
        bottoni->addWidget(b);
    bottoni->addStretch();
    for (QPushButton* b : {cmdInserisci, cmdModifica, cmdElimina, cmdChiudi})
        bottoni->addWidget(b);
    principale->addWidget(FrameBottoni);

    MenuStampa = new QMenu(QStringLiteral("Menu Stampa"), this);
    MenuStampa->setObjectName(QStringLiteral("MenuStampa"));
    MenuStampa->addSeparator();
    const auto voce = [this](const char* nome, const QString& testo, void (frmSchede::*h)()) {
        QAction* a = MenuStampa->addAction(testo);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, h);
        MenuStampa->addSeparator();
    };
    voce("mnuListaPerCommittente", QStringLiteral("Stampa Lista x Committente"), &frmSchede::mnuListaPerCommittente_Click);
    voce("mnuListaPerCentroEsterno", QStringLiteral("Stampa Lista x Centro di Assistenza"),
         &frmSchede::mnuListaPerCentroEsterno_Click);
    voce("mnuStampaAnnotazioniSullaRiparazione", QStringLiteral("Stampa con Annotazioni sulla Riparazione"),
         &frmSchede::mnuStampaAnnotazioniSullaRiparazione_Click);

    connect(cmdCerca, &QPushButton::clicked, this, &frmSchede::cmdCerca_Click);
    connect(cmdCerca2, &QPushButton::clicked, this, &frmSchede::cmdCerca2_Click);
    connect(cmdResetFiltri, &QPushButton::clicked, this, &frmSchede::cmdResetFiltri_Click);
    connect(cmdSelezCommittente, &QPushButton::clicked, this, &frmSchede::cmdSelezCommittente_Click);
    connect(cmdSelezCliente, &QPushButton::clicked, this, &frmSchede::cmdSelezCliente_Click);
    connect(cmdCercaOperatore, &QPushButton::clicked, this, &frmSchede::cmdCercaOperatore_Click);
    connect(cmdCercaCentroAssistenza, &QPushButton::clicked, this, &frmSchede::cmdCercaCentroAssistenza_Click);
    connect(cmdOggi, &QPushButton::clicked, this, &frmSchede::cmdOggi_Click);
    connect(cmdOggi2, &QPushButton::clicked, this, &frmSchede::cmdOggi2_Click);
    connect(cmdInvioSms, &QPushButton::clicked, this, &frmSchede::cmdInvioSms_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmSchede::cmdChiudi_Click);
    connect(cmdInserisci, &QPushButton::clicked, this, &frmSchede::cmdInserisci_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmSchede::cmdModifica_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &frmSchede::cmdElimina_Click);
    connect(cmdStampaSelezione, &QPushButton::clicked, this, &frmSchede::cmdStampaSelezione_Click);
    connect(FG, &ui::Grid::dblClick, this, &frmSchede::cmdModifica_Click);
    ui::onKeyDown(FG, [this](int& key, int) {
        if (key == ui::vbKeyReturn && FG->row() > 0)
            cmdModifica_Click();
    });

    const auto svuota = [](QLineEdit* box, std::vector<int> tasti, bool conTag) {
        ui::onKeyDown(box, [box, tasti, conTag](int& key, int) {
            for (int t : tasti)
                if (key == t) {
                    box->clear();
                    if (conTag)
                        setTag(box, QStringLiteral("0"));
                }
        });
    };
    svuota(txtCommittente, {ui::vbKeyDelete, ui::vbKeyBack}, true);
    svuota(txtID_CentroAss, {ui::vbKeyDelete, ui::vbKeyCancel}, true);
    svuota(txtNomeOperatore, {ui::vbKeyDelete, ui::vbKeyCancel}, false);
    for (QLineEdit* box : {txtNumeroSeriale, txtNumScheda}) {
        osservatori_.push_back(new UscitaCasella(box, [this, box] { validaNumero(box); }));
        ui::onKeyDown(box, [this, box](int& key, int) {
            if (key == ui::vbKeyReturn)
                cercaPerNumero(box);
        });
    }
    osservatori_.push_back(new UscitaCasella(txtModello, [this] {
        if (!txtModello->text().isEmpty())
            chkModelloFullText->setChecked(true);
    }));
}

void frmSchede::Form_Load()
{
    txtFilterCodBarreW = new frame::clsEnhTextBox(this);
    conn_ = db::Connection::open(frame::Inizio::StrConnessioneDB);
    CaricaStatiRiparazione();
    CaricaTipiApparecchio();
    CaricaMarche();
    InizializzaFiltri();
    CaricaFiltriDefault();
    ImpostaGriglia();
    EseguiRicerca();
}

void frmSchede::CaricaStatiRiparazione()
{
    cboStatoRip->clear();
    cboStatoRip->addItem(QStringLiteral("0 - TUTTI - TUTTI"));
    const auto rs = conn_->openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
    for (; !rs->eof(); rs->moveNext())
        cboStatoRip->addItem(italian::text(rs->value(0)) + QStringLiteral(" - ") + rs->value(1).toString()
                             + QStringLiteral(" - ") + rs->value(2).toString());
    cboStatoRip->setCurrentIndex(0);
}

void frmSchede::CaricaTipiApparecchio()
{
    cboTipoApparecchio->clear();
    cboTipoApparecchio->addItem(QStringLiteral("0 - TUTTI"), 0LL);
    const auto rs = conn_->openRecordset(QStringLiteral("Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"));
    for (; !rs->eof(); rs->moveNext())
        cboTipoApparecchio->addItem(rs->value(1).toString(), qlonglong(rs->value(0).toInt()));
    cboTipoApparecchio->setCurrentIndex(0);
}

void frmSchede::CaricaMarche()
{
    cboMarca->clear();
    cboMarca->addItem(QStringLiteral("Non specificato - 0"), 0LL);
    const auto rs = conn_->openRecordset(QStringLiteral("Select Codice, Marca From TMarche Order by Marca"));
    for (; !rs->eof(); rs->moveNext())
        cboMarca->addItem(rs->value(1).toString(), qlonglong(rs->value(0).toInt()));
    cboMarca->setCurrentIndex(0);
}

void frmSchede::InizializzaFiltri()
{
    if (!txtDataIngressoDalW) {
        txtDataIngressoDalW = new frame::clsEnhTextBox(this);
        txtDataIngressoAlW = new frame::clsEnhTextBox(this);
    }
    txtDataIngressoDalW->SetProp(txtDataIngressoDal, QStringLiteral("Data"), true, true);
    txtDataIngressoAlW->SetProp(txtDataIngressoAl, QStringLiteral("Data"), true, true);
    if (txtFilterCodBarreW && txtFilterCodBarreW->ctl() != txtFilterCodBarre) {
        txtFilterCodBarreW->SetProp(txtFilterCodBarre, QString(), false, true);
        // Installed after the wrapper, so the list takes Enter before the wrapper turns it into a Tab.
        ui::onKeyDown(txtFilterCodBarre, [this](int& key, int) {
            if (key == ui::vbKeyReturn) {
                key = 0;
                txtFilterCodBarre_Enter();
            }
        });
    }
    const QDate oggi = QDate::currentDate();
    txtDataIngressoDal->setText(formatoData(oggi.addDays(-180)));
    txtDataIngressoAl->setText(QStringLiteral("31/12/") + QString::number(oggi.year()));
    for (QLineEdit* b : {txtDataRiconsegnaDal, txtDataRipDal})
        b->setText(txtDataIngressoDal->text());
    for (QLineEdit* b : {txtDataRiconsegnaAl, txtDataRipAl})
        b->setText(txtDataIngressoAl->text());
    txtNumeroSeriale->clear();
    txtNumScheda->clear();
    cboStatoRip->setCurrentIndex(cboStatoRip->count() > 0 ? 0 : -1);
    for (QLineEdit* b : {txtCommittente, txtNomeCliente}) {
        b->clear();
        setTag(b, QStringLiteral("0"));
    }
    txtFilterCodBarre->clear();
    chkRiconsegnato->setChecked(false);
    txtID_CentroAss->clear();
    setTag(txtID_CentroAss, QStringLiteral("0"));
    txtGruppo->clear();
    chkSchedeNonLavorateGiorni->setChecked(false);
    txtNumOrdine->clear();
    cboFatturata->clear();
    cboFatturata->addItems({QStringLiteral("Tutto"), QStringLiteral("Fatturata"), QStringLiteral("Non Fatturata")});
    cboFatturata->setCurrentIndex(0);
    chkRientri->setChecked(false);
    txtModello->clear();
    chkModelloFullText->setChecked(false);
    txtTelefonoCliente->clear();
    cboMarca->setCurrentIndex(cboMarca->count() > 0 ? 0 : -1);
    txtNomeOperatore->clear();
    cboTipoApparecchio->setCurrentIndex(cboTipoApparecchio->count() > 0 ? 0 : -1);

    contesto_.amministratore = frame::UtenteAmministratore();
    contesto_.operatore = frame::Inizio::NomeOperatoreCorrente;
    if (contesto_.amministratore)
        return;
    const Value solo = conn_->scalar(QStringLiteral("Select OperatoreSoloProprie From TImpostazioni"));
    contesto_.soloProprie = filtroSoloProprie(solo.toBool(), contesto_.operatore);
}

void frmSchede::CaricaFiltriDefault()
{
    impostazioni_ = leggiImpostazioni(*conn_);
    if (impostazioni_.escludiRiconsegnati)
        chkEscludiRiconsegnati->setChecked(true);
    idStatoRiparato_ = idStatoRiparato(*conn_);
    if (idStatoRiparato_ == -1)
        ui::MsgBox(QStringLiteral("Impossibile determinare lo stato corrispondente a RIPARATO"), ui::OkOnly,
                   QStringLiteral("Attenzione"));
    contesto_.idStatoRiparato = idStatoRiparato_;
    const std::optional<FiltroDefault> f = leggiFiltroDefault(impostazioni_.filtriRicercaDefault);
    if (!f)
        return;
    txtDataIngressoDal->setText(f->dataIngressoDal);
    txtDataIngressoAl->setText(f->dataIngressoAl);
    txtNumeroSeriale->setText(f->numeroSeriale);
    txtNumScheda->setText(f->numScheda);
    setTag(txtCommittente, f->committenteTag);
    // A position past the end of a list (items deleted since) falls back to the first item.
    cboStatoRip->setCurrentIndex(f->indiceStato >= 0 && f->indiceStato < cboStatoRip->count() ? f->indiceStato : 0);
    setTag(txtID_CentroAss, f->centroAssTag);
    cboTipoApparecchio->setCurrentIndex(f->indiceTipo >= 0 && f->indiceTipo < cboTipoApparecchio->count() ? f->indiceTipo : 0);
    if (tag(txtCommittente) != QLatin1String("0")) {
        const Value nome = conn_->scalar(QStringLiteral("Select Committente From TCommittenti Where Codice = ?"),
                                         {tag(txtCommittente).toLongLong()});
        if (!nome.isEmpty())
            txtCommittente->setText(nome.toString());
    }
    if (tag(txtID_CentroAss) != QLatin1String("0")) {
        const Value nome = conn_->scalar(QStringLiteral("Select RagioneSociale From TCentriAss Where ID = ?"),
                                         {tag(txtID_CentroAss).toLongLong()});
        if (!nome.isEmpty())
            txtID_CentroAss->setText(nome.toString());
    }
}

void frmSchede::ImpostaGriglia()
{
    FG->setFontSize(impostazioni_.dimFontElencoSchede);
    const QStringList versione = QStringLiteral(FIXORA_VERSIONE).split(u'.');
    QString titolo = QStringLiteral("Elenco Schede - Prog. ver: ");
    for (int i = 0; i < 3; ++i)
        titolo += (i ? QStringLiteral(".") : QString()) + QString::number(versione.value(i).toInt());
    colonne_ = leggiColonneElenco(*conn_);
    setWindowTitle(titolo + QStringLiteral(": ") + frame::Inizio::NomeOperatoreCorrente);
    const QSize schermo = ui::screenSizeTwips();
    const int left = (schermo.width() - ui::widthTwips(this)) / 2;
    const int top = schermo.height() < 15000 ? 200 : schermo.height() / 10;
    ui::moveTwips(this, left, top);
}

FiltriElenco frmSchede::filtri() const
{
    FiltriElenco f;
    f.dataIngressoDal = txtDataIngressoDal->text();
    f.dataIngressoAl = txtDataIngressoAl->text();
    f.numeroSeriale = txtNumeroSeriale->text();
    f.numScheda = txtNumScheda->text();
    f.numOrdine = txtNumOrdine->text();
    f.statoRip = cboStatoRip->currentText();
    f.committenteTag = tag(txtCommittente);
    f.nomeCliente = txtNomeCliente->text();
    f.clienteTag = tag(txtNomeCliente);
    f.clienteFullText = chkClienteFullText->isChecked();
    f.codBarre = txtFilterCodBarre->text();
    f.riconsegnato = chkRiconsegnato->isChecked();
    f.dataRiconsegnaDal = txtDataRiconsegnaDal->text();
    f.dataRiconsegnaAl = txtDataRiconsegnaAl->text();
    f.centroAssTag = tag(txtID_CentroAss);
    f.escludiRiconsegnati = chkEscludiRiconsegnati->isChecked();
    f.gruppo = txtGruppo->text();
    f.nonLavorate = chkSchedeNonLavorateGiorni->isChecked();
    f.numGiorniNonLavorate = txtNumGiorniNonLavorate->text();
    f.fatturata = cboFatturata->currentIndex() < 0 ? 0 : cboFatturata->currentIndex();
    f.rientri = chkRientri->isChecked();
    f.numeroMesiRientri = txtNumeroMesiRientri->text();
    f.attivaFiltroDataRip = chkAttivaFiltroDataRip->isChecked();
    f.dataRipDal = txtDataRipDal->text();
    f.dataRipAl = txtDataRipAl->text();
    f.modello = txtModello->text();
    f.modelloFullText = chkModelloFullText->isChecked();
    f.telefonoCliente = txtTelefonoCliente->text();
    f.marca = cboMarca->currentData().toLongLong();
    f.nomeOperatore = txtNomeOperatore->text();
    f.tipoApparecchio = cboTipoApparecchio->currentData().toLongLong();
    return f;
}

void frmSchede::EseguiRicerca()
{
    if (ricercaInCorso_)
        return;
    ricercaInCorso_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const FiltriElenco f = filtri();
        contesto_.adesso = QDateTime::currentDateTime();
        if (!contesto_.amministratore)
            contesto_.tipiPermessi = tipiPermessi(*conn_, contesto_.operatore);
        const QueryElenco q = QueryElencoSchede(f, contesto_).componi(colonne_.strCampiElenco);
        strSelectElenco_ = q.strSelectElenco;
        caricamento_.stop();
        risultato_.reset();
        // Rows other workstations wrote are visible to a new statement on either engine:
        // the connection stays open (reopening one costs a server round of its own).
        conn_->refreshCache();
        FG->setRows(1);
        FG->setEnabled(false);
        risultato_ = conn_->openRecordset(q.sql(), db::CursorType::ForwardOnly, q.valori());
        const bool altre = FG->fillFromRecordset(*risultato_, PrimaPagina);
        FG->setSelectionMode(ui::Grid::SelectionMode::ByRow);
        FG->setEnabled(true);
        EvidenziaRighe(1, FG->rows() - 1);
        if (FG->rows() > 1) {
            FG->setRow(1);
            FG->setCol(2);
        }
        aggiornaTotale();
        FG->autoSize(0, FG->cols() - 1);
        NascondiColonne();
        if (altre)
            caricamento_.start();
        else
            risultato_.reset();
    } catch (...) {
        caricamento_.stop();
        risultato_.reset();
        FG->setEnabled(true);
        QApplication::restoreOverrideCursor();
        ricercaInCorso_ = false;
        throw;
    }
    QApplication::restoreOverrideCursor();
    ricercaInCorso_ = false;
}

void frmSchede::caricaAltreRighe()
{
    if (!risultato_) {
        caricamento_.stop();
        return;
    }
    const int prima = FG->rows();
    const bool altre = FG->appendFromRecordset(*risultato_, Lotto);
    EvidenziaRighe(prima, FG->rows() - 1);
    aggiornaTotale();
    if (!altre) {
        caricamento_.stop();
        risultato_.reset();
    }
}

void frmSchede::completaCaricamento()
{
    while (risultato_)
        caricaAltreRighe();
}

void frmSchede::aggiornaTotale()
{
    lblTotaleSchede->setText(QStringLiteral("Schede elencate: ") + QString::number(FG->rows() - 1));
}

void frmSchede::NascondiColonne()
{
    for (int c : colonne_.nascoste())
        if (c > 0 && c < FG->cols())
            FG->setColHidden(c, true);
    for (int c : {colonne_.ColID, colonne_.ColSms})
        if (c < FG->cols())
            FG->setColHidden(c, true);
}

void frmSchede::EvidenziaRighe(int primaRiga, int ultimaRiga)
{
    if (!colorazioneAttiva(impostazioni_))
        return;
    const int colonne = FG->cols();
    const auto cella = [&](int r, int c) { return c > 0 && c < colonne ? FG->textMatrix(r, c) : QString(); };
    const QDate oggi = QDate::currentDate();
    for (int r = primaRiga; r <= ultimaRiga; ++r) {
        if (cella(r, colonne_.ColStato) != QLatin1String("RIPARATO")
            && cella(r, colonne_.ColRiconsegnato) != QLatin1String("-1")) {
            const std::optional<QDate> ingresso = italian::parseDate(cella(r, colonne_.ColDataIngresso));
            if (ingresso)
                if (const auto colore = coloreEta(*ingresso, oggi, impostazioni_))
                    FG->setCellBackColor(r, colonne_.ColID, r, colonne - 1, *colore);
        }
        if (italian::isNumeric(cella(r, colonne_.ColSms)))
            FG->setCellBackColor(r, 0, r, 0, ColoreSms);
    }
}

FiltroDefault frmSchede::filtroDefault() const
{
    FiltroDefault f;
    f.dataIngressoDal = txtDataIngressoDal->text();
    f.dataIngressoAl = txtDataIngressoAl->text();
    f.numeroSeriale = txtNumeroSeriale->text();
    f.numScheda = txtNumScheda->text();
    f.committenteTag = tag(txtCommittente);
    f.indiceStato = std::max(0, cboStatoRip->currentIndex());
    f.centroAssTag = tag(txtID_CentroAss);
    f.indiceTipo = std::max(0, cboTipoApparecchio->currentIndex());
    return f;
}

void frmSchede::SalvaFiltriDefault() { joblist::SalvaFiltriDefault(*conn_, componiFiltroDefault(filtroDefault())); }

void frmSchede::cmdCerca_Click()
{
    try {
        EseguiRicerca();
        SalvaFiltriDefault();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdResetFiltri_Click()
{
    try {
        InizializzaFiltri();
        EseguiRicerca();
        SalvaFiltriDefault();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

bool frmSchede::identificazione()
{
    if (!frame::Inizio::blnGestioneOperatori || !frame::Inizio::blnAuthUserPerAction)
        return true;
    return frame::RiconoscimentoUtente(frame::Inizio::StrConnessioneCorrente) != QLatin1String("-1");
}

void frmSchede::apriScheda(long long id)
{
    frame::Finestre::mostraScheda({id}, this);
}

void frmSchede::cmdInserisci_Click()
{
    try {
        InizializzaFiltri();
        EseguiRicerca();
        SalvaFiltriDefault();
        if (!identificazione())
            return;
        completaCaricamento();
        conn_->close();
        FG->setEnabled(false);
        try {
            apriScheda(0);
        } catch (...) {
            conn_ = db::Connection::open(frame::Inizio::StrConnessioneDB);
            FG->setEnabled(true);
            throw;
        }
        conn_ = db::Connection::open(frame::Inizio::StrConnessioneDB);
        EseguiRicerca();
        FG->setEnabled(true);
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdModifica_Click()
{
    try {
        if (!identificazione())
            return;
        const int riga = FG->row();
        if (riga < 1)
            return;
        const std::optional<long long> id = numeroIntero(FG->textMatrix(riga, colonne_.ColID));
        if (!id)
            return;
        completaCaricamento();
        conn_->close();
        FG->setEnabled(false);
        FrameBottoni->hide();
        apriScheda(*id);
        conn_ = db::Connection::open(frame::Inizio::StrConnessioneDB);
        aggiornaRiga(riga, *id);
        NascondiColonne();
        const int corrente = FG->row() > 0 ? FG->row() : (FG->rows() > 1 ? 1 : 0);
        if (corrente > 0) {
            FG->select(corrente, 1);
            FG->showCell(corrente, 1);
        }
    } catch (const std::exception& e) {
        ui::MsgBox(QString::number(frame::NumeroErrore(e)) + u' ' + frame::DescrizioneErrore(e) + QStringLiteral(" Line: 0"));
    }
    // Back in order after an error too: connection open, grid and buttons usable.
    try {
        if (!conn_ || !conn_->isOpen())
            conn_ = db::Connection::open(frame::Inizio::StrConnessioneDB);
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
    FG->setEnabled(true);
    FrameBottoni->show();
}

void frmSchede::aggiornaRiga(int riga, long long id)
{
    const auto rs = conn_->openRecordset(strSelectElenco_ + QStringLiteral(" Where TApparecchi.ID = ?"),
                                         db::CursorType::ForwardOnly, {id});
    if (rs->eof() || riga >= FG->rows())
        return;
    FG->setRow(riga);
    FG->removeItem(riga);
    FG->addItem(QString(), riga);
    // Cell by cell: a value holding a tab or a line break stays in its own cell.
    for (int i = 0; i < rs->fieldCount() && i + 1 < FG->cols(); ++i)
        FG->setTextMatrix(riga, i + 1, italian::text(rs->value(i)));
    FG->setRow(riga);
}

void frmSchede::cmdElimina_Click()
{
    try {
        if (!frame::UtenteAmministratore())
            return;
        if (ui::MsgBox(QStringLiteral("Confermi la cancellazione della riga selezionata?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
            return;
        const int riga = FG->row();
        if (riga < 1)
            return;
        const std::optional<long long> id = numeroIntero(FG->textMatrix(riga, colonne_.ColID));
        if (!id)
            return;
        EliminaScheda(*conn_, *id, frame::Inizio::NomeOperatoreCorrente);
        FG->removeItem(riga);
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdInvioSms_Click()
{
    QString strIDSchede;
    for (int i = 0; i < FG->selectedRows(); ++i)
        strIDSchede += FG->textMatrix(FG->selectedRow(i), colonne_.ColID) + u';';
    if (strIDSchede.isEmpty())
        return;
    if (!frame::Finestre::mostraInvioSms(strIDSchede))
        ui::MsgBox(frame::kFunzioneNonDisponibile);
}

void frmSchede::cmdChiudi_Click() { close(); }

void frmSchede::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmSchede::Form_Unload()
{
    caricamento_.stop();
    risultato_.reset();
    conn_.reset();
}

void frmSchede::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized() || ui::widthTwips(this) <= 200 || FG->cols() <= 1)
        return;
    const int larghezza = ui::widthTwips(FG);
    const auto imposta = [this](int col, int twips) {
        if (col > 0 && col < FG->cols() && !FG->colHidden(col))
            FG->setColWidth(col, twips);
    };
    imposta(colonne_.ColNumeroScheda, 600);
    imposta(colonne_.ColDataIngresso, 1100);
    imposta(colonne_.ColDataRiparazione, 1100);
    imposta(colonne_.ColStato, 1200);
    imposta(colonne_.ColRiconsegnato, 1100);
    imposta(colonne_.ColMarca, qRound(larghezza * 0.09));
    imposta(colonne_.ColModello, qRound(larghezza * 0.12));
    imposta(colonne_.ColSeriale, qRound(larghezza * 0.12));
    imposta(colonne_.ColCommittente, qRound(larghezza * 0.14));
}

QString frmSchede::lookup(const QString& sql, const QString& titolo)
{
    fx::lookup::ZoomGenerale zoom;
    Dictionary d;
    d.set(QStringLiteral("StrConn"), frame::Inizio::StrConnessioneDB);
    d.set(QStringLiteral("strSqlSelectGenerica"), sql);
    d.set(QStringLiteral("strTitoloGenerico"), titolo);
    zoom.Avvia(d);
    return zoom.GetCodiceSelezionato().toString();
}

void frmSchede::cmdSelezCommittente_Click()
{
    try {
        const QString codice =
            lookup(QStringLiteral("Select ID, Committente From TCommittenti order by Committente"), QStringLiteral("Elenco Committenti"));
        txtCommittente->clear();
        setTag(txtCommittente, QStringLiteral("0"));
        if (const auto id = numeroIntero(codice)) {
            const auto rs = conn_->openRecordset(QStringLiteral("Select * From TCommittenti Where ID = ?"),
                                                 db::CursorType::ForwardOnly, {*id});
            if (!rs->eof()) {
                setTag(txtCommittente, italian::text(rs->value(QStringLiteral("Codice"))));
                txtCommittente->setText(rs->value(QStringLiteral("Committente")).toString());
            }
        }
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdSelezCliente_Click()
{
    try {
        if (!txtNomeCliente->text().isEmpty())
            txtNomeCliente->setText(sqltext::quoteFilter(txtNomeCliente->text()));
        const QString codice = lookup(lookupClienti(txtNomeCliente->text()), QStringLiteral("Elenco Clienti"));
        txtNomeCliente->clear();
        setTag(txtNomeCliente, QStringLiteral("0"));
        if (const auto id = numeroIntero(codice)) {
            const Value nome = conn_->scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = ?"), {*id});
            if (!nome.isEmpty()) {
                setTag(txtNomeCliente, QString::number(*id));
                txtNomeCliente->setText(nome.toString());
            }
        }
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdCercaOperatore_Click()
{
    try {
        const QString codice = lookup(QStringLiteral("Select Codice, NomeOperatore as Nome_Operatore From TOperatori"),
                                      QStringLiteral("Elenco Operatori"));
        txtNomeOperatore->clear();
        if (const auto id = numeroIntero(codice))
            txtNomeOperatore->setText(
                conn_->scalar(QStringLiteral("Select NomeOperatore From TOperatori Where Codice = ?"), {*id}).toString());
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdCercaCentroAssistenza_Click()
{
    try {
        const QString codice = lookup(QStringLiteral("Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale"),
                                      QStringLiteral("Elenco PuntiRiparazione"));
        const auto id = numeroIntero(codice);
        if (!id)
            return;
        const Value nome = conn_->scalar(QStringLiteral("Select RagioneSociale From TCentriAss Where ID = ?"), {*id});
        if (nome.isEmpty())
            return;
        setTag(txtID_CentroAss, QString::number(*id));
        txtID_CentroAss->setText(nome.toString());
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmSchede::cmdOggi_Click()
{
    passoOggi_ = passoSuccessivo(passoOggi_);
    const IntervalloDate i = intervalloCiclo(passoOggi_, QDate::currentDate());
    txtDataIngressoDal->setText(formatoData(i.dal));
    txtDataIngressoAl->setText(formatoData(i.al));
}

void frmSchede::cmdOggi2_Click()
{
    passoOggi2_ = passoSuccessivo(passoOggi2_);
    const IntervalloDate i = intervalloCiclo(passoOggi2_, QDate::currentDate());
    txtDataRiconsegnaDal->setText(formatoData(i.dal));
    txtDataRiconsegnaAl->setText(formatoData(i.al));
}

void frmSchede::validaNumero(QLineEdit* box)
{
    if (!conn_ || box->text().isEmpty())
        return;
    const QString testo = box->text();
    InizializzaFiltri();
    box->setText(testo);
    txtDataIngressoDal->setText(QStringLiteral("01/01/2000"));
}

void frmSchede::cercaPerNumero(QLineEdit* box)
{
    try {
        validaNumero(box);
        EseguiRicerca();
        SalvaFiltriDefault();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
    box->selectAll();
    box->setFocus();
}

void frmSchede::txtFilterCodBarre_Enter()
{
    cmdCerca_Click();
    if (!txtFilterCodBarre->text().isEmpty())
        cmdModifica_Click();
    txtFilterCodBarre->selectAll();
    txtFilterCodBarre->setFocus();
}

void frmSchede::cmdStampaSelezione_Click()
{
    strTitoloStampa_ = titoloStampa(txtDataIngressoDal->text(), txtDataIngressoAl->text(), txtCommittente->text(),
                                    cboStatoRip->currentText(), cboStatoRip->currentIndex() <= 0, txtID_CentroAss->text());
    MenuStampa->popup(QCursor::pos());
}

ElencoDaStampare frmSchede::elencoDaStampare()
{
    // The prints cover every row of the last search.
    completaCaricamento();
    ElencoDaStampare e;
    e.strConn = conn_ ? conn_->connectionString() : frame::Inizio::StrConnessioneDB;
    for (int r = 1; r < FG->rows(); ++r)
        e.idSchede << FG->textMatrix(r, colonne_.ColID);
    e.strTitoloStampa = strTitoloStampa_;
    e.txtDataIngressoDal = txtDataIngressoDal->text();
    e.txtDataIngressoAl = txtDataIngressoAl->text();
    e.cboStatoRipListIndex = std::max(0, cboStatoRip->currentIndex());
    e.cboStatoRipText = cboStatoRip->currentText();
    return e;
}

void frmSchede::mnuListaPerCommittente_Click()
{
    StampeListaSchede stampe(elencoDaStampare());
    stampe.StampaListaApparecchi(StampeListaSchede::Committente, this);
}

void frmSchede::mnuListaPerCentroEsterno_Click()
{
    StampeListaSchede stampe(elencoDaStampare());
    stampe.StampaListaApparecchi(StampeListaSchede::CentroAssistenza, this);
}

void frmSchede::mnuStampaAnnotazioniSullaRiparazione_Click()
{
    StampeListaSchede stampe(elencoDaStampare());
    stampe.StampaAnnotazioniSullaRiparazione(this);
    strTitoloStampa_ = stampe.strTitoloStampa();
}

void RegistraElencoSchede()
{
    using Istanza = ui::SingleInstance<frmSchede>;
    frame::Finestre::registra(
        frame::Finestra::ElencoSchede,
        [] {
            const bool nuova = !Istanza::exists();
            frmSchede* f = Istanza::get();
            if (nuova) {
                f->setAttribute(Qt::WA_DeleteOnClose);
                try {
                    f->Form_Load();
                } catch (const std::exception& e) {
                    Istanza::release();
                    frame::MostraErrore(e);
                    return;
                }
            }
            f->show();
            f->raise();
            f->activateWindow();
        },
        [] {
            if (Istanza::exists())
                Istanza::get()->close();
        });
}

} // namespace fx::joblist
