/*
 * Builds the job list window and ties its filters, grid and buttons to the searches and the
 * commands on cards. Construction only lays out and connects; Form_Load then opens the connection,
 * fills the filters, reads settings and columns and runs the first search, and it has to finish
 * before the window is shown. Every search passes through EseguiRicerca, which hands the current
 * filters to RicercaElenco, while stato_ carries settings, columns and operator between the parts.
 * Commands that open a card first finish filling the grid and close the list's connection, then
 * open it again afterwards. RegistraElencoSchede creates, loads and shows the single instance.
 */
#include "main/joblist/frmSchede.h"

#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/joblist/CaselleElenco.h"
#include "main/joblist/DatiElenco.h"
#include "main/joblist/EliminaScheda.h"
#include "main/joblist/GrigliaElenco.h"
#include "main/joblist/MenuStampaElenco.h"
#include "main/joblist/RicercaElenco.h"
#include "main/joblist/SchedeFiltri.h"
#include "main/joblist/SchedeTabAggiuntivi.h"
#include "main/joblist/SchedeTabRicerca.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/os/Versione.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Twips.h"
#include "shared/programma/Errori.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace fx::joblist {

// Qt::Window keeps this a top-level window even with a parent. The context is held by reference,
// so it must outlive the window.
frmSchede::frmSchede(frame::Contesto& contesto, QWidget* parent) : QWidget(parent, Qt::Window), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmSchede"));
    setWindowTitle(QStringLiteral("Elenco Schede Caricate"));
    costruisci();
}

// The boxes are child widgets, deleted by QWidget's destructor after ricerca_ is gone with the
// other members. A watcher still alive then would call validaNumero on a destroyed search.
frmSchede::~frmSchede()
{
    // The focus watchers go before the boxes they watch, which send focus events while
    // they are destroyed (the second tab deletes its own).
    qDeleteAll(osservatori_);
    // After a normal close this is the second call, the first being in closeEvent; it is repeated
    // for a window destroyed without being closed.
    Form_Unload();
}

void frmSchede::costruisci()
{
    ui::Form principale(this);
    // ricerca_ does not exist yet here. The lambda captures this and looks it up when called, so
    // nothing may ask for the connection before ricerca_ is created below.
    filtri_ = new SchedeFiltri(
        this, contesto_.StrConnessioneDB, [this]() -> db::Connection& { return ricerca_->connessione(); },
        [this] { txtFilterCodBarre_Enter(); });
    principale.wide(filtri_);
    griglia_ = new GrigliaElenco(this, stato_);
    ricerca_ = std::make_unique<RicercaElenco>(contesto_.StrConnessioneDB, *griglia_, stato_);
    ui::Grid* FG = griglia_->FG;
    principale.wide(FG);
    principale.wide(griglia_->lblTotaleSchede);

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
    // Created last because it takes the filters, the grid and the search, which must all exist.
    stampe_ = new MenuStampaElenco(this, *filtri_, *griglia_, *ricerca_, stato_);

    SchedeTabRicerca* ricerca = filtri_->ricerca;
    connect(ricerca->cmdCerca, &QPushButton::clicked, this, &frmSchede::cmdCerca_Click);
    connect(filtri_->aggiuntivi->cmdCerca2, &QPushButton::clicked, this, &frmSchede::cmdCerca2_Click);
    connect(ricerca->cmdResetFiltri, &QPushButton::clicked, this, &frmSchede::cmdResetFiltri_Click);
    connect(cmdInvioSms, &QPushButton::clicked, this, &frmSchede::cmdInvioSms_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmSchede::cmdChiudi_Click);
    connect(cmdInserisci, &QPushButton::clicked, this, &frmSchede::cmdInserisci_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmSchede::cmdModifica_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &frmSchede::cmdElimina_Click);
    connect(cmdStampaSelezione, &QPushButton::clicked, stampe_, &MenuStampaElenco::cmdStampaSelezione_Click);
    // Signal to signal: the window emits its own elencoCompleto when the grid does.
    connect(griglia_, &GrigliaElenco::elencoCompleto, this, &frmSchede::elencoCompleto);
    connect(FG, &ui::Grid::dblClick, this, &frmSchede::cmdModifica_Click);
    // Enter on a row does the same as a double click. Row 0 is the header, so it opens nothing.
    ui::onKeyDown(FG, [this, FG](int& key, int) {
        if (key == ui::vbKeyReturn && FG->row() > 0)
            cmdModifica_Click();
    });

    // Both number boxes react in two ways: leaving one only prepares the filters, Enter prepares
    // them and searches at once.
    for (QLineEdit* box : {ricerca->txtNumeroSeriale, ricerca->txtNumScheda}) {
        osservatori_.push_back(new UscitaCasella(box, [this, box] { validaNumero(box); }));
        ui::onKeyDown(box, [this, box](int& key, int) {
            if (key == ui::vbKeyReturn)
                cercaPerNumero(box);
        });
    }
}

