#pragma once
// What a person sees of a window on a 1366 × 768 screen, checked in a test: the window shows
// at the size it opens with (never beyond the screen), on each page of its tabs, and every
// view is saved as a PNG file for a person to look at.
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace fx::test {

// The room a window has on a 1366 × 768 screen, its title bar and the desktop's panel aside.
inline constexpr int LarghezzaSchermo = 1366;
inline constexpr int AltezzaSchermo = 720;

// What does not fit or hides: a minimum size beyond the screen, a page that has to scroll, a
// box wider than what it holds (its maximum length, or the characters it was sized for; 60 for
// free text) by more than a margin, a box of a fixed width (a limit of up to 20 characters)
// narrower than the characters its limit lets in (digits for a number, amount, date or
// postcode, capitals for a code, the font's average character for a text), a button much wider than its caption, a list that cuts its
// items, a table's heading or texts cut while its columns leave room or a column that shows
// nothing on the rows in view is wider than its heading, a column a few pixels wide that shows
// pieces of its heading or texts (a key column the window meant to hide), a title wider than
// what the frame's title bar leaves it (the icon and three buttons aside), a label's text
// wider than the label (or, word-wrapped, more lines than it is tall), yes/no values shown as
// "-1"/"0", an Alt letter that two captions of one view share, a window that does not open
// centred on the window that opens it (a stand-in the check shows; a window its code placed
// before showing keeps its place), a frame outside the screen's available area where the area
// could hold it (the test screen's, not the 1366 × 768 one). Empty when all is well.
// A window already shown is checked as it stands, at its size and place, in the state its use
// brought it to; it stays shown. Any other is opened for the check and hidden after it.
// The views go to impaginazione/<nome>.png (a tab page: <nome>_<page>.png) in the current folder.
QStringList problemiImpaginazione(QWidget* finestra, const QString& nome);

// The pixels a box gives its text, inside its frame and margins.
int spazioDelTesto(const QLineEdit* box);

} // namespace fx::test
