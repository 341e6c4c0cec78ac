/*
 * Asks for a user's code in a modal dialog and turns it into a user ID. The caller sets StrConn
 * before OK is pressed, since the connection string is read only then. OK and Enter share one
 * handler, which looks the code up and accepts; Chiudi and a failed lookup both end in reject().
 */
#include "accounting/frmInputBox.h"

#include "accounting/Contabili.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace fx::contabili {

frmInputBox::frmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInputBox"));
    setModal(true);
    ui::Form f(this);
    lblDescrizioneInput = f.wide(new QLabel(this));
    lblDescrizioneInput->setObjectName(QStringLiteral("lblDescrizioneInput"));
    // A user's code: a short line of letters and digits.
    txtInputString = f.wide(ui::sized(ui::box(this, QStringLiteral("txtInputString")), 30));
    txtInputString->setEchoMode(QLineEdit::Password);
    cmdOK_ = ui::button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdChiudi_ = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    // Enter in the box is OK; the dialog has no default button of its own.
    cmdOK_->setAutoDefault(false);
    // Left on, Enter in the box would also click Chiudi, the one auto-default button remaining.
    cmdChiudi_->setAutoDefault(false);
    f.buttons({cmdOK_, cmdChiudi_});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK_, &QPushButton::clicked, this, &frmInputBox::cmdOK_Click);
    connect(txtInputString, &QLineEdit::returnPressed, this, &frmInputBox::cmdOK_Click);
    connect(cmdChiudi_, &QPushButton::clicked, this, &frmInputBox::cmdChiudi_Click);
}

frmInputBox::~frmInputBox() = default;

void frmInputBox::cmdOK_Click()
{
    try {
        if (conn_.connectionString() != StrConn)
            conn_.setConnectionString(StrConn);
        conn_.open();
        // An empty code leaves the dialog open for another try.
        if (txtInputString->text().isEmpty())
            return;
        ID_UserAuth = userIdBySerialCode(*conn_, txtInputString->text());
    } catch (...) {
        Errore = std::current_exception();
        reject();
        return;
    }
    conn_.close();
    // Accepted whatever ID the lookup gave, so the caller must check ID_UserAuth too.
    done(QDialog::Accepted);
}

void frmInputBox::cmdChiudi_Click()
{
    reject();
}

// Escape and the window's close button also arrive here, so no cancelled dialog keeps an earlier
// ID.
void frmInputBox::reject()
{
    ID_UserAuth = -1;
    conn_.close();
    QDialog::reject();
}

} // namespace fx::contabili
