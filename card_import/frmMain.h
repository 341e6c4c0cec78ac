#pragma once
// The window of CaricaPratiche: the tab "Importazione" (CSV file, column mapping, import)
// and the tab "Esportazione" (workbook export), over one connection of its own: opened at
// the load, again by a command after a failure, closed with the window.
#include "platform/db/ConnectionOwner.h"

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace fx::frame {
struct RigaAvvio;
}

namespace fx::cardimport {

class TabEsportazione;
class TabImportazione;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QString strConn, QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs once, at the first show when not called before.
    void Form_Load();
    void cmdChiudi_Click();

    QTabWidget* SSTab1;
    TabImportazione* tabImportazione;
    TabEsportazione* tabEsportazione;
    QPushButton* cmdChiudi;

protected:
    void showEvent(QShowEvent* event) override;
    // While an import or export runs the window stays: closing asks the run to stop.
    void closeEvent(QCloseEvent* event) override;

private:
    void blocca(bool inCorso);

    db::ConnectionOwner cn_;
    bool caricata_ = false;
};

// The program's window in the window registry, over the connection string of field 1.
void registraCaricaPratiche();
// Shows it; true, as the start-up expects.
bool avviaCaricaPratiche(const frame::RigaAvvio& riga);

} // namespace fx::cardimport
