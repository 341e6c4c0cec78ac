/*
 * Shows the SMTP settings in a dialog and writes them back on request. The first show runs
 * Form_Load, which reads the row and lets each box except the password remember the raw value
 * behind its text. On a save, comeLetti collects the values of the boxes left untouched, and
 * SalvaImpostazioni receives them beside the current texts. The functions at the end register the
 * window and open it through the window registry at start-up.
 */
#include "editors/ParametriPosta/frmMain.h"

#include "editors/ParametriPosta/Posta.h"
#include "editors/ParametriPosta/frmModelli.h"
#include "platform/db/Connection.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValoriLetti.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/AvvioSP.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace fx::editors::posta {

namespace {

// The window keeps the size of its contents: a host name or an address shows forty characters.
QLineEdit* indirizzo(QWidget* parent, const QString& nome)
{
    // LunghezzaTesto is also the length SalvaImpostazioni cuts these texts to, so the box and the
    // save must keep using the same constant.
    QLineEdit* b = ui::box(parent, nome, LunghezzaTesto);
    b->setMinimumWidth(ui::widthFor(b, 40));
    return b;
}

} // namespace

// Only builds the widgets and connects the buttons; the database is first touched by Form_Load, at
// the first show.
frmMain::frmMain(QString strConn, os::SecretStore segreti, QWidget* parent)
    : QDialog(parent), strConn_(std::move(strConn)), segreti_(std::move(segreti))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(shared::titoloFinestra(shared::Programma::ParametriPosta));
    ui::Form v(this);
    ui::Form c = v.group(QStringLiteral("FrameImpostazioniServer"), QStringLiteral("Impostazioni Server SMTP"));
    // The cast is unchecked: it relies on the form made by group having a QGroupBox as its owner.
    FrameImpostazioniServer = static_cast<QGroupBox*>(c.owner());
    QWidget* f = FrameImpostazioniServer;
    txtSmtpServer = c.row(QStringLiteral("Server SMTP"), indirizzo(f, QStringLiteral("txtSmtpServer")));
    txtSmtpPort = c.row(
        QStringLiteral("Server SMTP port"), ui::sized(ui::box(f, QStringLiteral("txtSmtpPort"), 5), 5, ui::Content::Number));
    chkUseSSL = c.row(QString(), ui::checkBox(f, QStringLiteral("chkUseSSL"), QStringLiteral("Usa SSL")));
    txtSmtpUsername = c.row(QStringLiteral("Server SMTP username"), indirizzo(f, QStringLiteral("txtSmtpUsername")));
    txtSmtpPassword = c.row(QStringLiteral("Server SMTP password"), indirizzo(f, QStringLiteral("txtSmtpPassword")));
    txtSmtpPassword->setEchoMode(QLineEdit::Password);
    txtSmtpAuthMethod = c.row(QStringLiteral("Server SMTP Authentication Method"),
        ui::sized(ui::box(f, QStringLiteral("txtSmtpAuthMethod"), 1), 2, ui::Content::Number));
    txtSmtpAuthMethod->setToolTip(QStringLiteral("CdoProtocolsAuthentication"));
    txtMailSendMethod = c.row(QStringLiteral("Mail Send Method"),
        ui::sized(ui::box(f, QStringLiteral("txtMailSendMethod"), 1), 2, ui::Content::Number));
    txtMailSendMethod->setToolTip(QStringLiteral("cdoSendUsingMethod"));

    cmdModelliEmail = ui::button(this, QStringLiteral("cmdModelliEmail"), QStringLiteral("Modelli Email"));
    cmdSalva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    v.buttons({cmdModelliEmail, cmdSalva, cmdChiudi});
    // The layout dictates the size: the dialog takes its size hint and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdSalva, &QPushButton::clicked, this, &frmMain::cmdSalva_Click);
    connect(cmdModelliEmail, &QPushButton::clicked, this, &frmMain::cmdModelliEmail_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmMain::cmdChiudi_Click);
}

frmMain::~frmMain() = default;

void frmMain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can receive further show events after being hidden; loading again would overwrite
    // what the user has typed.
    if (caricata_)
        return;
    Form_Load();
    ui::centreOnScreen(this);
}

