#pragma once
// CollaudiFinali: the quality-control tests, listed by device category; the record window
// edits every test of one category at once in an editable grid.
#include "editors/common/Descrizione.h"
#include "editors/common/frmMain.h"
#include "platform/db/ConnectionOwner.h"
#include "shared/programma/AvvioSP.h"

#include <memory>
#include <vector>

class QComboBox;
class QPushButton;

namespace fx::ui {
class Grid;
}

namespace fx::editors {

const Descrizione& descrizioneCollaudiFinali();

class frmMainCollaudi : public frmMain {
    Q_OBJECT
public:
    explicit frmMainCollaudi(const frame::RigaAvvio& riga, QWidget* parent = nullptr);

protected:
    // A new category's tests: the whole list again, nothing highlighted.
    void dopoInserimento(long long) override { CaricaElenco(); }
};

// ID_Record holds the category's code (Cod_TipoApparecchio), 0 for a new category.
class frmEditCollaudi : public FinestraRecord {
    Q_OBJECT
public:
    explicit frmEditCollaudi(QString strConn, long long chiave = 0, QWidget* parent = nullptr);
    ~frmEditCollaudi() override;

    QComboBox* cboTipoApparecchio;
    ui::Grid* FG;
    QPushButton* cmdEliminaRiga;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

    // The IDs of the stored tests removed from the grid, deleted by the save.
    const std::vector<long long>& TestEliminati() const { return eliminati_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void CaricaRecord();
    void ImpostaGrigliaTest();
    void FG_BeforeEdit(int row, int col, bool* cancel);
    void FG_AfterEdit(int row, int col);
    void cmdEliminaRiga_Click();
    void cmdSalva_Click();

    QString strConn_;
    db::ConnectionOwner cn_;
    std::vector<long long> eliminati_;
    bool caricato_ = false;
};

// The program's list window in the window registry.
void registraCollaudiFinali();
bool avviaCollaudiFinali(const frame::RigaAvvio& riga);

} // namespace fx::editors
