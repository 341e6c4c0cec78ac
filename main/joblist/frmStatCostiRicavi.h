#pragma once
// "Statistiche Costi e Ricavi": revenue, cost and profit per device type for a range of
// repair dates and optionally one repair state, shown in a grid and printed. A single
// instance, shown beside the main window without being modal; it unloads on "Chiudi".
#include "main/frame/Contesto.h"
#include "main/joblist/StatCostiRicavi.h"
#include "platform/db/ConnectionOwner.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fx::ui {
class Grid;
}

namespace fx::joblist {

class frmStatCostiRicavi : public QWidget {
    Q_OBJECT
public:
    explicit frmStatCostiRicavi(frame::Contesto& contesto, QWidget* parent = nullptr);
    ~frmStatCostiRicavi() override;

    QGroupBox* Frame2;
    QLineEdit* txtDataIngressoDal;
    QLineEdit* txtDataIngressoAl;
    QComboBox* cboStatoRip;
    QLabel* lblRicaviTipoApparecchio;
    fx::ui::Grid* FG;
    QPushButton* cmdCalcola;
    QPushButton* cmdStampa;
    QPushButton* cmdChiudi;

    // Proposes the dates, opens the window's connection and fills the state combo; a failure is
    // one box and leaves the combo empty, which the next Calcola fills.
    void Form_Load(const QDate& oggi);
    void cmdCalcola_Click();
    void cmdStampa_Click();
    void cmdChiudi_Click();

    const StatCostiRicavi& statistica() const { return statistica_; }

    // The main window's command: shows the single instance with the program's context, or
    // brings it forward when open.
    static void Mostra();
    // The single instance while it is open, otherwise null.
    static frmStatCostiRicavi* Aperta();
    // Closes the single instance when it is open.
    static void Chiudi();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void MostraRighe();
    void CaricaStati();

    frame::Contesto& contesto_;
    StatCostiRicavi statistica_;
    fx::db::ConnectionOwner cn_;
};

} // namespace fx::joblist
