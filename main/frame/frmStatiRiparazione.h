#pragma once
// The repair states editor: the states of TStatoRip with new, change and delete; the two
// texts are asked in input boxes. Single instance, shown modally.
#include "main/frame/StatiRiparazione.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace fx::db { class Connection; }
namespace fx::ui { class Grid; }

namespace fx::frame {

class frmStatiRiparazione : public QDialog {
    Q_OBJECT
public:
    explicit frmStatiRiparazione(QWidget* parent = nullptr);
    ~frmStatiRiparazione() override;

    QLabel* lblStatiRiparazione;
    fx::ui::Grid* FG;
    QPushButton* cmdInserisci;
    QPushButton* cmdModifica;
    QPushButton* cmdElimina;
    QPushButton* cmdChiudi;

    void Form_Load();
    void CaricaElencoStati();
    void cmdInserisci_Click();
    void cmdModifica_Click();
    void cmdElimina_Click();
    void cmdChiudi_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // Asks the abbreviation, then the description, each again while the answer is empty;
    // nullopt when either prompt is cancelled. The texts come back cut to their lengths.
    static std::optional<TestiStato> ChiediTesti(const QString& abbreviazione, const QString& descrizione);

    std::unique_ptr<fx::db::Connection> cn_;
    bool caricato_ = false;
};

} // namespace fx::frame
