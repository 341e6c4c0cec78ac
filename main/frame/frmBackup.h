#pragma once
// The manual copy of the database into a chosen folder, followed by its compaction.
#include "main/frame/BackupPeriodico.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fx::frame {

struct Contesto;

// The folder the copy proposes: the user's desktop when there is one, else the home folder.
QString CartellaCopiaProposta();

class frmBackup : public QWidget {
    Q_OBJECT
public:
    explicit frmBackup(Contesto& contesto, QWidget* parent = nullptr);

    Orologio orologio = OraDiSistema;

    QLineEdit* txtCartellaBackup;
    QPushButton* cmdSfoglia;
    QPushButton* cmdEsegui;
    QPushButton* cmdChiudi;
    QLabel* lblMessaggioAttesa;

    void cmdSfoglia_Click();
    void cmdEsegui_Click();

private:
    Contesto& contesto_;
};

} // namespace fx::frame
