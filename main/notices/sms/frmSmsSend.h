#pragma once
// "Invio Avviso SMS": the customers' mobile numbers of the given job cards and the
// default text, which "Invia" puts in the SMS queue, one row per number. Nothing is sent
// here; the queue window sends the queue. Shown modally; it returns nothing.
#include "main/notices/sms/AvvisoSms.h"
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::frame {
struct Contesto;
}

namespace fx::sms {

// What the opener hands the window.
struct ParametriInvioSms {
    QString strIDSchede; // card IDs joined by ";"
};

class frmSmsSend : public QDialog {
    Q_OBJECT
public:
    // The window opens its own connection with the context's connection string when it shows;
    // a load that fails is one box and the window closes, having queued nothing.
    frmSmsSend(frame::Contesto& contesto, ParametriInvioSms parametri, QWidget* parent = nullptr);
    ~frmSmsSend() override;

    QLabel* lblNumeriCellulare;
    QLineEdit* txtNumeriCellulare;
    QLabel* Label1;
    QPlainTextEdit* txtMessaggio;
    QLabel* Label2;
    QPushButton* cmdInvia;
    QPushButton* cmdChiudi;

    static constexpr int LunghezzaMassima = 160;

    void Form_Load();
    // False after a load that failed (the window is closing).
    bool caricato() const { return caricato_; }
    void cmdInvia_Click();
    void cmdChiudi_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    frame::Contesto& contesto_;
    ParametriInvioSms parametri_;
    db::ConnectionOwner cn_;
    std::vector<NumeroProposto> proposti_;
    bool mostrata_ = false;
    bool caricato_ = false;
};

} // namespace fx::sms