// The order matters: the connection comes before anything that reads, the reset before the default
// filter that it would otherwise clear, and the settings before ImpostaGriglia, which uses their
// font size. Errors are not caught here but left to the caller.
void frmSchede::Form_Load()
{
    filtri_->creaWrapperCodBarre();
    ricerca_->riapriConnessione();
    db::Connection& conn = ricerca_->connessione();
    filtri_->CaricaStatiRiparazione(conn);
    filtri_->CaricaTipiApparecchio(conn);
    filtri_->CaricaMarche(conn);
    InizializzaFiltri();
    CaricaFiltriDefault();
    ImpostaGriglia();
    EseguiRicerca();
}

void frmSchede::InizializzaFiltri()
{
    filtri_->azzera();
    if (contesto_.UtenteAmministratore())
        return;
    // Read by the search that follows, on the connection it opens first: a session the server
    // ended still says it is open until a statement meets it, so a reset that read here, on the
    // connection it finds, would fail once on it. The restriction is this operator's until the
    // next reset.
    stato_.chiCerca.leggiSoloProprie = contesto_.NomeOperatoreCorrente;
}

void frmSchede::CaricaFiltriDefault()
{
    stato_.impostazioni = leggiImpostazioni(ricerca_->connessione());
    if (stato_.impostazioni.escludiRiconsegnati)
        filtri_->ricerca->chkEscludiRiconsegnati->setChecked(true);
    stato_.idStatoRiparato = idStatoRiparato(ricerca_->connessione());
    // -1 means the state was not found. The warning does not stop the loading, and -1 is passed on
    // to the search as it is.
    if (stato_.idStatoRiparato == -1)
        ui::MsgBox(QStringLiteral("Impossibile determinare lo stato corrispondente a RIPARATO"), ui::OkOnly,
            QStringLiteral("Attenzione"));
    stato_.chiCerca.idStatoRiparato = stato_.idStatoRiparato;
    // With no stored filter the controls stay as the reset and the setting above left them. A
    // stored one is applied last, over both.
    if (const std::optional<FiltroDefault> f = leggiFiltroDefault(stato_.impostazioni.filtriRicercaDefault))
        filtri_->ripristina(*f, ricerca_->connessione());
}

void frmSchede::ImpostaGriglia()
{
    griglia_->FG->setFontSize(stato_.impostazioni.dimFontElencoSchede);
    const QStringList versione = fx::os::versioneProgramma().split(u'.');
    QString titolo = QStringLiteral("Elenco Schede - Prog. ver: ");
    for (int i = 0; i < 3; ++i) titolo += (i ? QStringLiteral(".") : QString()) + QString::number(versione.value(i).toInt());
    stato_.colonne = leggiColonneElenco(ricerca_->connessione());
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
    // The frame is taken off first so that the window fits with its border. With 1366x728
    // available and a 30 pixel title bar, a 1400x900 window becomes 1366x698. The move comes
    // after, since the position depends on this final size.
    resize(size().boundedTo(disponibile.size() - cornice));
    move(posizioneFinestra(schermo->geometry(), disponibile, size() + cornice, ui::twipsPerPixelY()));
}

