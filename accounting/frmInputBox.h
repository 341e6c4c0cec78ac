#pragma once
// The user identification dialog of the accounting class: a masked code, looked up in
// TUserAuth on the dialog's own connection, opened on first use and released with it.
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <cstdint>
#include <exception>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fx::contabili {

class frmInputBox : public QDialog {
    Q_OBJECT
public:
    explicit frmInputBox(QWidget* parent = nullptr);
    ~frmInputBox() override;

    QString StrConn;
    // The answer: the ID of a TUserAuth row, or -1.
    std::int32_t ID_UserAuth = -1;
    // What made OK fail (the database): the dialog closes with it, for its caller to raise, as
    // the class's other members raise theirs, rather than let it cross the dialog's event loop.
    std::exception_ptr Errore;

    QLabel* lblDescrizioneInput;
    QLineEdit* txtInputString;

    void cmdOK_Click();
    void cmdChiudi_Click();

protected:
    void reject() override;

private:
    QPushButton* cmdOK_;
    QPushButton* cmdChiudi_;
    db::ConnectionOwner conn_;
};

} // namespace fx::contabili
