#pragma once
// The code/description tables editor's list: the rows of the table the caller names, a new
// row with the next code, the edit dialog on a row and the delete of rows no job card uses.
// The caller creates an instance, sets the five public texts and shows it modally.
#include <QDialog>
#include <memory>

class QGroupBox;
class QPushButton;

namespace fx::db { class Connection; }
namespace fx::ui { class Grid; }

namespace fx::frame {

struct TabellaDescrizioni;

class frmGestioneDescrizioni : public QDialog {
    Q_OBJECT
public:
    explicit frmGestioneDescrizioni(QWidget* parent = nullptr);
    ~frmGestioneDescrizioni() override;

    QString pblTitoloFinestra;
    QString pblTitoloFrame;
    QString pblNomeTabella;
    QString pblNomeCampoCodice;
    QString pblNomeCampoDescrizione;

    QGroupBox* FrameElenco;
    fx::ui::Grid* FG;
    QPushButton* cmdInserisci;
    QPushButton* cmdModifica;
    QPushButton* cmdElimina;
    QPushButton* cmdChiudi;

    void Form_Load();
    void CaricaElencoDescrizioni();
    void cmdInserisci_Click();
    void cmdModifica_Click();
    void cmdElimina_Click();
    void cmdChiudi_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    TabellaDescrizioni tabella() const;
    void ApriConnessione();
    // The edit dialog on one row, with the list's connection closed around it.
    void ModificaRiga(int idRecord);

    std::unique_ptr<fx::db::Connection> cn_;
    bool caricato_ = false;
};

} // namespace fx::frame
