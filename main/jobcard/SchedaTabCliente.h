#pragma once
// The "Dati Del Cliente" tab: the customer's boxes (only the mobile number is typed, the
// rest comes from the customer chosen) and the commands that choose or edit it.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace fx::jobcard {

class SchedaTabCliente : public QWidget {
    Q_OBJECT
public:
    explicit SchedaTabCliente(QWidget* padre);

    QLineEdit* txtCliente_NomeCognome;
    QLineEdit* txtCliente_Indirizzo;
    QLineEdit* txtCliente_Citta;
    QLineEdit* txtCliente_NumeroTelefono;
    QLineEdit* txtCliente_TelFisso;
    QLineEdit* txtCliente_Email;
    QPushButton* cmdSelezCliente;
    QPushButton* cmdInserisciCliente;
    QPushButton* cmdModificaCliente;
    QPushButton* cmdTogliCliente;
    QPushButton* cmdGestioneClienti;
    QPushButton* cmdEmailCliente;
};

} // namespace fx::jobcard
