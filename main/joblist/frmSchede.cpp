#include "main/joblist/frmSchede.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/joblist/CaselleElenco.h"
#include "main/joblist/DatiElenco.h"
#include "main/joblist/EliminaScheda.h"
#include "main/joblist/SchedeTabAggiuntivi.h"
#include "main/joblist/SchedeTabRicerca.h"
#include "main/joblist/StampeListaSchede.h"
#include "platform/db/Connection.h"
#include "platform/os/Versione.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Twips.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

namespace fx::joblist {

namespace {

// Rows shown at once by a search; the rest follow in batches between window events.
constexpr int PrimaPagina = 500;
constexpr int Lotto = 2000;

QString formatoData(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

frmSchede::frmSchede(frame::Contesto& contesto, QWidget* parent) : QWidget(parent, Qt::Window), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmSchede"));
    setWindowTitle(QStringLiteral("Elenco Schede Caricate"));
    costruisci();
    caricamento_.setInterval(0);
    connect(&caricamento_, &QTimer::timeout, this, &frmSchede::caricaAltreRighe);
}

frmSchede::~frmSchede()
{
    // The focus watchers go before the boxes they watch, which send focus events while
    // they are destroyed (the second tab deletes its own).
    qDeleteAll(osservatori_);
    Form_Unload();
}

void frmSchede::costruisci()
{
    ui::Form principale(this);
    SSTabFiltri = new QTabWidget(this);
    SSTabFiltri->setObjectName(QStringLiteral("SSTabFiltri"));
    // The filters take the height they need; the list takes the rest.
    SSTabFiltri->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    principale.wide(SSTabFiltri);

    ricerca_ = new SchedeTabRicerca(SSTabFiltri);
    SSTabFiltri->addTab(ricerca_, QStringLiteral("FILTRI per Ricerca Schede"));
    aggiuntivi_ = new SchedeTabAggiuntivi(SSTabFiltri);
    SSTabFiltri->addTab(aggiuntivi_, QStringLiteral("*** FILTRI AGGIUNTIVI ***"));

    FG = new ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(ui::Grid::SelectionMode::ByRow);
    principale.wide(FG);
    lblTotaleSchede = new QLabel(QStringLiteral("Elenco Schede"), this);
    lblTotaleSchede->setObjectName(QStringLiteral("lblTotaleSchede"));
    principale.wide(lblTotaleSchede);

    FrameBottoni = new QFrame(this);
    FrameBottoni->setObjectName(QStringLiteral("FrameBottoni"));
    auto* cmdInvioSms = ui::button(FrameBottoni, QStringLiteral("cmdInvioSms"), QStringLiteral("Invio SMS sel."));
    auto* cmdChiudi = ui::button(FrameBottoni, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    auto* cmdInserisci = ui::button(FrameBottoni, QStringLiteral("cmdInserisci"), QStringLiteral("&Inserisci"));
    auto* cmdModifica = ui::button(FrameBottoni, QStringLiteral("cmdModifica"), QStringLiteral("&Modifica"));
    auto* cmdElimina = ui::button(FrameBottoni, QStringLiteral("cmdElimina"), QStringLiteral("E&limina"));
    auto* cmdStampaSelezione = ui::button(FrameBottoni, QStringLiteral("cmdStampaSelezione"), QStringLiteral("Stampa Lista"));
    ui::Form bottoni(FrameBottoni);
    bottoni.layout()->setContentsMargins(0, 0, 0, 0);
    bottoni.buttons({cmdInvioSms, cmdStampaSelezione}, {cmdInserisci, cmdModifica, cmdElimina, cmdChiudi});
    principale.wide(FrameBottoni);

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

    connect(ricerca_->cmdCerca, &QPushButton::clicked, this, &frmSchede::cmdCerca_Click);
    connect(aggiuntivi_->cmdCerca2, &QPushButton::clicked, this, &frmSchede::cmdCerca2_Click);
    connect(ricerca_->cmdResetFiltri, &QPushButton::clicked, this, &frmSchede::cmdResetFiltri_Click);
    connect(ricerca_->cmdSelezCommittente, &QPushButton::clicked, this, &frmSchede::cmdSelezCommittente_Click);
    connect(ricerca_->cmdSelezCliente, &QPushButton::clicked, this, &frmSchede::cmdSelezCliente_Click);
    connect(aggiuntivi_->cmdCercaOperatore, &QPushButton::clicked, this, &frmSchede::cmdCercaOperatore_Click);
    connect(ricerca_->cmdCercaCentroAssistenza, &QPushButton::clicked, this, &frmSchede::cmdCercaCentroAssistenza_Click);
    connect(ricerca_->cmdOggi, &QPushButton::clicked, this, &frmSchede::cmdOggi_Click);
    connect(ricerca_->cmdOggi2, &QPushButton::clicked, this, &frmSchede::cmdOggi2_Click);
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

    for (QLineEdit* box : {ricerca_->txtNumeroSeriale, ricerca_->txtNumScheda}) {
        osservatori_.push_back(new UscitaCasella(box, [this, box] { validaNumero(box); }));
        ui::onKeyDown(box, [this, box](int& key, int) {
            if (key == ui::vbKeyReturn)
                cercaPerNumero(box);
        });
    }
}

void frmSchede::Form_Load()
{
    txtFilterCodBarreW = new frame::clsEnhTextBox(this);
    riapriConnessione();
    CaricaStatiRiparazione();
    CaricaTipiApparecchio();
    CaricaMarche();
    InizializzaFiltri();
    CaricaFiltriDefault();
    ImpostaGriglia();
    EseguiRicerca();
}

void frmSchede::riapriConnessione()
{
    // The rows' cursor is closed on the connection it came from, before that goes.
    caricamento_.stop();
    risultato_.reset();
    if (conn_)
        conn_->close();
    conn_ = db::Connection::open(contesto_.StrConnessioneDB);
}

db::Connection& frmSchede::connessione()
{
    // Closed around a card, by a failed opening or by a failure that ended its session.
    if (!conn_ || !conn_->isOpen())
        riapriConnessione();
    return *conn_;
}

void frmSchede::CaricaStatiRiparazione()
{
    ricerca_->cboStatoRip->clear();
    ricerca_->cboStatoRip->addItems(vociStatiRiparazione(*conn_));
    ricerca_->cboStatoRip->setCurrentIndex(0);
}

void frmSchede::CaricaTipiApparecchio()
{
    ui::fillCodeList(aggiuntivi_->cboTipoApparecchio, *tabellaTipiApparecchio(*conn_), VoceTuttiITipi, 0);
    aggiuntivi_->cboTipoApparecchio->setCurrentIndex(0);
}

void frmSchede::CaricaMarche()
{
    ui::fillCodeList(aggiuntivi_->cboMarca, *tabellaMarche(*conn_), VoceMarcaNonSpecificata, 0);
    aggiuntivi_->cboMarca->setCurrentIndex(0);
}

void frmSchede::InizializzaFiltri()
{
    if (!txtDataIngressoDalW) {
        txtDataIngressoDalW = new frame::clsEnhTextBox(this);
        txtDataIngressoAlW = new frame::clsEnhTextBox(this);
    }
    txtDataIngressoDalW->SetProp(ricerca_->txtDataIngressoDal, QStringLiteral("Data"), true, true);
    txtDataIngressoAlW->SetProp(ricerca_->txtDataIngressoAl, QStringLiteral("Data"), true, true);
    if (txtFilterCodBarreW && txtFilterCodBarreW->ctl() != ricerca_->txtFilterCodBarre) {
        txtFilterCodBarreW->SetProp(ricerca_->txtFilterCodBarre, QString(), false, true);
        // Installed after the wrapper, so the list takes Enter before the wrapper turns it into a Tab.
        ui::onKeyDown(ricerca_->txtFilterCodBarre, [this](int& key, int) {
            if (key == ui::vbKeyReturn) {
                key = 0;
                txtFilterCodBarre_Enter();
            }
        });
    }
    ricerca_->azzera(QDate::currentDate());
    aggiuntivi_->azzera(ricerca_->txtDataIngressoDal->text(), ricerca_->txtDataIngressoAl->text());

    chiCerca_.amministratore = contesto_.UtenteAmministratore();
    chiCerca_.operatore = contesto_.NomeOperatoreCorrente;
    if (chiCerca_.amministratore)
        return;
    chiCerca_.soloProprie = filtroSoloProprie(operatoreSoloProprie(connessione()), chiCerca_.operatore);
}

void frmSchede::CaricaFiltriDefault()
{
    impostazioni_ = leggiImpostazioni(*conn_);
    if (impostazioni_.escludiRiconsegnati)
        ricerca_->chkEscludiRiconsegnati->setChecked(true);
    idStatoRiparato_ = idStatoRiparato(*conn_);
    if (idStatoRiparato_ == -1)
        ui::MsgBox(QStringLiteral("Impossibile determinare lo stato corrispondente a RIPARATO"), ui::OkOnly,
            QStringLiteral("Attenzione"));
    chiCerca_.idStatoRiparato = idStatoRiparato_;
    const std::optional<FiltroDefault> f = leggiFiltroDefault(impostazioni_.filtriRicercaDefault);
    if (!f)
        return;
    ricerca_->txtDataIngressoDal->setText(f->dataIngressoDal);
    ricerca_->txtDataIngressoAl->setText(f->dataIngressoAl);
    ricerca_->txtNumeroSeriale->setText(f->numeroSeriale);
    ricerca_->txtNumScheda->setText(f->numScheda);
    ui::setTag(ricerca_->txtCommittente, f->committenteTag);
    // A position past the end of a list (items deleted since) falls back to the first item.
    ricerca_->cboStatoRip->setCurrentIndex(
        f->indiceStato >= 0 && f->indiceStato < ricerca_->cboStatoRip->count() ? f->indiceStato : 0);
    ui::setTag(ricerca_->txtID_CentroAss, f->centroAssTag);
    aggiuntivi_->cboTipoApparecchio->setCurrentIndex(
        f->indiceTipo >= 0 && f->indiceTipo < aggiuntivi_->cboTipoApparecchio->count() ? f->indiceTipo : 0);
    if (ui::tag(ricerca_->txtCommittente) != QLatin1String("0"))
        ricerca_->txtCommittente->setText(nomeCommittente(*conn_, ui::tag(ricerca_->txtCommittente).toLongLong()));
    if (ui::tag(ricerca_->txtID_CentroAss) != QLatin1String("0"))
        ricerca_->txtID_CentroAss->setText(nomeCentroAssistenza(*conn_, ui::tag(ricerca_->txtID_CentroAss).toLongLong()));
}

void frmSchede::ImpostaGriglia()
{
    FG->setFontSize(impostazioni_.dimFontElencoSchede);
    const QStringList versione = fx::os::versioneProgramma().split(u'.');
    QString titolo = QStringLiteral("Elenco Schede - Prog. ver: ");
    for (int i = 0; i < 3; ++i) titolo += (i ? QStringLiteral(".") : QString()) + QString::number(versione.value(i).toInt());
    colonne_ = leggiColonneElenco(*conn_);
    setWindowTitle(titolo + QStringLiteral(": ") + contesto_.NomeOperatoreCorrente);
    posiziona();
}

void frmSchede::posiziona()
{
    // Placed at the size it opens with (its layout's), on the screen it opens on.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    // Before its first show the window has no frame yet: a title bar's height stands for it.
    QSize cornice = frameGeometry().size() - size();
    if (cornice.isNull())
        cornice = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect disponibile = schermo->availableGeometry();
    resize(size().boundedTo(disponibile.size() - cornice));
    move(posizioneFinestra(schermo->geometry(), disponibile, size() + cornice, ui::twipsPerPixelY()));
}

FiltriElenco frmSchede::filtri() const
{
    FiltriElenco f;
    ricerca_->leggi(f);
    aggiuntivi_->leggi(f);
    return f;
}

void frmSchede::EseguiRicerca(bool salvaFiltri)
{
    if (ricercaInCorso_)
        return;
    ricercaInCorso_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool svuotaSeFallisce = false;
    try {
        // Every search on a connection of its own: one the server ended, given up on a silent
        // server or closed by a failure stays behind, and the search works once the database does.
        riapriConnessione();
        const QueryElenco q = componiRicerca(*conn_, filtri(), chiCerca_, colonne_.strCampiElenco);
        // Stored once the filters are known to be valid, before the rows are opened: on
        // PostgreSQL a statement run while the rows stream would read them all first.
        if (salvaFiltri)
            SalvaFiltriDefault();
        strSelectElenco_ = q.strSelectElenco;
        // The fill replaces the rows whole; a search that fails from here leaves none.
        svuotaSeFallisce = true;
        FG->setEnabled(false);
        risultato_ = apriRicerca(*conn_, q);
        const bool altre = FG->fillFromRecordset(*risultato_, PrimaPagina);
        MostraSiNo();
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
            fineCaricamento();
    } catch (...) {
        caricamento_.stop();
        risultato_.reset();
        if (svuotaSeFallisce)
            FG->setRows(1);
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
    // Stopped while the batch reads: a question about a silent server, or the error box,
    // must not start the next batch over the same rows.
    caricamento_.stop();
    try {
        leggiAltreRighe();
    } catch (const std::exception& e) {
        caricamentoFallito();
        frame::MostraErrore(e);
        return;
    }
    if (risultato_)
        caricamento_.start();
}

void frmSchede::leggiAltreRighe()
{
    if (!risultato_)
        return;
    const int prima = FG->rows();
    const bool altre = FG->appendFromRecordset(*risultato_, Lotto);
    EvidenziaRighe(prima, FG->rows() - 1);
    aggiornaTotale();
    if (!altre)
        fineCaricamento();
}

void frmSchede::caricamentoFallito()
{
    // A list cut short would pass for the whole search: like a failed search, it shows none.
    caricamento_.stop();
    risultato_.reset();
    FG->setRows(1);
    aggiornaTotale();
}

void frmSchede::fineCaricamento()
{
    caricamento_.stop();
    risultato_.reset();
    emit elencoCompleto();
}

void frmSchede::completaCaricamento()
{
    try {
        while (risultato_) leggiAltreRighe();
    } catch (...) {
        caricamentoFallito();
        throw;
    }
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

void frmSchede::MostraSiNo()
{
    // The yes/no columns (returned, under warranty...) show a check; their text stays "-1"/"0".
    for (int i = 0; i < risultato_->fieldCount() && i + 1 < FG->cols(); ++i)
        if (risultato_->fieldInfo(i).kind == db::ColumnKind::Bit)
            FG->setColDataType(i + 1, ui::Grid::ColumnType::Boolean);
}

void frmSchede::EvidenziaRighe(int primaRiga, int ultimaRiga)
{
    if (!colorazioneAttiva(impostazioni_))
        return;
    const int colonne = FG->cols();
    const auto dentro = [&](int c) { return c > 0 && c < colonne; };
    const auto cella = [&](int r, int c) { return dentro(c) ? FG->textMatrix(r, c) : QString(); };
    const QDate oggi = QDate::currentDate();
    // Neighbouring rows of one colour (the list runs by date) are coloured together.
    const auto colora = [this](int da, int a, int c1, int c2, std::optional<std::uint32_t> colore) {
        if (colore && da <= a)
            FG->setCellBackColor(da, c1, a, c2, *colore);
    };
    std::optional<std::uint32_t> etaInCorso, smsInCorso;
    int inizioEta = primaRiga, inizioSms = primaRiga;
    for (int r = primaRiga; r <= ultimaRiga; ++r) {
        std::optional<std::uint32_t> eta;
        if (cella(r, colonne_.ColStato) != QLatin1String("RIPARATO")
            && cella(r, colonne_.ColRiconsegnato) != QLatin1String("-1")) {
            // The intake date as the recordset typed it, not read back from its text.
            const int colData = colonne_.ColDataIngresso;
            if (const std::optional<QDate> ingresso = dentro(colData) ? FG->cellDate(r, colData) : std::nullopt)
                eta = coloreEta(*ingresso, oggi, impostazioni_);
        }
        const std::optional<std::uint32_t> sms
            = italian::isNumeric(cella(r, colonne_.ColSms)) ? std::optional<std::uint32_t>(ColoreSms) : std::nullopt;
        if (eta != etaInCorso) {
            colora(inizioEta, r - 1, colonne_.ColID, colonne - 1, etaInCorso);
            etaInCorso = eta;
            inizioEta = r;
        }
        if (sms != smsInCorso) {
            colora(inizioSms, r - 1, 0, 0, smsInCorso);
            smsInCorso = sms;
            inizioSms = r;
        }
    }
    colora(inizioEta, ultimaRiga, colonne_.ColID, colonne - 1, etaInCorso);
    colora(inizioSms, ultimaRiga, 0, 0, smsInCorso);
}

FiltroDefault frmSchede::filtroDefault() const
{
    FiltroDefault f;
    f.dataIngressoDal = ricerca_->txtDataIngressoDal->text();
    f.dataIngressoAl = ricerca_->txtDataIngressoAl->text();
    f.numeroSeriale = ricerca_->txtNumeroSeriale->text();
    f.numScheda = ricerca_->txtNumScheda->text();
    f.committenteTag = ui::tag(ricerca_->txtCommittente);
    f.indiceStato = std::max(0, ricerca_->cboStatoRip->currentIndex());
    f.centroAssTag = ui::tag(ricerca_->txtID_CentroAss);
    f.indiceTipo = std::max(0, aggiuntivi_->cboTipoApparecchio->currentIndex());
    return f;
}

void frmSchede::SalvaFiltriDefault()
{
    SalvaFiltriDefaultSeCambiati(*conn_, componiFiltroDefault(filtroDefault()));
}

void frmSchede::cmdCerca_Click()
{
    frame::Intercetta([&] { EseguiRicerca(true); });
}

void frmSchede::cmdResetFiltri_Click()
{
    frame::Intercetta([&] {
        InizializzaFiltri();
        EseguiRicerca(true);
    });
}

bool frmSchede::identificazione()
{
    if (!contesto_.blnGestioneOperatori || !contesto_.blnAuthUserPerAction)
        return true;
    const QString operatore = frame::RiconoscimentoUtente(contesto_.StrConnessioneCorrente);
    if (operatore == QLatin1String("-1"))
        return false;
    contesto_.NomeOperatoreCorrente = operatore;
    return true;
}

void frmSchede::apriScheda(long long id)
{
    frame::Finestre::mostraScheda({id}, this);
}

void frmSchede::cmdInserisci_Click()
{
    frame::Intercetta([&] {
        InizializzaFiltri();
        EseguiRicerca(true);
        if (!identificazione())
            return;
        completaCaricamento();
        conn_->close();
        FG->setEnabled(false);
        try {
            apriScheda(0);
        } catch (...) {
            FG->setEnabled(true);
            throw;
        }
        // The search opens the list's connection again; failing, it gives the grid back.
        EseguiRicerca();
        FG->setEnabled(true);
    });
}

void frmSchede::cmdModifica_Click()
{
    try {
        if (!identificazione())
            return;
        const int riga = FG->row();
        if (riga < 1)
            return;
        const std::optional<long long> id = tryWholeNumber(FG->textMatrix(riga, colonne_.ColID), NumeroElenco);
        if (!id)
            return;
        completaCaricamento();
        conn_->close();
        FG->setEnabled(false);
        FrameBottoni->hide();
        apriScheda(*id);
        riapriConnessione();
        aggiornaRiga(riga, *id);
        NascondiColonne();
        const int corrente = FG->row() > 0 ? FG->row() : (FG->rows() > 1 ? 1 : 0);
        if (corrente > 0) {
            FG->select(corrente, 1);
            FG->showCell(corrente, 1);
        }
    } catch (const std::exception& e) {
        // This command's own trap: a plain box that names the line, always 0 here.
        ui::MsgBox(QString::number(frame::NumeroErrore(e)) + u' ' + frame::DescrizioneErrore(e) + QStringLiteral(" Line: 0"));
    }
    // Back in order after an error too: connection open, grid and buttons usable.
    try {
        if (!conn_ || !conn_->isOpen())
            riapriConnessione();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
    FG->setEnabled(true);
    FrameBottoni->show();
}

void frmSchede::aggiornaRiga(int riga, long long id)
{
    const auto rs = rigaScheda(*conn_, strSelectElenco_, id);
    if (rs->eof() || riga >= FG->rows())
        return;
    FG->setRow(riga);
    FG->removeItem(riga);
    FG->addItem(QString(), riga);
    // Cell by cell: a value holding a tab or a line break stays in its own cell.
    for (int i = 0; i < rs->fieldCount() && i + 1 < FG->cols(); ++i) FG->setTextMatrix(riga, i + 1, italian::text(rs->value(i)));
    FG->setRow(riga);
}

void frmSchede::cmdElimina_Click()
{
    frame::Intercetta([&] {
        if (!contesto_.UtenteAmministratore())
            return;
        if (ui::MsgBox(QStringLiteral("Confermi la cancellazione della riga selezionata?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
            return;
        const int riga = FG->row();
        if (riga < 1)
            return;
        const std::optional<long long> id = tryWholeNumber(FG->textMatrix(riga, colonne_.ColID), NumeroElenco);
        if (!id)
            return;
        EliminaScheda(connessione(), *id, contesto_.NomeOperatoreCorrente);
        FG->removeItem(riga);
    });
}

void frmSchede::cmdInvioSms_Click()
{
    QString strIDSchede;
    for (int i = 0; i < FG->selectedRows(); ++i) strIDSchede += FG->textMatrix(FG->selectedRow(i), colonne_.ColID) + u';';
    if (strIDSchede.isEmpty())
        return;
    if (!frame::Finestre::mostraInvioSms(strIDSchede))
        ui::MsgBox(frame::kFunzioneNonDisponibile);
}

void frmSchede::cmdChiudi_Click()
{
    close();
}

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

void frmSchede::cmdSelezCommittente_Click()
{
    frame::Intercetta([&] {
        const QString codice
            = fx::lookup::scegliCodice(contesto_.StrConnessioneDB, lookupCommittenti(), QStringLiteral("Elenco Committenti"));
        ricerca_->txtCommittente->clear();
        ui::setTag(ricerca_->txtCommittente, QStringLiteral("0"));
        if (const auto id = tryWholeNumber(codice, NumeroElenco))
            if (const auto scelto = committentePerId(connessione(), *id)) {
                ui::setTag(ricerca_->txtCommittente, scelto->codice);
                ricerca_->txtCommittente->setText(scelto->nome);
            }
    });
}

void frmSchede::cmdSelezCliente_Click()
{
    frame::Intercetta([&] {
        if (!ricerca_->txtNomeCliente->text().isEmpty())
            ricerca_->txtNomeCliente->setText(sqltext::quoteFilter(ricerca_->txtNomeCliente->text()));
        const QString codice = fx::lookup::scegliCodice(
            contesto_.StrConnessioneDB, lookupClienti(ricerca_->txtNomeCliente->text()), QStringLiteral("Elenco Clienti"));
        ricerca_->txtNomeCliente->clear();
        ui::setTag(ricerca_->txtNomeCliente, QStringLiteral("0"));
        if (const auto id = tryWholeNumber(codice, NumeroElenco)) {
            ui::setTag(ricerca_->txtNomeCliente, QString::number(*id));
            ricerca_->txtNomeCliente->setText(nomeCliente(connessione(), *id));
        }
    });
}

void frmSchede::cmdCercaOperatore_Click()
{
    frame::Intercetta([&] {
        const QString codice
            = fx::lookup::scegliCodice(contesto_.StrConnessioneDB, lookupOperatori(), QStringLiteral("Elenco Operatori"));
        aggiuntivi_->txtNomeOperatore->clear();
        if (const auto id = tryWholeNumber(codice, NumeroElenco))
            aggiuntivi_->txtNomeOperatore->setText(nomeOperatore(connessione(), *id));
    });
}

void frmSchede::cmdCercaCentroAssistenza_Click()
{
    frame::Intercetta([&] {
        const QString codice = fx::lookup::scegliCodice(
            contesto_.StrConnessioneDB, lookupCentriAssistenza(), QStringLiteral("Elenco PuntiRiparazione"));
        const auto id = tryWholeNumber(codice, NumeroElenco);
        if (!id)
            return;
        ui::setTag(ricerca_->txtID_CentroAss, QString::number(*id));
        ricerca_->txtID_CentroAss->setText(nomeCentroAssistenza(connessione(), *id));
    });
}

void frmSchede::cmdOggi_Click()
{
    passoOggi_ = passoSuccessivo(passoOggi_);
    const IntervalloDate i = intervalloCiclo(passoOggi_, QDate::currentDate());
    ricerca_->txtDataIngressoDal->setText(formatoData(i.dal));
    ricerca_->txtDataIngressoAl->setText(formatoData(i.al));
}

void frmSchede::cmdOggi2_Click()
{
    passoOggi2_ = passoSuccessivo(passoOggi2_);
    const IntervalloDate i = intervalloCiclo(passoOggi2_, QDate::currentDate());
    ricerca_->txtDataRiconsegnaDal->setText(formatoData(i.dal));
    ricerca_->txtDataRiconsegnaAl->setText(formatoData(i.al));
}

void frmSchede::validaNumero(QLineEdit* box)
{
    if (!conn_ || box->text().isEmpty())
        return;
    const QString testo = box->text();
    InizializzaFiltri();
    box->setText(testo);
    ricerca_->txtDataIngressoDal->setText(QStringLiteral("01/01/2000"));
}

void frmSchede::cercaPerNumero(QLineEdit* box)
{
    frame::Intercetta([&] {
        validaNumero(box);
        EseguiRicerca(true);
    });
    box->selectAll();
    box->setFocus();
}

void frmSchede::txtFilterCodBarre_Enter()
{
    cmdCerca_Click();
    if (!ricerca_->txtFilterCodBarre->text().isEmpty())
        cmdModifica_Click();
    ricerca_->txtFilterCodBarre->selectAll();
    ricerca_->txtFilterCodBarre->setFocus();
}

void frmSchede::cmdStampaSelezione_Click()
{
    strTitoloStampa_ = titoloStampa(ricerca_->txtDataIngressoDal->text(), ricerca_->txtDataIngressoAl->text(),
        ricerca_->txtCommittente->text(), ricerca_->cboStatoRip->currentText(), ricerca_->cboStatoRip->currentIndex() <= 0,
        ricerca_->txtID_CentroAss->text());
    MenuStampa->popup(QCursor::pos());
}

ElencoDaStampare frmSchede::elencoDaStampare()
{
    // The prints cover every row of the last search.
    completaCaricamento();
    ElencoDaStampare e;
    e.strConn = conn_ ? conn_->connectionString() : contesto_.StrConnessioneDB;
    for (int r = 1; r < FG->rows(); ++r) e.idSchede << FG->textMatrix(r, colonne_.ColID);
    e.strTitoloStampa = strTitoloStampa_;
    e.txtDataIngressoDal = ricerca_->txtDataIngressoDal->text();
    e.txtDataIngressoAl = ricerca_->txtDataIngressoAl->text();
    e.cboStatoRipListIndex = std::max(0, ricerca_->cboStatoRip->currentIndex());
    e.cboStatoRipText = ricerca_->cboStatoRip->currentText();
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
    // The single instance deletes itself on close.
    using Istanza = ui::SingleInstance<frmSchede>;
    frame::Finestre::registra(
        frame::Finestra::ElencoSchede,
        [] {
            if (!Istanza::exists()) {
                auto* f = Istanza::get(frame::ContestoProgramma());
                f->setAttribute(Qt::WA_DeleteOnClose);
                try {
                    f->Form_Load();
                } catch (const std::exception& e) {
                    Istanza::release();
                    frame::MostraErrore(e);
                    return;
                }
            }
            frmSchede* istanza = Istanza::find();
            istanza->show();
            istanza->raise();
            istanza->activateWindow();
        },
        [] {
            if (frmSchede* istanza = Istanza::find())
                istanza->close();
        });
}

} // namespace fx::joblist
