/*
 * Shows the SMS queue in a grid and drives its sending from a timer. A tick calls InvioSms, which
 * handles events through a callback while it works, so buttons, the tick box and the close request
 * can all reach this window in the middle of a run. Handlers that would disturb the run look at
 * InvioInCorso() and only leave a flag; Timer1_Timer ends by calling RichiesteInAttesa, which
 * carries out what was left. Database and gateway errors are caught at these entry points, so the
 * window stays usable after a failure.
 */
#include "main/notices/sms/frmArchivioSms.h"
#include "main/notices/sms/CanaleGnokii.h"

#include "main/frame/Contesto.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Twips.h"
#include "shared/SuSchermo.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace fx::sms {

namespace {

// Sets both the Window and the Button role, so the colour does not depend on which of them the
// widget paints with. Without autoFillBackground Qt would not fill the background at all.
void coloraSfondo(QWidget* w, const QColor& colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colore);
    p.setColor(QPalette::Button, colore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

ServiziSms ServiziSms::delProgramma()
{
    return {ConfigurazioneGateway::daImpostazioni(), os::SecretStore::installationKeyFile(),
        std::make_shared<CanaleGnokii>(shared::avvisiFinestra())};
}

frmArchivioSms::frmArchivioSms(frame::Contesto& contesto, ServiziSms servizi, QWidget* parent)
    : QDialog(parent), contesto_(contesto), servizi_(std::move(servizi)), cn_(contesto.StrConnessioneDB)
{
    setObjectName(QStringLiteral("frmArchivioSms"));
    setWindowTitle(QStringLiteral("Archivio Coda Invio SMS"));
    // A close that is accepted also deletes the window, so code that calls close() should not go
    // on using its members.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    intestazione_ = new QWidget(this);
    lblCodaSms = ui::label(intestazione_, QStringLiteral("lblCodaSms"), QStringLiteral("Coda SMS"));
    QFont titolo = lblCodaSms->font();
    titolo.setBold(true);
    titolo.setPointSizeF(titolo.pointSizeF() * 1.5);
    lblCodaSms->setFont(titolo);
    chkAttivaInvio = ui::checkBox(intestazione_, QStringLiteral("chkAttivaInvio"), QStringLiteral("Attiva Invio SMS"));
    lblInvioContinuo
        = ui::label(intestazione_, QStringLiteral("lblInvioContinuo"), QStringLiteral("Invio continuo degli sms in attesa"));
    LabelCreditiRimasti = ui::label(intestazione_, QStringLiteral("LabelCreditiRimasti"));
    LabelCreditiRimasti->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui::Form intestazione(intestazione_);
    intestazione.layout()->setContentsMargins(0, 0, 0, 0);
    intestazione.rowOf(QString(), {lblCodaSms, chkAttivaInvio, lblInvioContinuo, LabelCreditiRimasti});
    FG = new ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FrameBottoni = new QFrame(this);
    FrameBottoni->setObjectName(QStringLiteral("FrameBottoni"));
    cmdSelezionaTutto = ui::button(FrameBottoni, QStringLiteral("cmdSelezionaTutto"), QStringLiteral("Seleziona Tutto"));
    cmdEliminaSelezionato = ui::button(FrameBottoni, QStringLiteral("cmdEliminaSelezionato"), QStringLiteral("Elimina SMS"));
    Command1 = ui::button(FrameBottoni, QStringLiteral("Command1"), QStringLiteral("Invio SMS singolo personalizzato"));
    cmdChiudi = ui::button(FrameBottoni, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    // Enter presses the button that has the focus, as it always has.
    for (QPushButton* b : {cmdSelezionaTutto, cmdEliminaSelezionato, Command1, cmdChiudi}) b->setAutoDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(IntervalloTimer);

    ui::Form bottoni(FrameBottoni);
    bottoni.layout()->setContentsMargins(0, 0, 0, 0);
    bottoni.rowOf(QString(), {cmdSelezionaTutto, cmdEliminaSelezionato, Command1, cmdChiudi});
    // The position is set only here; Form_Resize changes just the size of the grid. At 96 dpi, 15
    // twips make a pixel, so 120 and 480 are 8 and 32 pixels.
    ui::moveTwips(FG, 120, 480);
    ui::resizeTwips(this, 12000, 7200);

    // toggled also fires when code changes the box, so each setChecked(false) in this class runs
    // the handler, which stops the timer and resets the colour.
    connect(chkAttivaInvio, &QCheckBox::toggled, this, &frmArchivioSms::chkAttivaInvio_Click);
    connect(Timer1, &QTimer::timeout, this, &frmArchivioSms::Timer1_Timer);
    connect(cmdSelezionaTutto, &QPushButton::clicked, this, &frmArchivioSms::cmdSelezionaTutto_Click);
    connect(cmdEliminaSelezionato, &QPushButton::clicked, this, &frmArchivioSms::cmdEliminaSelezionato_Click);
    connect(Command1, &QPushButton::clicked, this, &frmArchivioSms::Command1_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmArchivioSms::cmdChiudi_Click);

    // Comes after all the widgets are built, because the load fills the grid and the credit label.
    frame::CaricaOLasciaVuota([&] { Form_Load(); });
    // No toggled signal has come yet, so the handler is called by hand to give the box its
    // starting colour.
    chkAttivaInvio_Click();
}

// Defined here, where os::SecretStore is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
frmArchivioSms::~frmArchivioSms() = default;

// Returns null if the window could not be created; the error has then already been handled by
// Intercetta.
frmArchivioSms* frmArchivioSms::mostra(frame::Contesto& contesto, ServiziSms servizi)
{
    frmArchivioSms* unica = nullptr;
    if (!frame::Intercetta([&] { unica = ui::SingleInstance<frmArchivioSms>::get(contesto, std::move(servizi)); }))
        return nullptr;
    unica->show();
    unica->raise();
    unica->activateWindow();
    return unica;
}

// Does nothing without an open window. During a run it is only a request, since closeEvent puts
// the closing off.
void frmArchivioSms::chiudi()
{
    if (frmArchivioSms* unica = istanza())
        unica->close();
}

frmArchivioSms* frmArchivioSms::istanza()
{
    return ui::SingleInstance<frmArchivioSms>::find();
}

// Gives 0 when the settings were not loaded or the window has been unloaded, so the handlers can
// ask at any time.
int frmArchivioSms::InvioInCorso() const
{
    return invio_ ? invio_->InvioInCorso() : 0;
}

void frmArchivioSms::Form_Load()
{
    // The connection must be open first: both steps below read from the database. If the settings
    // fail, the queue is not read either.
    cn_.open();
    CaricaImpostazioniCrediti();
    CaricaCodaSms();
}

// Retries the settings if the first load failed. A new failure throws before the pointer is used,
// so callers wrap this in Intercetta.
InvioSms& frmArchivioSms::invio()
{
    if (!invio_)
        CaricaImpostazioniCrediti();
    return *invio_;
}

void frmArchivioSms::CaricaImpostazioniCrediti()
{
    segreti_ = std::make_unique<os::SecretStore>(servizi_.fileChiave);
    gateway_ = std::make_unique<InternetSms>(servizi_.gateway, avvisi_);
    invio_ = std::make_unique<InvioSms>(cn_, ImpostazioniSms::leggi(*cn_), *gateway_, *servizi_.cellulare, *segreti_, avvisi_);
    // The callbacks in order: handle pending events the given number of times, say whether the box
    // is still ticked with no close waiting, untick the box, and mark a row as sent.
    invio_->setEventi({[](int volte) {
                           for (int i = 0; i < volte; ++i) QCoreApplication::processEvents();
                       },
        [this] { return chkAttivaInvio->isChecked() && !chiusuraInAttesa_; }, [this] { chkAttivaInvio->setChecked(false); },
        [this](const RigaCoda& r, const QDateTime& quando) { segnaInviata(r, quando); }});
    // Emptied first, so that if reading the credit throws, no old figure remains. By then invio_
    // exists already, so sending still works.
    LabelCreditiRimasti->setText(QString());
    LabelCreditiRimasti->setText(TestoCrediti(invio_->impostazioni(), *gateway_, *segreti_));
}

void frmArchivioSms::CaricaCodaSms()
{
    auto rs = cn_->openRecordset(SqlCoda());
    FG->fillFromRecordset(*rs);
    FG->setSelectionMode(ui::Grid::SelectionMode::ListBox);
    FG->setColDataType(4, ui::Grid::ColumnType::Boolean);
    FG->setColDataType(5, ui::Grid::ColumnType::Date);
    ImpostaColonneCoda();
}

void frmArchivioSms::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmArchivioSms::Form_Resize()
{
    // A minimised window has no useful size to lay out.
    if (isMinimized())
        return;
    const int larghezza = ui::widthTwips(this);
    const int altezza = ui::heightTwips(this);
    ui::setGeometryTwips(intestazione_, 120, 60, std::max(0, larghezza - 300), 400);
    // At a height of 7200 the grid runs from 480 to 5480 and the buttons start at 5500. max()
    // keeps a very small window from giving negative sizes.
    ui::resizeTwips(FG, std::max(0, larghezza - 300), std::max(0, altezza - 2200));
    ui::setGeometryTwips(FrameBottoni, 120, altezza - 1700, std::max(0, larghezza - 300), 700);
    ImpostaColonneCoda();
}

void frmArchivioSms::ImpostaColonneCoda()
{
    // Before a successful load the grid lacks these columns, and resizing can call this at that
    // stage.
    if (FG->cols() < 7)
        return;
    const double larghezza = ui::widthTwips(FG);
    FG->setColHidden(6, true);
    // Shares of the grid's width: at 10000 twips the columns get 1400, 4500, 900 and 2100, and
    // 1100 are left for the others.
    const std::pair<int, double> quote[] = {{2, 0.14}, {3, 0.45}, {4, 0.09}, {5, 0.21}};
    for (const auto& [colonna, quota] : quote) FG->setColWidth(colonna, int(std::nearbyint(larghezza * quota)));
    FG->setColAlignment(4, Qt::AlignCenter);
    FG->setColAlignment(5, Qt::AlignCenter);
}

void frmArchivioSms::chkAttivaInvio_Click()
{
    // Without the phone's settings every tick would repeat the phone's error: one message,
    // and the box stays off until the settings are saved.
    QString motivo;
    // The reason is asked for only when the box is being ticked; an empty one means that sending
    // may start. The setChecked(false) calls run this handler again, and that inner call stops the
    // timer, hence the plain returns.
    if (chkAttivaInvio->isChecked() && !frame::Intercetta([&] { motivo = invio().MotivoNonAttivabile(); })) {
        chkAttivaInvio->setChecked(false);
        return;
    }
    if (!motivo.isEmpty()) {
        avvisi_.avvisa(motivo, shared::Tono::Attenzione, QStringLiteral("Attenzione"));
        chkAttivaInvio->setChecked(false);
        return;
    }
    if (chkAttivaInvio->isChecked()) {
        coloraSfondo(chkAttivaInvio, ui::fromOleColor(VerdeAttivo));
        Timer1->start();
    } else {
        coloraSfondo(chkAttivaInvio, cmdChiudi->palette().color(QPalette::Button));
        Timer1->stop();
    }
}

void frmArchivioSms::Timer1_Timer()
{
    // Unticking and ticking the box during a run starts the timer again, so a tick can arrive
    // while the run is still going.
    if (InvioInCorso() == 1)
        return;
    // Stopped for the length of the run, so the next interval is counted from its end.
    Timer1->stop();
    frame::Intercetta([&] {
        invio().InviaCodaSms();
        if (!chiusuraInAttesa_)
            CaricaCodaSms();
    });
    // Read again, because the operator may have unticked the box or asked to close during the run.
    if (chkAttivaInvio->isChecked() && !chiusuraInAttesa_)
        Timer1->start();
    RichiesteInAttesa();
}

void frmArchivioSms::RichiesteInAttesa()
{
    // Closing comes first and drops the other requests.
    if (chiusuraInAttesa_) {
        close();
        return;
    }
    if (eliminaInAttesa_) {
        // Flag and list are cleared before the question: the timer may be running again, and a
        // tick behind the box would otherwise find the request and ask twice.
        eliminaInAttesa_ = false;
        const std::vector<long long> id = std::move(daEliminare_);
        daEliminare_.clear();
        if (!id.empty()
            && ui::MsgBox(QStringLiteral("Eliminare tutti gli sms selezionati?"), ui::YesNo, QStringLiteral("Conferma"))
                == ui::MsgBoxResult::Yes)
            EliminaRighe(id);
    }
    if (singoloInAttesa_) {
        singoloInAttesa_ = false;
        Command1_Click();
    }
}

// Updates one row while the run goes on, without reloading the queue. Row 0 is the heading, column
// 1 holds the id, and -1 is the ticked value. If the id is not in the grid, nothing changes.
void frmArchivioSms::segnaInviata(const RigaCoda& r, const QDateTime& quando)
{
    for (int riga = 1; riga < FG->rows(); ++riga) {
        if (FG->textMatrix(riga, 1) == QString::number(r.id)) {
            FG->setTextMatrix(riga, 4, QStringLiteral("-1"));
            FG->setTextMatrix(riga, 5, italian::text(Value(quando)));
            return;
        }
    }
}

void frmArchivioSms::cmdEliminaSelezionato_Click()
{
    // Ids are collected at once rather than row numbers, because the reload after a run can move
    // the rows.
    std::vector<long long> id;
    for (int i = 0; i < FG->selectedRows(); ++i) id.push_back(FG->textMatrix(FG->selectedRow(i), 1).toLongLong());
    if (InvioInCorso() == 1) {
        eliminaInAttesa_ = true;
        daEliminare_ = std::move(id);
        return;
    }
    if (FG->row() > 0
        && ui::MsgBox(QStringLiteral("Eliminare tutti gli sms selezionati?"), ui::YesNo, QStringLiteral("Conferma"))
            != ui::MsgBoxResult::Yes)
        return;
    EliminaRighe(id);
}

void frmArchivioSms::EliminaRighe(const std::vector<long long>& id)
{
    // The database goes first: if the deletion fails, the grid keeps its rows.
    if (!frame::Intercetta([&] { EliminaSms(*cn_, id); }))
        return;
    // Goes from the bottom up, since removing a row shifts those below it: without row 3, row 4
    // becomes 3 and a downward loop would skip it.
    for (int riga = FG->rows() - 1; riga >= 1; --riga)
        if (std::find(id.begin(), id.end(), FG->textMatrix(riga, 1).toLongLong()) != id.end())
            FG->removeItem(riga);
}

void frmArchivioSms::cmdSelezionaTutto_Click()
{
    // With the heading alone there is no row 1 to select.
    if (FG->rows() > 1)
        FG->selectRows(1, FG->rows() - 1);
}

void frmArchivioSms::Command1_Click()
{
    if (InvioInCorso() == 1) {
        singoloInAttesa_ = true;
        return;
    }
    frame::Intercetta([&] { invio().InvioSingolo(); });
}

void frmArchivioSms::cmdChiudi_Click()
{
    close();
}

void frmArchivioSms::closeEvent(QCloseEvent* e)
{
    // Unloading now would destroy the InvioSms object whose run is still on the call stack. The
    // flag also makes its callback answer no, and the window closes once the run has returned.
    if (InvioInCorso() == 1) {
        chiusuraInAttesa_ = true;
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}

void frmArchivioSms::reject()
{
    // Goes through closeEvent, so Esc too waits for a run and releases the connection.
    close();
}

void frmArchivioSms::Form_Unload()
{
    Timer1->stop();
    // invio_ goes first because it was built on the gateway and the connection.
    invio_.reset();
    gateway_.reset();
    cn_.close();
}

} // namespace fx::sms
