#pragma once
// The "Comunicazioni" tab: the communications with the customer and the e-mails from a
// template to the customer, the principal or the external centre.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace fx::jobcard {

struct ProfiloScheda;
class SchedaAperta;

class SchedaTabComunicazioni : public QWidget {
    Q_OBJECT
public:
    // The template e-mails only where the profile has them (null otherwise).
    SchedaTabComunicazioni(QWidget* padre, const ProfiloScheda& profilo);

    QPlainTextEdit* txtComunicazioni;
    QPushButton* cmdInserisciDataOra;
    QPushButton* cmdEmailDaModelloCliente;
    QPushButton* cmdEmailDaModelloCommittente;
    QPushButton* cmdEmailDaModelloCentroEsterno;

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    void cmdInserisciDataOra_Click();
    void cmdEmailDaModelloCliente_Click();
    void cmdEmailDaModelloCommittente_Click();
    void cmdEmailDaModelloCentroEsterno_Click();

private:
    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
