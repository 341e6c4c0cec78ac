/*
 * Runs the window that turns a stored template into an e-mail and sends it. The list of templates
 * is read at the first show; a click on one fills the boxes, replaces the placeholders and reveals
 * the details with the send button. Sending works from what the boxes hold at that moment, so the
 * operator's edits count. It checks the texts, asks for confirmation, reads the SMTP settings, and
 * passes one parameter string to the utility object, whose answer decides the final status. Each
 * database read opens its own connection and closes it afterwards.
 */
#include "main/notices/email/frmSendEmail.h"

#include "main/notices/email/InvioEmail.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "main/frame/Contesto.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::email {

namespace {

const QColor RossoScuro(192, 0, 0);
const QColor BluScuro(0, 0, 192);

} // namespace

// The delegated constructor builds the controls without looking at the three parameters, so
// filling them afterwards is early enough: they are first used when the window is shown.
frmSendEmail::frmSendEmail(frame::Contesto& contesto, ParametriEmail parametri, UtilFunctions* util, QWidget* parent)
    : frmSendEmail(contesto.StrConnessioneDB, util, parent)
{
    TipoDestinatario = std::move(parametri.TipoDestinatario);
    PrimoDestinatario = std::move(parametri.PrimoDestinatario);
    CampiDatiDinanici = std::move(parametri.CampiDatiDinanici);
}

frmSendEmail::frmSendEmail(QString strConn, UtilFunctions* util, QWidget* parent)
    : QDialog(parent), strConn_(std::move(strConn)), util_(util)
{
    // After this util_ points to an object in either case. One made here belongs to propria_ and
    // lives as long as the window; one handed in stays the caller's and must outlive it.
    if (!util_) {
        propria_ = makeUtilFunctions();
        util_ = propria_.get();
    }
    setObjectName(QStringLiteral("frmSendEmail"));
    setWindowTitle(QStringLiteral("Email"));
    // The templates on the left, the chosen one beside them; the body takes the height.
    ui::Form f(this, 2);
    auto* elenco = new QWidget(this);
    elenco->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ui::Form modelli(elenco);
    modelli.layout()->setContentsMargins(0, 0, 0, 0);
    modelli.wide(new QLabel(QStringLiteral("Seleziona il Modello"), elenco));
    ListNomeModello = modelli.wide(new QListWidget(elenco));
    ListNomeModello->setObjectName(QStringLiteral("ListNomeModello"));
    ListNomeModello->setMinimumWidth(ui::widthFor(ListNomeModello, 24));
    ListNomeModello->setMaximumWidth(ui::widthFor(ListNomeModello, 40));
    f.wide(elenco);

    f.nextColumn();
    FrameDettaglioModello = new QGroupBox(QStringLiteral("Modello Email"), this);
    FrameDettaglioModello->setObjectName(QStringLiteral("FrameDettaglioModello"));
    FrameDettaglioModello->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ui::Form modello(FrameDettaglioModello);
    // Addresses and subject show most of what they hold even at the window's first size.
    const auto casella = [this](const char* nome) {
        QLineEdit* e = ui::box(FrameDettaglioModello, QString::fromLatin1(nome));
        e->setMinimumWidth(ui::widthFor(e, 36));
        return e;
    };
    txtMittente = modello.row(QStringLiteral("Mittente"), casella("txtMittente"));
    txtDestinatarioCC = modello.row(QStringLiteral("Destinatario In Copia (CC)"), casella("txtDestinatarioCC"));
    txtDestinatarioBCC = modello.row(QStringLiteral("Destinatario In Copia Nascosta (BCC)"), casella("txtDestinatarioBCC"));
    txtPrimoDestinatario = modello.row(QStringLiteral("Destinatario"), casella("txtPrimoDestinatario"));
    txtOggetto = modello.row(QStringLiteral("Oggetto"), casella("txtOggetto"));
    modello.wide(new QLabel(QStringLiteral("Corpo Email"), FrameDettaglioModello));
    txtCorpo = modello.wide(ui::textArea(FrameDettaglioModello, QStringLiteral("txtCorpo")));
    txtCorpo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdInvia = ui::button(FrameDettaglioModello, QStringLiteral("cmdInvia"), QStringLiteral("Invia Email"));
    LabelAttendereInvio = new QLabel(FrameDettaglioModello);
    LabelAttendereInvio->setObjectName(QStringLiteral("LabelAttendereInvio"));
    LabelAttendereInvio->hide();
    modello.wide(LabelAttendereInvio);
    modello.buttons({cmdInvia});
    // The send button sits inside this group, so it cannot be pressed until a template has been
    // chosen.
    FrameDettaglioModello->hide();
    f.wide(FrameDettaglioModello);

    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    // Enter in the boxes presses the first button, as it always has.
    cmdInvia->setAutoDefault(true);
    cmdChiudi->setAutoDefault(true);
    f.buttons({cmdChiudi});

    // The signal comes with each mouse click, also on the template already selected, so clicking
    // it again reloads it and discards the edits.
    connect(ListNomeModello, &QListWidget::itemClicked, this, &frmSendEmail::ListNomeModello_Click);
    connect(cmdInvia, &QPushButton::clicked, this, &frmSendEmail::cmdInvia_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmSendEmail::cmdChiudi_Click);
}

