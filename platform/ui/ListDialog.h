#pragma once
// The base of the list windows (customers, code tables, repair states, the satellites'
// master data): a grid FG above the row Inserisci / Modifica / Elimina / Chiudi. The
// window loads once, when it is first shown (Form_Load), and drops its connection when it
// closes, so a list kept open never holds a database connection. Derived windows insert
// into its layouts: the window's and the grid frame's are QVBoxLayouts, FrameBottoni's a
// QHBoxLayout.
#include "platform/ui/Form.h"

#include <QDialog>
#include <memory>

class QFrame;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace fx::db {
class Connection;
}

namespace fx::ui {

class Grid;

// What differs between the list windows: the buttons' texts, whether a double click on a
// row modifies it, and a titled frame around the grid.
struct ListDialogSetup {
    QString insertText = QStringLiteral("Inserisci");
    QString modifyText = QStringLiteral("Modifica");
    QString deleteText = QStringLiteral("Elimina");
    QString closeText = QStringLiteral("&Chiudi");
    bool doubleClickModifies = true;
    QString gridFrameName; // when set, FG stands in a group box with this objectName
    QString gridFrameTitle;
};

class ListDialog : public QDialog {
    Q_OBJECT
public:
    ~ListDialog() override;

    Grid* FG;
    QFrame* FrameBottoni;
    QPushButton* cmdInserisci;
    QPushButton* cmdModifica;
    QPushButton* cmdElimina;
    QPushButton* cmdChiudi;

protected:
    ListDialog(
        QWidget* parent, const QString& objectName, const QString& title, const ListDialogSetup& setup = ListDialogSetup());

    // The layout above the grid, for a window's filters or heading.
    QVBoxLayout* top() const { return top_; }
    // A titled frame above the grid (the window's filters) with a form of its own; the frame
    // is the form's owner.
    Form topGroup(const QString& name, const QString& title, int columns = 1);
    // The group box around the grid; null when the setup names none.
    QGroupBox* gridFrame() const { return gridFrame_; }

    // Once when the window is first shown: open cn_ and fill the grid.
    virtual void Form_Load() = 0;
    virtual void cmdInserisci_Click() = 0;
    virtual void cmdModifica_Click() = 0; // also the grid's double click, where the setup wants it
    virtual void cmdElimina_Click() = 0;
    virtual void cmdChiudi_Click();

    void showEvent(QShowEvent* e) override;
    void done(int r) override;

    std::unique_ptr<fx::db::Connection> cn_;

private:
    QVBoxLayout* top_;
    QGroupBox* gridFrame_ = nullptr;
    bool caricato_ = false;
};

} // namespace fx::ui
