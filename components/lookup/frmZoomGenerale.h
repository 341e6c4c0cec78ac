#pragma once
// The lookup window: a search box, the grid of the statement's rows, a close button.
// Double click or Enter on a row chooses it (single choice) or turns its mark over
// (multiple choice); Esc in the grid closes without a choice.
#include "platform/db/ConnectionOwner.h"
#include "platform/ui/Grid.h"

#include <QDialog>
#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fx::db {
class Recordset;
} // namespace fx::db

namespace fx::lookup {

class frmZoomGenerale : public QDialog {
    Q_OBJECT
public:
    explicit frmZoomGenerale(QWidget* parent = nullptr);
    ~frmZoomGenerale() override;

    // Opens the window's connection and reads the rows; throws the database's error.
    void Form_Load();

    fx::ui::Grid* FG;
    QLineEdit* txtTesto;
    QPushButton* cmdCerca;
    QCheckBox* chkSearchFullText;
    QLabel* lblIstruzioni;
    QPushButton* cmdChiudi;

public slots:
    void cmdCerca_Click();
    void cmdChiudi_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void CaricaRighe(const QString& sql);
    void ImpostaLarghezzeColonne();
    void FG_DblClick();
    void FG_KeyDown(int& keyCode, int shift);
    void FG_Sort(int col, bool ascending);
    void SelezionaRiga(int row);
    void Marca(int row, bool marked);
    void FiltraFullText();
    void Chiusura();

    fx::db::ConnectionOwner cn_;
    std::unique_ptr<fx::db::Recordset> rs_;
    std::vector<bool> marks_; // per grid row
    bool filterApplied_ = false;
    int filterCol_ = 1;
    QString filterText_;
    bool closed_ = false;
};

} // namespace fx::lookup
