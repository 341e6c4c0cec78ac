#pragma once
// The operators editor: ten lines of name and password, and the own-cards restriction.
#include "main/frame/Operatori.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace fx::frame {

struct Contesto;

class frmOperatori : public QWidget {
    Q_OBJECT
public:
    explicit frmOperatori(Contesto& contesto, QWidget* parent = nullptr);

    std::array<QLineEdit*, kRigheOperatori> txtNomeUtente{}; // objectName txtNomeUtente_0 ... _9
    std::array<QLineEdit*, kRigheOperatori> txtPwd{}; // objectName txtPwd_0 ... _9
    QCheckBox* chkSoloProprie;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

    void Form_Load();
    void cmdSalva_Click();
    void cmdChiudi_Click();

private:
    Contesto& contesto_;
    ElencoOperatori caricati_;
    bool letto_ = false; // its load worked: only then does Salva write
};

} // namespace fx::frame
