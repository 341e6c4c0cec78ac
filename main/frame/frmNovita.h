#pragma once
// What is new in this version: not modal, above the window that opens it (its parent), Esc
// closes it.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fx::frame {

class frmNovita : public QWidget {
    Q_OBJECT
public:
    explicit frmNovita(QWidget* parent = nullptr);

    // The eleven lines, each followed by an empty line.
    static QString TestoNovita();

    QLabel* LabelNovita;
    QPlainTextEdit* txtNovita;
    QPushButton* cmdChiudi;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace fx::frame
