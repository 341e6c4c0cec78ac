#pragma once
// The customer list: a filtered grid of every customer with insert, modify and delete
// through the customer dialog. Shown modally; it returns nothing to its caller.
#include "main/frame/Clienti.h"

#include "platform/ui/ListDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fx::frame {

struct Contesto;

class frmClientiElenco : public fx::ui::ListDialog {
    Q_OBJECT
public:
    // The opener's list has neither the telephone filter nor the button that empties the filters.
    frmClientiElenco(Contesto& contesto, QWidget* parent = nullptr, ProfiloClienti profilo = ProfiloClienti::Principale);
    // For the openers that do not hand the context yet: the running program's.
    explicit frmClientiElenco(QWidget* parent = nullptr);
    ~frmClientiElenco() override;

    QGroupBox* FrameFiltri;
    QLineEdit* txtTesto;
    QLineEdit* txtTelefono = nullptr;
    QPushButton* cmdCerca;
    QPushButton* cmdReset = nullptr;

    // Re-reads one customer and replaces its grid row, or adds it at the top whatever the
    // filters say; the row is marked yellow and bold until the next fill.
    void AggiornaRiga(int ID);

    void Form_Load() override;
    void CaricaElencoClienti();
    void cmdCerca_Click();
    void cmdReset_Click();
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void LarghezzeColonne();
    int IDRigaCorrente() const;

    Contesto& contesto_;
    const ProfiloClienti profilo_;
};

} // namespace fx::frame
