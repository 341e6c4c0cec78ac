#pragma once
// The repair states editor: the states of TStatoRip with new, change and delete; the two
// texts are asked in input boxes. Shown modally.
#include "main/frame/StatiRiparazione.h"

#include "platform/ui/ListDialog.h"

#include <optional>

class QLabel;

namespace fx::frame {

struct Contesto;

class frmStatiRiparazione : public fx::ui::ListDialog {
    Q_OBJECT
public:
    explicit frmStatiRiparazione(Contesto& contesto, QWidget* parent = nullptr);
    ~frmStatiRiparazione() override;

    QLabel* lblStatiRiparazione;

    void Form_Load() override;
    void CaricaElencoStati();
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;

private:
    // Asks the abbreviation, then the description, each again while the answer is empty;
    // nullopt when either prompt is cancelled. The texts come back cut to their lengths.
    static std::optional<TestiStato> ChiediTesti(const QString& abbreviazione, const QString& descrizione);

    Contesto& contesto_;
};

} // namespace fx::frame