// Defined here and not in the header, where UtilFunctions is only declared: the unique_ptr needs
// the complete type to delete its object.
frmSendEmail::~frmSendEmail() = default;

void frmSendEmail::showEvent(QShowEvent* event)
{
    if (!caricata_)
        Form_Load();
    QDialog::showEvent(event);
}

void frmSendEmail::Form_Load()
{
    // Set here and not in showEvent, so that an opener who calls Form_Load before showing the
    // window does not cause a second read.
    caricata_ = true;
    CaricaModelli();
}

void frmSendEmail::CaricaModelli()
{
    ListNomeModello->clear();
    auto cn = db::Connection::open(strConn_);
    // The qualifier is needed: inside the class the plain name means the member function, which
    // hides the free one.
    ListNomeModello->addItems(email::CaricaModelli(*cn, TipoDestinatario));
    cn->close();
}

void frmSendEmail::ListNomeModello_Click()
{
    const QListWidgetItem* voce = ListNomeModello->currentItem();
    if (!voce || !voce->isSelected())
        return;
    const QString nome = voce->text();
    std::optional<ModelloEmail> m;
    // When the read fails the boxes keep what they held, because they are filled only after this
    // succeeds.
    if (!frame::Intercetta([&] {
            auto cn = db::Connection::open(strConn_);
            m = LeggiModello(*cn, TipoDestinatario, nome);
            cn->close();
        }))
        return;
    txtPrimoDestinatario->setText(PrimoDestinatario);
    // A template deleted since the list was read empties the boxes, so the texts of the one chosen
    // before do not stay under the new name.
    const ModelloEmail vuoto;
    const ModelloEmail& modello = m ? *m : vuoto;
    txtMittente->setText(modello.mittente);
    txtDestinatarioCC->setText(modello.cc);
    txtDestinatarioBCC->setText(modello.bcc);
    txtOggetto->setText(modello.oggetto);
    txtCorpo->setPlainText(modello.corpo);
    // Has to follow the filling of the boxes, since it takes subject and body from them and writes
    // them back. The addresses are left as stored.
    SostituisciSegnaposto();
    MostraDettaglioModello();
}

void frmSendEmail::SostituisciSegnaposto()
{
    QString oggetto = txtOggetto->text();
    QString corpo = txtCorpo->toPlainText();
    email::SostituisciSegnaposto(CampiDatiDinanici, oggetto, corpo);
    txtCorpo->setPlainText(corpo);
    txtOggetto->setText(oggetto);
}

void frmSendEmail::MostraDettaglioModello()
{
    FrameDettaglioModello->show();
    // The button turns bold after an attempt to send; a newly chosen template starts plain again.
    inviaGrassetto(false);
}

