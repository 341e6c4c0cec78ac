#pragma once
// The help window in which the settings window shows a help text it composes.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace fx::frame {

class winHelp : public QWidget {
    Q_OBJECT
public:
    explicit winHelp(QWidget* parent = nullptr);

    // Replaces the text; the caller then shows the window, not modal.
    void SetHelpText(const QString& testo);

    QPlainTextEdit* TextHelp;
    QPushButton* cmdChiudi;
};

} // namespace fx::frame
