#pragma once
// The code/description tables editor's list: the rows of the table the opener names, a new
// row with the next code, the edit dialog on a row and the delete of rows no job card uses.
// Shown modally.
#include "main/frame/Finestre.h"
#include "main/frame/GestioneDescrizioni.h"

#include "platform/ui/ListDialog.h"

class QGroupBox;

namespace fx::frame {

struct Contesto;

class frmGestioneDescrizioni : public fx::ui::ListDialog {
    Q_OBJECT
public:
    frmGestioneDescrizioni(Contesto& contesto, const ParametriDescrizioni& parametri, QWidget* parent = nullptr);
    ~frmGestioneDescrizioni() override;

    const ParametriDescrizioni& parametri() const { return parametri_; }

    QGroupBox* FrameElenco;

    void Form_Load() override;
    void CaricaElencoDescrizioni();
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;

private:
    // Opens the list's connection when it has none.
    // The edit dialog on one row, with the list's connection closed around it.
    void ModificaRiga(int idRecord);

    Contesto& contesto_;
    const ParametriDescrizioni parametri_;
    const TabellaDescrizioni tabella_;
};

} // namespace fx::frame
