#pragma once
// How a window lays out its fields: rows of caption, control and the buttons that act on it,
// in one or more columns side by side, groups as titled frames with rows of their own. A box
// is as wide as what it holds (a date, a number, a code), never as wide as the window; a box
// of free text takes the width of its column. No window places its controls by hand.
#include <QString>

#include <initializer_list>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace fx::ui {

// What a box holds: numbers, amounts and dates are right-aligned and sized in digits.
enum class Content { Text, Number, Amount, Date, Code };

// The width in pixels that shows `chars` characters of the control's font inside its frame
// (a box's text counted as digits where those are wider than the average character).
int widthFor(const QWidget* control, int chars, Content what = Content::Text);

// A box sized to show `chars` characters: fixed up to 20 characters, wider ones may grow up
// to their size. Numbers, amounts and dates are right-aligned. The characters are recorded
// on the box (kCharsProperty) for the layout checks.
QLineEdit* sized(QLineEdit* box, int chars, Content what = Content::Text);
// A list sized to show `chars` characters of its items, wider when an item needs more.
QComboBox* sized(QComboBox* list, int chars);
// A text area as tall as `lines` lines of its font; its width follows its column, never
// below kTextAreaChars characters. Its caption in a form stands beside its first line.
QPlainTextEdit* sized(QPlainTextEdit* area, int lines);
// A list that grows with its column up to `chars` characters of its items, and no further.
QComboBox* atMost(QComboBox* list, int chars);

// The caption a form put before a control (the label whose buddy it is); null when none.
// For the windows whose captions have names of their own.
QLabel* captionOf(const QWidget* control);

// A caption inside a row (the "al" between two dates, the unit after a number): as wide as
// its text, so that the controls beside it keep their places. Its mnemonic goes to buddy.
QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy = nullptr);

inline constexpr char kCharsProperty[] = "fxChars";
// What a sized box holds (a Content), for the same checks.
inline constexpr char kContentProperty[] = "fxContent";
// A box of free text (no maximum length) or a list in a form shows at most this many.
inline constexpr int kFreeTextChars = 60;
// A text area in a form shows at least this many characters on a line.
inline constexpr int kTextAreaChars = 30;

class Form {
public:
    // The form of a widget: installs its layout, `columns` columns of rows side by side.
    explicit Form(QWidget* owner, int columns = 1);

    // A row: the caption (its mnemonic goes to the control), the control, then the buttons
    // that act on it. A control with a size of its own keeps it; a box or list grows with its
    // column up to what it can hold (its maximum length, kFreeTextChars at most).
    template <class W> W* row(const QString& caption, W* control, std::initializer_list<QWidget*> beside = {})
    {
        place(caption, control, beside);
        return control;
    }
    // Several controls on one row after the caption (a date and its time, a few check boxes).
    void rowOf(const QString& caption, std::initializer_list<QWidget*> controls);
    // A control across its column, no caption (text areas, grids, frames built elsewhere).
    template <class W> W* wide(W* control)
    {
        placeWide(control);
        return control;
    }
    // A control across its column that takes the height the rows leave (a grid, a tab
    // control): the window's extra height goes to it instead of below the last row. A grid or
    // a text area not sized in lines placed `wide` or `across` takes it too.
    template <class W> W* fill(W* control)
    {
        placeFill(control);
        return control;
    }
    // A control across all the columns, under the rows placed so far (a grid or a text area
    // under two columns of fields).
    template <class W> W* across(W* control)
    {
        placeAcross(control);
        return control;
    }
    // A titled frame across its column, with a form of its own.
    Form group(const QString& name, const QString& title, int columns = 1);
    // A block of rows across its column with columns of its own, not lined up with the rows
    // beside it: a column of one-line boxes next to a column of text areas.
    Form block(int columns = 1);
    // An explanation across the column.
    QLabel* note(const QString& text);
    // The next rows go into the next column.
    void nextColumn();
    // The buttons of the window, on one line at the foot of the form, on the right.
    void buttons(std::initializer_list<QWidget*> controls);
    // The same line with some buttons on the left (Inserisci, Modifica…), the others on the right.
    void buttons(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right);

    QWidget* owner() const { return owner_; }
    QGridLayout* layout() const { return grid_; }

private:
    Form(QWidget* owner, QGridLayout* grid, int columns);
    void place(const QString& caption, QWidget* control, std::initializer_list<QWidget*> beside);
    void placeWide(QWidget* control);
    void placeFill(QWidget* control);
    void placeAcross(QWidget* control);
    void growsIfTall(QWidget* control, int row);
    void takesTheHeight(int row);
    int nextRow();
    void pushUp();

    QWidget* owner_;
    QGridLayout* grid_;
    int columns_;
};

} // namespace fx::ui