void frmMain::Form_Load()
{
    // Set before the reading starts, so a load that fails is not tried again by a later show, and
    // a direct call to Form_Load keeps showEvent from loading twice.
    caricata_ = true;
    // A database that cannot be read leaves nothing to edit: the program ends.
    frame::CaricaOChiudi(*this, [&] {
        auto cn = db::Connection::open(strConn_);
        // An empty table gives default settings: blank boxes, SSL off and an empty comeLetti.
        const ImpostazioniPosta s = LeggiImpostazioni(*cn).value_or(ImpostazioniPosta{});
        // The settings are already copied into s, so the connection need not stay open while the
        // boxes are filled.
        cn->close();
        // Each box remembers the value it shows: an untouched one is saved back as read.
        const auto mostra = [&](QWidget* box, const char* colonna, const QString& testo) {
            const auto it = s.comeLetti.find(QString::fromLatin1(colonna));
            ui::mostraLetto(box, it != s.comeLetti.end() ? it->second : Value::null(), testo);
            // Without a row there is no stored value to give back. Dropping the memory keeps the
            // column out of comeLetti, so a save takes what the box holds and not the null passed
            // above.
            if (it == s.comeLetti.end())
                ui::dimenticaLetto(box);
        };
        mostra(txtSmtpServer, "ServerSMTP", s.server);
        mostra(txtSmtpPort, "ServerSMTPPort", s.porta);
        // The check box goes through the same helper as the text boxes, its state given as "1" or
        // "0".
        mostra(chkUseSSL, "UseSSL", s.ssl ? QStringLiteral("1") : QStringLiteral("0"));
        mostra(txtSmtpUsername, "ServerSMTPUsername", s.utente);
        // The password has no remembered value either: an empty box is what tells
        // SalvaImpostazioni to leave the stored one alone.
        txtSmtpPassword->clear();
        mostra(txtSmtpAuthMethod, "ServerSMTPAuthMethod", s.autenticazione);
        mostra(txtMailSendMethod, "MailSendMethod", s.modoInvio);
    });
}

// A column is in the result only while its box is untouched. If the port was read as 25 and the
// user types 587, ServerSMTPPort is left out and the save converts "587"; the other columns go
// back exactly as they were read.
std::map<QString, Value> frmMain::comeLetti() const
{
    std::map<QString, Value> v;
    // The column names are the keys LeggiImpostazioni stored and SalvaImpostazioni looks up. A
    // name spelled differently here would not be found there, and the save would silently fall
    // back to the box's text.
    const std::pair<const QWidget*, const char*> caselle[] = {{txtSmtpServer, "ServerSMTP"}, {txtSmtpPort, "ServerSMTPPort"},
        {chkUseSSL, "UseSSL"}, {txtSmtpUsername, "ServerSMTPUsername"}, {txtSmtpAuthMethod, "ServerSMTPAuthMethod"},
        {txtMailSendMethod, "MailSendMethod"}};
    for (const auto& [box, colonna] : caselle)
        if (const std::optional<Value> letto = ui::lettoIntatto(box))
            v[QString::fromLatin1(colonna)] = *letto;
    return v;
}

void frmMain::cmdSalva_Click()
{
    frame::Intercetta([&] {
        // Filled by position, so the order must follow the members of ImpostazioniPosta; server,
        // user name and the number texts are all QString, and the compiler would not notice a swap
        // among them.
        const ImpostazioniPosta valori{txtSmtpServer->text(), txtSmtpPort->text(), chkUseSSL->isChecked(),
            txtSmtpUsername->text(), txtSmtpAuthMethod->text(), txtMailSendMethod->text(), comeLetti()};
        auto cn = db::Connection::open(strConn_);
        // A port or code that is no whole number throws here. The rest of the lambda is then
        // skipped, so the typed password stays in its box for another try.
        const bool scritta = SalvaImpostazioni(
            *cn, valori, txtSmtpPassword->text(), [this](const QString& password) { return segreti_.seal(password); });
        cn->close();
        // The typed password is stored now: the box does not keep it.
        if (scritta)
            txtSmtpPassword->clear();
        QFont grassetto = cmdSalva->font();
        grassetto.setBold(true);
        cmdSalva->setFont(grassetto);
    });
}

void frmMain::cmdModelliEmail_Click()
{
    // The templates window gets the connection string and opens its own connection. exec returns
    // only when that window is closed, so a local object lives long enough.
    frmModelli modelli(strConn_, this);
    modelli.exec();
}

void frmMain::cmdChiudi_Click()
{
    close();
}

void registraParametriPosta()
{
    // Registers a recipe, not a window: the lambda builds frmMain only when the registry calls it,
    // with the connection string of the start-up row and the installation's secret store.
    frame::RegistroFinestre::registra({QStringLiteral("ParametriPosta"), QStringLiteral("frmMain"), QString(),
        frame::GenereFinestra::Record, false, [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            return std::make_unique<frmMain>(a.riga.strConn, os::SecretStore::forInstallation());
        }});
}

bool avviaParametriPosta(const frame::RigaAvvio& riga)
{
    // Must come before apri, which looks the window up by the same two names.
    registraParametriPosta();
    return frame::RegistroFinestre::apri(
        QStringLiteral("ParametriPosta"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::editors::posta
