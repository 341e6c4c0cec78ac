#pragma once
// The editor's tab "Dettaglio": the grid of the lines and the buttons below it.
#include <QWidget>

class QCheckBox;
class QFrame;
class QPushButton;

namespace fx::ui {
class Grid;
}

namespace fx::bolle {

class TabDettaglio : public QWidget {
    Q_OBJECT
public:
    explicit TabDettaglio(QWidget* parent = nullptr);

    ui::Grid* FG;
    QFrame* FrameBottoniGriglia;
    QPushButton* cmdApriScheda;
    QPushButton* cmdStampaApparatiCommittenti;
    QCheckBox* chkInserisciTipoApparecchiatura;
    QPushButton* cmdEliminaRiga;
    QPushButton* cmdInserisciRiga;
};

} // namespace fx::bolle
