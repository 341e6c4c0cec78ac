#include "main/notices/sms/frmSmsSend.h"

#include "platform/db/Connection.h"
#include "main/frame/Errori.h"
#include "platform/ui/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::sms {

frmSmsSend::frmSmsSend(QString strConn, QWidget* parent) : QDialog(parent), strConn_(std::move(strConn))
{
    setObjectName(QStringLiteral("frmSmsSend"));
    setWindowTitle(QStringLiteral("Invio Avviso SMS"));
    auto nome = [](QWidget* w, const char* n) {
        w->setObjectName(QString::fromLatin1(n));
        return w;
    };
    lblNumeriCellulare = new QLabel(QStringLiteral("Numeri di Cellulare (separati da ;)"), this);
    txtNumeriCellulare = new QLineEdit(this);
    Label1 = new QLabel(QStringLiteral("Messaggio"), this);
    txtMessaggio = new QPlainTextEdit(this);
    Label2 = new QLabel(QStringLiteral("I messaggi verranno messi nella coda di invio da dove potrà essere avviato l'invio effettivo."),
                        this);
    Label2->setWordWrap(true);
    cmdInvia = new QPushButton(QStringLiteral("Invia"), this);
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    nome(lblNumeriCellulare, "lblNumeriCellulare");
    nome(txtNumeriCellulare, "txtNumeriCellulare");
    nome(Label1, "Label1");
    nome(txtMessaggio, "txtMessaggio");
    nome(Label2, "Label2");
    nome(cmdInvia, "cmdInvia");
    nome(cmdChiudi, "cmdChiudi");

    auto* l = new QVBoxLayout(this);
    l->addWidget(lblNumeriCellulare);
    l->addWidget(txtNumeriCellulare);
    l->addWidget(Label1);
    l->addWidget(txtMessaggio);
    l->addWidget(Label2);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(cmdInvia);
    bottoni->addWidget(cmdChiudi);
    l->addLayout(bottoni);
    ui::resizeTwips(this, 6600, 4200);

    // At most 160 characters, typed or pasted.
    connect(txtMessaggio, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtMessaggio->toPlainText();
        if (t.size() <= LunghezzaMassima)
            return;
        QSignalBlocker blocco(txtMessaggio);
        txtMessaggio->setPlainText(t.left(LunghezzaMassima));
        txtMessaggio->moveCursor(QTextCursor::End);
    });
    connect(cmdInvia, &QPushButton::clicked, this, &frmSmsSend::cmdInvia_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmSmsSend::cmdChiudi_Click);
}

frmSmsSend::~frmSmsSend() = default;

void frmSmsSend::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        try {
            Form_Load();
        } catch (const std::exception& errore) {
            frame::MostraErrore(errore);
        }
    }
}

void frmSmsSend::done(int r)
{
    cn_.reset();
    QDialog::done(r);
}

void frmSmsSend::Form_Load()
{
    cn_ = db::Connection::open(strConn_);
    const ProposteAvviso p = ProponiNumeri(*cn_, strIDSchede);
    proposti_ = p.proposti;
    txtNumeriCellulare->setText(p.numeri);
    txtMessaggio->setPlainText(MessaggioPredefinito(*cn_));
}

void frmSmsSend::cmdInvia_Click()
{
    try {
        if (!cn_)
            cn_ = db::Connection::open(strConn_);
        AccodaAvvisi(*cn_, txtNumeriCellulare->text(), txtMessaggio->toPlainText(), proposti_);
        accept();
    } catch (const std::exception& errore) {
        frame::MostraErrore(errore);
    }
}

void frmSmsSend::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::sms