// Has no trap of its own: the commands call it inside Intercetta, and Form_Load lets its errors
// reach the code that opens the window.
void frmSchede::EseguiRicerca(bool salvaFiltri)
{
    // The device types are those of the operator current now, who may have identified for a
    // command since the last reset.
    stato_.chiCerca.amministratore = contesto_.UtenteAmministratore();
    stato_.chiCerca.operatore = contesto_.NomeOperatoreCorrente;
    ricerca_->EseguiRicerca(
        filtri_->filtri(), salvaFiltri ? std::optional<QString>(componiFiltroDefault(filtri_->filtroDefault())) : std::nullopt);
}

void frmSchede::completaCaricamento()
{
    griglia_->completaCaricamento();
}

void frmSchede::cmdCerca_Click()
{
    frame::Intercetta([&] { EseguiRicerca(true); });
}

// The search saves the filters just emptied, so the reset also replaces the stored default filter.
void frmSchede::cmdResetFiltri_Click()
{
    frame::Intercetta([&] {
        InizializzaFiltri();
        EseguiRicerca(true);
    });
}

// Returns true when the command may go on: either no identification is required for each action,
// or the operator was recognised. "-1" means no operator was, and the context keeps the previous
// name.
bool frmSchede::identificazione()
{
    if (!contesto_.blnGestioneOperatori || !contesto_.blnAuthUserPerAction)
        return true;
    const QString operatore = frame::RiconoscimentoUtente(contesto_.StrConnessioneCorrente);
    if (operatore == QLatin1String("-1"))
        return false;
    // Written to the shared context, so later searches and deletions run under this name too.
    contesto_.NomeOperatoreCorrente = operatore;
    return true;
}

// An id of 0 opens a new card. Callers refresh the list as soon as this returns.
void frmSchede::apriScheda(long long id)
{
    frame::Finestre::mostraScheda({id}, this);
}

