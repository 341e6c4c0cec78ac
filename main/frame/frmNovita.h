#pragma once
// What is new in this version: not modal, kept above the main window by the window manager
// (a dialog's kind of window, transient for it) though not its child (it stays open when the
// main window closes), Esc closes it.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fx::frame {

class frmNovita : public QWidget {
    Q_OBJECT
public:
    explicit frmNovita(QWidget* parent = nullptr);

    // The one news window, shown above `sopra`'s window and given the focus, also when it
    // was open already (behind another window).
    static frmNovita* mostra(QWidget* sopra);

    // The eleven lines, each followed by an empty line.
    static QString TestoNovita();

    QLabel* LabelNovita;
    QPlainTextEdit* txtNovita;
    QPushButton* cmdChiudi;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace fx::frame
