#pragma once
// A box's maximum length bounds what is typed, never what is loaded. Qt's own maximum
// length cuts whatever setText() puts into the box, so a stored value longer than the box
// came back shorter and the next save wrote it so. The kit's limit instead lets every text
// the program sets stand whole, and bounds the user's edits: up to the limit, or up to the
// length of the value last set when that is longer (an over-long stored value may be
// shortened and typed back, never lengthened). What is typed or pasted past it is dropped
// from its end, as with Qt's own limit: a paste too long keeps what fits. A paste of the
// user's (the paste key, the box's menu, the middle button) is cut before it reaches the box,
// so that it is one step of the box's undo history, as in Qt's own boxes, and the box's
// tooltip says it was cut ("Testo incollato tagliato a N caratteri") until its text changes.
//
// Every box of the kit (ui::box), the grid's cell editor and the validating text box take
// their limit this way; nothing else calls QLineEdit::setMaxLength. The limit is the box's
// validator: a box with a limit takes no validator of its own.
//
// A text area (QPlainTextEdit) has no limit of Qt's: the kit's is the same rule. A text the
// program sets (setPlainText, clear) stands whole; an edit of the user's that passes the
// bound loses the characters past it at the cursor, so a paste keeps what fits, in the edit's
// own step of the undo history; a paste cut so is told in the area's tooltip.
class QLineEdit;
class QPlainTextEdit;
class QString;

namespace fx::ui {

// Sets the box's limit; 0, a negative length or Qt's own "none" (32767) takes it away.
void setMaxLength(QLineEdit* box, int length);
// The box's limit as set above; a box without one gives Qt's maximum length (32767 when
// none was set).
int maxLength(const QLineEdit* box);
// Sets a text that writes the box's value another way (an amount formatted, its thousands
// points taken away for the edit): it stands whole, as every text the program sets, but is
// no new value, so it never widens the bound of the user's edits (a number typed up to the
// limit and formatted is not one the next edit may lengthen); a text longer than the bound
// may be edited in place and shortened, never lengthened.
void rewriteText(QLineEdit* box, const QString& text);

// The same for a text area; maxLength gives 0 when it has no limit.
void setMaxLength(QPlainTextEdit* area, int length);
int maxLength(const QPlainTextEdit* area);

} // namespace fx::ui