void frmSendEmail::inviaGrassetto(bool grassetto)
{
    QFont f = cmdInvia->font();
    f.setBold(grassetto);
    cmdInvia->setFont(f);
}

void frmSendEmail::stato(const QString& testo, const QColor& colore)
{
    LabelAttendereInvio->setText(testo);
    QPalette p = LabelAttendereInvio->palette();
    p.setColor(QPalette::WindowText, colore);
    LabelAttendereInvio->setPalette(p);
    LabelAttendereInvio->show();
    // Draws the label at once. The send runs inside the click handler, so an ordinary repaint
    // request would wait until control returned to the event loop.
    LabelAttendereInvio->repaint();
}

void frmSendEmail::cmdInvia_Click()
{
    // The multi-line box gives LF line ends; the message keeps CR LF, as the body was typed.
    QString corpo = txtCorpo->toPlainText();
    // Folding to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb" goes through
    // "a\nb" and ends as "a\r\nb".
    corpo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\n', QLatin1String("\r\n"));
    // The order is the struct's, with the recipient second, and not that of the boxes, where CC
    // and BCC come earlier. A swap would compile, since all are strings.
    const DatiEmail dati{txtMittente->text(), txtPrimoDestinatario->text(), txtDestinatarioCC->text(), txtDestinatarioBCC->text(),
        txtOggetto->text(), corpo};
    if (const QString errore = ControllaEmail(dati); !errore.isEmpty()) {
        ui::MsgBox(errore, ui::OkOnly, QStringLiteral("Attenzione"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Confermi l'Invio?"), ui::YesNo, QStringLiteral("Conferma Invio")) != ui::MsgBoxResult::Yes)
        return;
    // Prevents a second click from sending the same message while this one is under way; each path
    // below enables the button again.
    cmdInvia->setEnabled(false);
    stato(QStringLiteral("Invio in Corso. Attendere il completamento dell'Invio ..."), RossoScuro);
    // Whatever happens from here, the operator can correct the texts and send again.
    try {
        auto cn = db::Connection::open(strConn_);
        const std::optional<ImpostazioniSmtp> impostazioni = LeggiImpostazioniSmtp(*cn, os::SecretStore::forInstallation());
        cn->close();
        // Without a settings row the check is skipped and the message still goes to SendCdoMail,
        // with those fields empty.
        if (impostazioni) {
            if (const QString errore = ControllaImpostazioni(*impostazioni); !errore.isEmpty()) {
                // This return bypasses the common ending, so it has to restore the button itself,
                // and it removes the "in progress" label because nothing was sent.
                LabelAttendereInvio->hide();
                ui::MsgBox(errore, ui::OkOnly, QStringLiteral("Attenzione"));
                cmdInvia->setEnabled(true);
                inviaGrassetto(true);
                return;
            }
        }
        const QString risposta = util_->SendCdoMail(ParametriInvio(*util_, dati, impostazioni)).toString();
        stato(QStringLiteral("Invio Email completato!"), BluScuro);
        const EsitoInvio esito = LeggiEsito(risposta);
        // A refused send arrives as an ordinary answer, not as an exception: "False|5|text" gives
        // a message with number 5 and that text.
        if (!esito.inviato) {
            ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Errore"));
            stato(QStringLiteral("Errore Durante l'Invio"), RossoScuro);
        }
    } catch (const std::exception& e) {
        // Errors in opening the connection or reading the settings end here as well as those of
        // the send itself.
        frame::MostraErrore(e);
        stato(QStringLiteral("Errore Durante l'Invio"), RossoScuro);
    }
    // Reached after a success, a refusal and a caught error alike, so the texts can be sent again.
    cmdInvia->setEnabled(true);
    inviaGrassetto(true);
}

void frmSendEmail::cmdChiudi_Click()
{
    // The result is Accepted whether or not anything was sent, so the opener cannot learn the
    // outcome from it.
    done(QDialog::Accepted);
}

} // namespace fx::email