// The reset and its search come before the identification, so the filters are emptied and saved
// even if the operator then gives up.
void frmSchede::cmdInserisci_Click()
{
    ui::Grid* FG = griglia_->FG;
    frame::Intercetta([&] {
        InizializzaFiltri();
        EseguiRicerca(true);
        if (!identificazione())
            return;
        // Rows still to come are read through the list's connection, so they must be in the grid
        // before it is closed.
        griglia_->completaCaricamento();
        ricerca_->chiudi();
        FG->setEnabled(false);
        try {
            apriScheda(0);
        } catch (...) {
            // The grid is enabled again before the error goes on to Intercetta, or it would stay
            // locked after the message.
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
    ui::Grid* FG = griglia_->FG;
    // Remembers whether the command has already shown an error, so that a failed reopening below
    // does not show a second box.
    bool riuscito = true;
    try {
        if (!identificazione())
            return;
        const int riga = FG->row();
        // The early returns up to here skip the restoring code at the end, which is fine because
        // nothing has been disabled or closed yet.
        if (riga < 1)
            return;
        const std::optional<long long> id = tryWholeNumber(FG->textMatrix(riga, stato_.colonne.ColID), NumeroElenco);
        if (!id)
            return;
        griglia_->completaCaricamento();
        ricerca_->chiudi();
        FG->setEnabled(false);
        FrameBottoni->hide();
        apriScheda(*id);
        // Unlike cmdInserisci_Click this does not search again: it reads back the edited card and
        // rewrites only its row.
        ricerca_->riapriConnessione();
        griglia_->aggiornaRiga(riga, *rigaScheda(ricerca_->connessione(), stato_.strSelectElenco, *id));
        griglia_->NascondiColonne();
        // Keeps the current row, or falls back to the first card. With 6 rows and none current it
        // gives 1; with only the header it gives 0 and nothing is selected.
        const int corrente = FG->row() > 0 ? FG->row() : (FG->rows() > 1 ? 1 : 0);
        if (corrente > 0) {
            FG->select(corrente, 1);
            FG->showCell(corrente, 1);
        }
    } catch (const std::exception& e) {
        // This command's own trap: a plain box that names the line, always 0 here.
        ui::MsgBox(QString::number(frame::NumeroErrore(e)) + u' ' + frame::DescrizioneErrore(e) + QStringLiteral(" Line: 0"));
        riuscito = false;
    }
    // Back in order after an error too: connection open, grid and buttons usable. After the box
    // just shown, an open that fails is the same failure: not told twice, the next command opens
    // the connection again.
    try {
        ricerca_->connessione();
    } catch (const std::exception& e) {
        if (riuscito)
            frame::MostraErrore(e);
    }
    FG->setEnabled(true);
    FrameBottoni->show();
}

void frmSchede::cmdElimina_Click()
{
    frame::Intercetta([&] {
        // For anyone but an administrator the button does nothing, without a message.
        if (!contesto_.UtenteAmministratore())
            return;
        if (ui::MsgBox(QStringLiteral("Confermi la cancellazione della riga selezionata?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
            return;
        ui::Grid* FG = griglia_->FG;
        const int riga = FG->row();
        if (riga < 1)
            return;
        const std::optional<long long> id = tryWholeNumber(FG->textMatrix(riga, stato_.colonne.ColID), NumeroElenco);
        if (!id)
            return;
        EliminaScheda(ricerca_->connessione(), *id, contesto_.NomeOperatoreCorrente);
        // Reached only if the deletion did not throw, so after a failure the row stays in the
        // grid.
        FG->removeItem(riga);
    });
}

void frmSchede::cmdInvioSms_Click()
{
    const ui::Grid* FG = griglia_->FG;
    QString strIDSchede;
    // Each id is followed by a semicolon, the last one too: ids 12 and 15 give "12;15;". No
    // selection leaves the string empty and the command ends.
    for (int i = 0; i < FG->selectedRows(); ++i) strIDSchede += FG->textMatrix(FG->selectedRow(i), stato_.colonne.ColID) + u';';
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
    // Releases the search now, because with WA_DeleteOnClose Qt destroys the window only later.
    Form_Unload();
    event->accept();
}

void frmSchede::Form_Unload()
{
    ricerca_->lascia();
}

void frmSchede::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Skips sizes where fitting columns is pointless: minimized, a grid of at most one column, or
    // a width up to 200 twips, which at 15 twips per pixel is 13 pixels.
    if (isMinimized() || ui::widthTwips(this) <= 200 || griglia_->FG->cols() <= 1)
        return;
    griglia_->larghezzeColonne();
}

// A number replaces all the other filters: the reset clears this box too, so its text is saved and
// put back. The early start date lets old cards be found as well. An empty box changes nothing,
// and neither does leaving the box before the list is loaded.
void frmSchede::validaNumero(QLineEdit* box)
{
    if (!ricerca_->caricata() || box->text().isEmpty())
        return;
    const QString testo = box->text();
    InizializzaFiltri();
    box->setText(testo);
    filtri_->ricerca->txtDataIngressoDal->setText(QStringLiteral("01/01/2000"));
}

// Enter does not take the focus away, so the preparation normally done on leaving the box is
// called here. The text is selected afterwards, even after an error, so that the next number
// overwrites it.
void frmSchede::cercaPerNumero(QLineEdit* box)
{
    frame::Intercetta([&] {
        validaNumero(box);
        EseguiRicerca(true);
    });
    box->selectAll();
    box->setFocus();
}

// Searches, then opens the grid's current card if the box still holds a code; cmdModifica_Click
// returns by itself when no card row is current.
void frmSchede::txtFilterCodBarre_Enter()
{
    QLineEdit* box = filtri_->ricerca->txtFilterCodBarre;
    cmdCerca_Click();
    if (!box->text().isEmpty())
        cmdModifica_Click();
    box->selectAll();
    box->setFocus();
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
                    // A window whose loading failed must not remain the instance: the next opening
                    // would find it, skip Form_Load and show it half loaded.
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
