#pragma once
// The "Comunicazioni" tab: the communications with the customer and the e-mails from a
// template to the customer, the principal or the external centre.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace fx::jobcard {

struct ProfiloScheda;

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
};

} // namespace fx::jobcard
