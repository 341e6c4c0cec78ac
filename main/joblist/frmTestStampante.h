#pragma once
// "Test Stampante Ricevute": prints the test page on the paper size, margins and
// orientation typed in millimetres. Nothing is stored.
#include "main/joblist/TestStampante.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QRadioButton;

namespace fx::joblist {

class frmTestStampante : public QDialog {
    Q_OBJECT
public:
    explicit frmTestStampante(QWidget* parent = nullptr);
    ~frmTestStampante() override;

    void cmdStampa_Click();
    void cmdChiudi_Click();

private:
    ValoriTestStampante valori() const;

    QLineEdit* txtAltezzaCarta;
    QLineEdit* txtLarghezzaCarta;
    QLineEdit* txtMargineSup;
    QLineEdit* txtMargineInf;
    QLineEdit* txtMargineSin;
    QLineEdit* txtMargineDes;
    QLineEdit* txtWidthRigheSupInf;
    QLineEdit* txtAltezzaLineeLat;
    QRadioButton* OptionOrientamento[2];
    std::unique_ptr<rptTestStampante> report_;
};

} // namespace fx::joblist
