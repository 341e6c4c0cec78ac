#pragma once
// The "Dati Del Cliente" tab: the customer's boxes (only the mobile number is typed, the
// rest comes from the customer chosen) and the commands that choose or edit it.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace fx::jobcard {

struct DatiScheda;
class SchedaAperta;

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

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    // The six customer boxes of d on screen.
    void mostraCliente(const DatiScheda& d);
    void cmdSelezCliente_Click();
    void cmdInserisciCliente_Click();
    void cmdModificaCliente_Click();
    void cmdGestioneClienti_Click();
    void cmdTogliCliente_Click();
    void cmdEmailCliente_Click();
    void txtCliente_NumeroTelefono_KeyDown();

protected:
    // Enter in the mobile-number box (installed before the box's wrapper, which turns it into Tab).
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // The customer window on idCliente (0: a new customer), then its boxes read again.
    void cliente(int idCliente);

    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
