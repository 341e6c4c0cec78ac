#pragma once
// The recognition dialog: an operator identifies by password alone.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fx::frame {

class frmInputBox : public QDialog {
    Q_OBJECT
public:
    explicit frmInputBox(QWidget* parent = nullptr);

    QString StrConn;
    QString strOperatore = QStringLiteral("-1"); // the recognised operator, or "-1"

    QLabel* lblDescrizioneInput;
    QLineEdit* txtInputString;
    QPushButton* cmdOK;
    QPushButton* cmdChiudi;

    void cmdOK_Click();
    void cmdChiudi_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
};

} // namespace fx::frame
