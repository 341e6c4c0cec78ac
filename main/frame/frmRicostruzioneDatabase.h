#pragma once
// The rebuild of the database into a fresh one made from the schema.
#include "main/frame/BackupPeriodico.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace fx::frame {

struct Contesto;

class frmRicostruzioneDatabase : public QDialog {
    Q_OBJECT
public:
    explicit frmRicostruzioneDatabase(Contesto& contesto, QWidget* parent = nullptr);

    Orologio orologio = OraDiSistema;

    QLabel* LabelScopoProgramma;
    QLabel* LabelAttendere;
    QPushButton* cmdEsegui;
    QPushButton* cmdChiudi;

    void cmdEsegui_Click();

private:
    void mostraAttendere(const QString& testo);

    Contesto& contesto_;
};

} // namespace fx::frame
