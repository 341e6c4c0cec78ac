#include "editors/ParametriPosta/frmMain.h"

#include "editors/ParametriPosta/Posta.h"
#include "editors/ParametriPosta/frmModelli.h"
#include "main/frame/AvvioSP.h"
#include "main/frame/Errori.h"
#include "platform/db/Connection.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::editors::posta {

namespace {

// A box of the frame with its caption above it.
QLineEdit* campo(QVBoxLayout* colonna, QWidget* padre, const char* nome, const char* etichetta, int lunghezza)
{
    colonna->addWidget(new QLabel(QString::fromLatin1(etichetta), padre));
    QLineEdit* e = ui::box(padre, QString::fromLatin1(nome), lunghezza);
    colonna->addWidget(e);
    return e;
}

} // namespace

frmMain::frmMain(QString strConn, os::SecretStore segreti, QWidget* parent)
    : QDialog(parent), strConn_(std::move(strConn)), segreti_(std::move(segreti))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ParametriPosta"));
    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);

    FrameImpostazioniServer = new QGroupBox(QStringLiteral("Impostazioni Server SMTP"), this);
    FrameImpostazioniServer->setObjectName(QStringLiteral("FrameImpostazioniServer"));
    auto* c = new QVBoxLayout(FrameImpostazioniServer);
    QWidget* f = FrameImpostazioniServer;
    txtSmtpServer = campo(c, f, "txtSmtpServer", "Server SMTP", LunghezzaTesto);
    txtSmtpPort = campo(c, f, "txtSmtpPort", "Server SMTP port", 5);
    txtSmtpPort->setAlignment(Qt::AlignRight);
    chkUseSSL = ui::checkBox(f, QStringLiteral("chkUseSSL"), QStringLiteral("Usa SSL"));
    c->addWidget(chkUseSSL);
    txtSmtpUsername = campo(c, f, "txtSmtpUsername", "Server SMTP username", LunghezzaTesto);
    txtSmtpPassword = campo(c, f, "txtSmtpPassword", "Server SMTP password", LunghezzaTesto);
    txtSmtpPassword->setEchoMode(QLineEdit::Password);
    txtSmtpAuthMethod = campo(c, f, "txtSmtpAuthMethod", "Server SMTP Authentication Method", 1);
    txtSmtpAuthMethod->setAlignment(Qt::AlignRight);
    txtSmtpAuthMethod->setToolTip(QStringLiteral("CdoProtocolsAuthentication"));
    txtMailSendMethod = campo(c, f, "txtMailSendMethod", "Mail Send Method", 1);
    txtMailSendMethod->setAlignment(Qt::AlignRight);
    txtMailSendMethod->setToolTip(QStringLiteral("cdoSendUsingMethod"));
    v->addWidget(FrameImpostazioniServer);

    auto* bottoni = new QHBoxLayout;
    cmdModelliEmail = ui::button(this, QStringLiteral("cmdModelliEmail"), QStringLiteral("Modelli Email"));
    cmdSalva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    bottoni->addWidget(cmdModelliEmail);
    bottoni->addStretch();
    bottoni->addWidget(cmdSalva);
    bottoni->addWidget(cmdChiudi);
    v->addLayout(bottoni);

    connect(cmdSalva, &QPushButton::clicked, this, &frmMain::cmdSalva_Click);
    connect(cmdModelliEmail, &QPushButton::clicked, this, &frmMain::cmdModelliEmail_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmMain::cmdChiudi_Click);
}

frmMain::~frmMain() = default;

void frmMain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (caricata_)
        return;
    Form_Load();
    ui::centreOnScreen(this);
}

void frmMain::Form_Load()
{
    caricata_ = true;
    const bool letta = frame::Intercetta([&] {
        auto cn = db::Connection::open(strConn_);
        const ImpostazioniPosta s = LeggiImpostazioni(*cn).value_or(ImpostazioniPosta{});
        cn->close();
        txtSmtpServer->setText(s.server);
        txtSmtpPort->setText(s.porta);
        chkUseSSL->setChecked(s.ssl);
        txtSmtpUsername->setText(s.utente);
        txtSmtpPassword->clear();
        txtSmtpAuthMethod->setText(s.autenticazione);
        txtMailSendMethod->setText(s.modoInvio);
    });
    // A database that cannot be read leaves nothing to edit: the program ends.
    if (!letta)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void frmMain::cmdSalva_Click()
{
    frame::Intercetta([&] {
        const ImpostazioniPosta valori{txtSmtpServer->text(), txtSmtpPort->text(), chkUseSSL->isChecked(),
            txtSmtpUsername->text(), txtSmtpAuthMethod->text(), txtMailSendMethod->text()};
        auto cn = db::Connection::open(strConn_);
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
    frmModelli modelli(strConn_, this);
    modelli.exec();
}

void frmMain::cmdChiudi_Click()
{
    close();
}

bool avviaParametriPosta(const frame::RigaAvvio& riga)
{
    auto* f = new frmMain(riga.strConn, os::SecretStore::forInstallation());
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    return true;
}

} // namespace fx::editors::posta
