#pragma once
// The widget kit every window builds its controls with: each control carries its name as
// objectName (the tests and the handlers find it by that name), buttons never become the
// default button by accident, boxes take their maximum length. The Tag of a control (the
// hidden code behind a lookup box) is one property with one spelling.
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace fx::db {
class Recordset;
}

namespace fx::ui {

QPushButton* button(QWidget* parent, const QString& name, const QString& text);
QLineEdit* box(QWidget* parent, const QString& name, int maxLength = 0);
QPlainTextEdit* textArea(QWidget* parent, const QString& name);
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& text);
QComboBox* list(QWidget* parent, const QString& name);

// The Tag of a control: empty when never set.
inline constexpr char kTagProperty[] = "Tag";
QString tag(const QObject* control);
void setTag(QObject* control, const QString& value);

// Fills a list of a code table from a recordset of (code, description): each item shows
// the description as the Italian text conversion gives it and carries the code as its
// data. An optional first item (e.g. "Non specificato - 0") carries firstCode. The list
// is cleared first; nothing is selected.
void fillCodeList(QComboBox* list, fx::db::Recordset& rows, const QString& firstItem = QString(), qlonglong firstCode = 0);

} // namespace fx::ui
