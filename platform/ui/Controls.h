#pragma once
// Controls of the widget kit (Kit.cpp) beyond its plain ones: a named label and the lookup
// box that Delete empties.
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace fx::ui {

// A label a window changes or a test reads (a form's fixed captions come from ui::Form).
QLabel* label(QWidget* parent, const QString& name, const QString& text = QString());

// A box filled from a lookup: a press of one of `keys` (Delete and the Cancel key unless
// given) empties it through `empty` (no text and Tag "0" unless given) and goes no
// further. Filters the box installs later see its keys first.
void emptiedByDelete(QLineEdit* box, std::function<void()> empty = {}, QList<int> keys = {Qt::Key_Delete, Qt::Key_Cancel});

} // namespace fx::ui
