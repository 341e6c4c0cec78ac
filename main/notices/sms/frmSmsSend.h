#pragma once
// "Invio Avviso SMS": the customers' mobile numbers of the job cards in strIDSchede and the
// default text, which "Invia" puts in the SMS queue, one row per number. Nothing is sent
// here; the queue window sends the queue. Shown modally; it returns nothing.
#include "main/notices/sms/AvvisoSms.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::db {
class Connection;
}

namespace fx::sms {

class frmSmsSend : public QDialog {
    Q_OBJECT
public:
    // strConn: the connection string the window opens its own connection with.
    explicit frmSmsSend(QString strConn, QWidget* parent = nullptr);
    ~frmSmsSend() override;

    // Card IDs joined by ";", set before the window is shown.
    QString strIDSchede;

    QLabel* lblNumeriCellulare;
    QLineEdit* txtNumeriCellulare;
    QLabel* Label1;
    QPlainTextEdit* txtMessaggio;
    QLabel* Label2;
    QPushButton* cmdInvia;
    QPushButton* cmdChiudi;

    static constexpr int LunghezzaMassima = 160;

    void Form_Load();
    void cmdInvia_Click();
    void cmdChiudi_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QString strConn_;
    std::unique_ptr<db::Connection> cn_;
    std::vector<NumeroProposto> proposti_;
    bool caricato_ = false;
};

} // namespace fx::sms
