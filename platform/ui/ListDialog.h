#pragma once
// The base of the list windows (customers, code tables, repair states, the satellites'
// master data): a grid FG above the row Inserisci / Modifica / Elimina / Chiudi. The
// window loads once, when it is first shown (Form_Load), and drops its connection when it
// closes. Its commands reach the database through cn_, which opens the connection again
// whenever it is absent (a load that failed, a close around a record window) or was lost, so
// that a list whose command failed works at the next one. Derived windows insert
// into its layouts: the window's and the grid frame's are QVBoxLayouts, FrameBottoni's a
// QHBoxLayout.
#include "platform/db/ConnectionOwner.h"
#include "platform/ui/Form.h"

#include <QDialog>
#include <memory>

class QFrame;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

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

    // When the window is first shown: open cn_ and fill the grid, then segnaCaricata(whether it
    // did). A failure is shown and the list stays, empty: it saves nothing it did not load, and
    // its next command loads it again first (Inserisci goes on once it has; Modifica and Elimina
    // stop there, for the operator to choose among the rows now shown).
    virtual void Form_Load() = 0;
    void segnaCaricata(bool caricata) { vuota_ = !caricata; }

public:
    // Whether the list was loaded when it closed: its opener refreshes nothing after a list that
    // did not load, which would fail a second time for the same command.
    bool caricataAllaChiusura() const { return caricataAllaChiusura_; }

protected:
    virtual void cmdInserisci_Click() = 0;
    virtual void cmdModifica_Click() = 0; // also the grid's double click, where the setup wants it
    virtual void cmdElimina_Click() = 0;
    virtual void cmdChiudi_Click();

    void showEvent(QShowEvent* e) override;
    void done(int r) override;

    fx::db::ConnectionOwner cn_;

private:
    QVBoxLayout* top_;
    QGroupBox* gridFrame_ = nullptr;
    // Loads again the list whose load failed; whether the command goes on.
    bool caricaSeVuota(bool poi);

    bool caricato_ = false;
    bool caricataAllaChiusura_ = false;
    bool vuota_ = false;
};

} // namespace fx::ui
