#pragma once
// The customer list: a filtered grid of every customer with insert, modify and delete
// through the customer dialog. Shown modally; it returns nothing to its caller.
#include <QDialog>
#include <memory>

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fx::db { class Connection; }
namespace fx::ui { class Grid; }

namespace fx::frame {

class frmClientiElenco : public QDialog {
    Q_OBJECT
public:
    explicit frmClientiElenco(QWidget* parent = nullptr);
    ~frmClientiElenco() override;

    QGroupBox* FrameFiltri;
    QLineEdit* txtTesto;
    QLineEdit* txtTelefono;
    QPushButton* cmdCerca;
    QPushButton* cmdReset;
    fx::ui::Grid* FG;
    QFrame* FrameBottoni;
    QPushButton* cmdInserisci;
    QPushButton* cmdModifica;
    QPushButton* cmdElimina;
    QPushButton* cmdChiudi;

    // Re-reads one customer and replaces its grid row, or adds it at the top whatever the
    // filters say; the row is marked yellow and bold until the next fill.
    void AggiornaRiga(int ID);

    void Form_Load();
    void CaricaElencoClienti();
    void cmdCerca_Click();
    void cmdReset_Click();
    void cmdInserisci_Click();
    void cmdModifica_Click();
    void cmdElimina_Click();
    void cmdChiudi_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    void Form_Resize();
    void LarghezzeColonne();
    int IDRigaCorrente() const;

    std::unique_ptr<fx::db::Connection> cn_;
    bool caricato_ = false;
};

} // namespace fx::frame
