/*
 * Builds the window that starts a web synchronisation by button or by timer and shows how it goes.
 * A click and a due tick of Timer2 meet in aggiorna(), which holds off both triggers, trims the
 * log, runs the steps of sync_ and then frees the triggers or closes the window. The steps report
 * back through the Osservatore methods, and their HTTP requests wait in attendi(), where a nested
 * event loop keeps the window alive. Clicks, ticks and closes can therefore arrive in mid-update,
 * so sync_.inCorso() and chiusuraRichiesta_ decide what each may do.
 */
#include "web_sync/frmWebLab.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/RegistroFinestre.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <thread>

namespace fx::websync {

namespace {

const QString Trattini = QStringLiteral("--------------------------------------------------");

QLineEdit* casella(QWidget* parent, const QString& nome, const QString& testo)
{
    QLineEdit* b = ui::box(parent, nome);
    b->setText(testo);
    b->setFont(QFont(QStringLiteral("Tahoma"), 9));
    // Minutes and months: a few digits.
    return ui::sized(b, 6, ui::Content::Number);
}

net::OpzioniHttp conAttesa(net::OpzioniHttp http, net::AttesaHttp attesa)
{
    http.attesa = std::move(attesa);
    return http;
}

} // namespace

// sync_ is built before any widget exists, yet it receives this window as its observer and a wait
// function that captures it. Neither may be used until the body has created the labels, the log
// box and the progress bar.
frmWebLab::frmWebLab(const ParametriWeb& p, QWidget* parent)
    : QWidget(parent, Qt::Window),
      sync_(p.strConn, p.cartellaBase, *this,
          conAttesa(p.http, [this](const std::function<void()>& t, const net::AvanzamentoHttp& a) { attendi(t, a); })),
      orologio_([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("frmWebLab"));
    setWindowTitle(shared::titoloFinestra(shared::Programma::FixoraWeb));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    ui::resizeTwips(this, 11880, 8100);

    // The commands, the state and the timing on the left, the log on the right.
    ui::Form finestra(this);
    SSTab1 = finestra.fill(new QTabWidget(this));
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* pagina = new QWidget(SSTab1);
    SSTab1->addTab(pagina, QStringLiteral("Sincronizzazione Dati da e per il sito Web"));
    ui::Form colonne(pagina, 2);
    ui::Form stato = colonne.block();

    cmdAggiorna = ui::button(pagina, QStringLiteral("cmdAggiorna"), QStringLiteral("Aggiorna"));
    lblTotaleAggiornamentiEseguiti = ui::label(pagina, QStringLiteral("lblTotaleAggiornamentiEseguiti"), Trattini);
    lblTotaleAggiornamentiEseguiti->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The command and its count at the left edge, not under the boxes' captions.
    stato.block().rowOf(QString(), {cmdAggiorna, lblTotaleAggiornamentiEseguiti});
    lblStatoOperazione = stato.wide(ui::label(pagina, QStringLiteral("lblStatoOperazione"), Trattini));
    lblStatoDownloadSchede = stato.wide(ui::label(pagina, QStringLiteral("lblStatoDownloadSchede"), Trattini));
    prgRichiesta = stato.wide(new QProgressBar(pagina));
    prgRichiesta->setObjectName(QStringLiteral("prgRichiesta"));
    prgRichiesta->setRange(0, 100);
    prgRichiesta->setValue(0);
    prgRichiesta->setTextVisible(false);
    txtIntervalloMinuti = casella(pagina, QStringLiteral("txtIntervalloMinuti"), QStringLiteral("5"));
    txtOnLineUltimiMesi = casella(pagina, QStringLiteral("txtOnLineUltimiMesi"), QStringLiteral("3"));
    txtMinutiMancanti = casella(pagina, QStringLiteral("txtMinutiMancanti"), QStringLiteral("3"));
    txtMinutiMancanti->setReadOnly(true);
    txtMinutiMancanti->setFrame(false);
    const QFont nove(QStringLiteral("Tahoma"), 9);
    int n = 0;
    for (const auto& [testo, b] : {std::pair{"Intervallo minuti per aggiornamento", txtIntervalloMinuti},
             std::pair{"Numero di mesi da aggiornare", txtOnLineUltimiMesi},
             std::pair{"Minuti mancanti al prossimo aggiornamento", txtMinutiMancanti}}) {
        stato.row(QString::fromUtf8(testo), b);
        QLabel* l = ui::captionOf(b);
        l->setObjectName(QStringLiteral("Label1_%1").arg(++n));
        l->setFont(nove);
    }
    LabelNota
        = stato.note(QStringLiteral("Per eseguire questo programma indipendentemente da Fixora si deve passare il parametro "
                                    "StandAlone. Esempio: c:\\Quillon_Fixora\\SP\\FixoraWeb.exe StandAlone"));
    LabelNota->setObjectName(QStringLiteral("LabelNota"));

    colonne.nextColumn();
    auto* destra = colonne.fill(new QWidget(pagina));
    ui::Form registro(destra);
    registro.layout()->setContentsMargins(0, 0, 0, 0);
    registro.wide(ui::label(pagina, QStringLiteral("LabelStatus"), QStringLiteral("Status:")));
    txtLogStatus = registro.fill(ui::textArea(pagina, QStringLiteral("txtLogStatus")));
    txtLogStatus->setReadOnly(true);
    txtLogStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    finestra.buttons({cmdChiudi});

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(5000);

    connect(cmdAggiorna, &QPushButton::clicked, this, [this] { cmdAggiorna_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });

    // The timer starts last: when Form_Load() throws on a database failure no tick is pending, and
    // the first tick finds ultimo_ already set.
    sync_.aggiungiPassiNegozio();
    Form_Load();
    Timer2->start();
}

frmWebLab::~frmWebLab() = default;

void frmWebLab::Form_Load()
{
    lblStatoOperazione->clear();
    const ImpostazioniWeb& i = sync_.carica();
    txtIntervalloMinuti->setText(QString::number(i.intervalloMinuti));
    txtMinutiMancanti->setText(QString::number(i.intervalloMinuti));
    txtOnLineUltimiMesi->setText(QString::number(i.ultimiMesi));
    // The interval counts from the opening: with 7 minutes, a window opened at 9:30 is due for its
    // first timed update at 9:37, not at once.
    ultimo_ = adesso();
}

qint32 frmWebLab::adesso() const
{
    return minutoDa2010(orologio_());
}

// A box that holds no whole number counts as the value the settings gave at load.
int frmWebLab::intervallo() const
{
    // Zero is accepted: the elapsed minutes then reach the interval on the very next tick, without
    // any waiting.
    return interoDaCasella(txtIntervalloMinuti->text()).value_or(sync_.impostazioni().intervalloMinuti);
}

int frmWebLab::mesi() const
{
    // A negative number of months is raised to 0.
    return std::max(0, interoDaCasella(txtOnLineUltimiMesi->text()).value_or(sync_.impostazioni().ultimiMesi));
}

void frmWebLab::cmdAggiorna_Click()
{
    aggiorna();
}

// Ticks come every 5 seconds but the count is in minutes. With an interval of 7 and the last
// update 3 minutes ago the box shows 4; at 7 elapsed minutes an update starts.
void frmWebLab::Timer2_Timer()
{
    if (sync_.inCorso())
        return;
    const qint32 ora = adesso();
    const int minuti = intervallo();
    const qint32 trascorsi = ora - ultimo_;
    txtMinutiMancanti->setText(QString::number(minuti - trascorsi));
    const int primaDegliEventi = sync_.aggiornamentiEseguiti();
    // Lets the new countdown be painted before an update that may take long. A queued click can
    // run a whole update in here, hence the count taken before and compared after.
    lasciaScorrere();
    // An update run by hand while the events ran has just counted from its end.
    if (sync_.aggiornamentiEseguiti() != primaDegliEventi)
        return;
    if (trascorsi >= minuti && !sync_.inCorso() && !chiusuraRichiesta_) {
        // aggiorna() leaves its end time in ultimo_, and the tick's own time then replaces it.
        // With 7 minutes, an update running from 9:37 to 9:39 is followed by one at 9:44, not at
        // 9:46.
        aggiorna();
        // Timed updates start one interval apart, from start to start.
        ultimo_ = ora;
    }
}

void frmWebLab::aggiorna()
{
    // The button and the timer are off while it runs; the flag also keeps out a click or a
    // tick already queued when the events run between the steps.
    if (sync_.inCorso())
        return;
    cmdAggiorna->setEnabled(false);
    Timer2->stop();
    // Cutting before the steps run keeps the lines of the coming update whole. The box is refilled
    // only when the cut shortened log_; otherwise log() has kept the two in step.
    const QString tagliato = tagliaLog(log_);
    if (tagliato.size() != log_.size()) {
        log_ = tagliato;
        // The box holds one paragraph per line: no empty one after the last line.
        QString righe = log_;
        if (righe.endsWith(QStringLiteral("\r\n")))
            righe.chop(2);
        txtLogStatus->setPlainText(righe.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    sync_.aggiorna(mesi());
    mostraTotale();
    ultimo_ = adesso();
    // On this path the timer and the button stay off, so neither starts another update before the
    // close. The close is posted to run after the callers have returned, as Timer2_Timer() still
    // writes ultimo_ after this call.
    if (chiusuraRichiesta_) {
        // The close asked for during the update, now that its step has ended.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    Timer2->start();
    cmdAggiorna->setEnabled(true);
}

void frmWebLab::cmdChiudi_Click()
{
    close();
}

// During an update the close is refused and only noted: sync_ is asked to stop after the step
// under way, and aggiorna() closes the window afterwards. Closing at once could destroy the
// widgets and sync_ while the step still uses them.
void frmWebLab::closeEvent(QCloseEvent* e)
{
    if (sync_.inCorso()) {
        chiusuraRichiesta_ = true;
        sync_.fermaDopoIlPasso();
        cmdChiudi->setEnabled(false);
        e->ignore();
        return;
    }
    Timer2->stop();
    e->accept();
}

// Each line goes to both copies of the log: log_ with CR LF, which tagliaLog() cuts, and the box
// as a paragraph.
void frmWebLab::log(const QString& riga)
{
    log_ += riga + QStringLiteral("\r\n");
    txtLogStatus->appendPlainText(riga);
    txtLogStatus->verticalScrollBar()->setValue(txtLogStatus->verticalScrollBar()->maximum());
}

void frmWebLab::statoOperazione(const QString& testo)
{
    lblStatoOperazione->setText(testo);
}

void frmWebLab::statoDownloadSchede(const QString& testo)
{
    lblStatoDownloadSchede->setText(testo);
}

void frmWebLab::lasciaScorrere()
{
    QCoreApplication::processEvents();
}

void frmWebLab::mostraTotale()
{
    // A failed update is not counted; the label says so until the next one does its work.
    lblTotaleAggiornamentiEseguiti->setText(QStringLiteral("Aggiornamenti Eseguiti: ")
        + QString::number(sync_.aggiornamentiEseguiti())
        + (sync_.ultimoRiuscito() ? QString() : QStringLiteral(" - ultimo non riuscito")));
}

// Runs the transfer on a second thread and returns only once it has ended, so to its caller the
// request is a plain blocking call. The widgets are touched on the window's thread alone, by the
// 100 ms timer that reads avanzamento.
void frmWebLab::attendi(const std::function<void()>& trasferimento, const net::AvanzamentoHttp& avanzamento)
{
    QEventLoop ciclo;
    QTimer controllo;
    controllo.setInterval(100);
    connect(&controllo, &QTimer::timeout, this, [this, &avanzamento] { mostraAvanzamento(avanzamento); });
    prgRichiesta->setRange(0, 0); // busy until a total is known
    prgRichiesta->setTextVisible(false);
    controllo.start();
    std::thread lavoro([&] {
        trasferimento();
        // Queued, so that quit() runs from the loop itself. If the transfer ends before exec(),
        // the call waits in the queue and ends the loop as it starts; a direct quit() at that
        // moment would be lost and exec() would go on waiting.
        QMetaObject::invokeMethod(&ciclo, &QEventLoop::quit, Qt::QueuedConnection);
    });
    ciclo.exec();
    // The thread uses ciclo and the arguments by reference, so it must have ended before they go
    // out of scope.
    lavoro.join();
    controllo.stop();
    prgRichiesta->setRange(0, 100);
    prgRichiesta->setValue(0);
    prgRichiesta->setTextVisible(false);
}

void frmWebLab::mostraAvanzamento(const net::AvanzamentoHttp& a)
{
    // The upload's part while it goes, the answer's part afterwards.
    const qint64 daInviare = a.daInviare;
    const qint64 inviati = a.inviati;
    const qint64 daRicevere = a.daRicevere;
    const qint64 ricevuti = a.ricevuti;
    // With 250 of 1000 sent the bar shows 25; at 1000 of 1000 it turns to the answer. While the
    // answer's total is unknown, totale is not positive and the bar goes back to busy, which also
    // keeps the division below from a zero divisor.
    const bool invio = daInviare > 0 && inviati < daInviare;
    const qint64 totale = invio ? daInviare : daRicevere;
    if (totale <= 0) {
        prgRichiesta->setRange(0, 0);
        return;
    }
    prgRichiesta->setRange(0, 100);
    prgRichiesta->setValue(int(100 * (invio ? inviati : ricevuti) / totale));
    prgRichiesta->setFormat(invio ? QStringLiteral("Invio %p%") : QStringLiteral("Ricezione %p%"));
    prgRichiesta->setTextVisible(true);
}

void registraWeb()
{
    frame::RegistroFinestre::registra({QStringLiteral("FixoraWeb"), QStringLiteral("frmWebLab"), QString(),
        frame::GenereFinestra::Record, false, [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            ParametriWeb p;
            p.strConn = a.riga.strConn;
            p.cartellaBase = a.riga.campo(2).isEmpty() ? a.riga.cartellaPrincipale : a.riga.campo(2);
            return std::make_unique<frmWebLab>(p);
        }});
}

// Registration comes first because the window is then opened by the same two names.
bool avviaFinestra(const frame::RigaAvvio& riga)
{
    registraWeb();
    return frame::RegistroFinestre::apri(
        QStringLiteral("FixoraWeb"), QStringLiteral("frmWebLab"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::websync
