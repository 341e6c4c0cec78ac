/*
 * Builds the notice dialog, fills it on its first showing with the numbers of the given cards and
 * the default text, and on "Invia" hands both to the queue. The connection is opened by the load
 * and closed when the dialog ends, so it lives only as long as the window is in use. The numbers
 * proposed at load are kept and passed along with the edited text when queueing.
 */
#include "main/notices/sms/frmSmsSend.h"

#include "main/frame/Contesto.h"
#include "platform/db/Connection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/programma/Errori.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::sms {

frmSmsSend::frmSmsSend(frame::Contesto& contesto, ParametriInvioSms parametri, QWidget* parent)
    : QDialog(parent), contesto_(contesto), parametri_(std::move(parametri))
{
    setObjectName(QStringLiteral("frmSmsSend"));
    setWindowTitle(QStringLiteral("Invio Avviso SMS"));
    lblNumeriCellulare
        = ui::label(this, QStringLiteral("lblNumeriCellulare"), QStringLiteral("Numeri di Cellulare (separati da ;)"));
    txtNumeriCellulare = ui::box(this, QStringLiteral("txtNumeriCellulare"));
    Label1 = ui::label(this, QStringLiteral("Label1"), QStringLiteral("Messaggio"));
    txtMessaggio = ui::textArea(this, QStringLiteral("txtMessaggio"));
    Label2 = ui::label(this, QStringLiteral("Label2"),
        QStringLiteral("I messaggi verranno messi nella coda di invio da dove potrà essere avviato l'invio effettivo."));
    Label2->setWordWrap(true);
    cmdInvia = ui::button(this, QStringLiteral("cmdInvia"), QStringLiteral("Invia"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    // Enter in the boxes queues the notice, as it always has.
    cmdInvia->setAutoDefault(true);
    cmdChiudi->setAutoDefault(true);

    ui::Form f(this);
    f.wide(lblNumeriCellulare);
    f.wide(txtNumeriCellulare)->setMaximumWidth(ui::widthFor(txtNumeriCellulare, ui::kFreeTextChars));
    f.wide(Label1);
    f.wide(txtMessaggio);
    f.wide(Label2);
    f.buttons({cmdInvia, cmdChiudi});
    ui::resizeTwips(this, 6600, 4200);

    // At most 160 characters, typed or pasted.
    connect(txtMessaggio, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtMessaggio->toPlainText();
        if (t.size() <= LunghezzaMassima)
            return;
        // Without the blocker, setPlainText would emit textChanged again and re-enter this
        // handler. A pasted text of 200 characters keeps its first 160, and the cursor is put back
        // at the end because replacing the text moves it to the start.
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
    if (!mostrata_) {
        // Set before loading, so a further show event, even one that arrives during the load, does
        // not start it again.
        mostrata_ = true;
        caricato_ = frame::CaricaOChiudi(*this, [&] { Form_Load(); });
    }
}

void frmSmsSend::done(int r)
{
    // Both accept() and reject() end up here, so the connection is closed whichever way the dialog
    // ends.
    cn_.close();
    QDialog::done(r);
}

void frmSmsSend::Form_Load()
{
    cn_.setConnectionString(contesto_.StrConnessioneDB);
    cn_.open();
    const ProposteAvviso p = ProponiNumeri(*cn_, parametri_.strIDSchede);
    proposti_ = p.proposti;
    txtNumeriCellulare->setText(p.numeri);
    txtMessaggio->setPlainText(MessaggioPredefinito(*cn_));
}

void frmSmsSend::cmdInvia_Click()
{
    // Nothing it did not load is queued (its window is closing).
    if (!caricato_)
        return;
    frame::Intercetta([&] {
        AccodaAvvisi(*cn_, txtNumeriCellulare->text(), txtMessaggio->toPlainText(), proposti_);
        // Reached only if the queueing did not throw. After an error the window is not accepted.
        accept();
    });
}

void frmSmsSend::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::sms
