#pragma once
// Once per program, after the QApplication exists: Italian texts for Qt's own dialogs and
// buttons (Debian's Qt translations), and the fonts the windows name (Tahoma, Verdana)
// mapped to DejaVu Sans.
class QApplication;
class QString;

namespace fx::ui {

void setUpItalianUi(QApplication& app);
// The whole set-up of a program of the suite: its name, the Italian locale whatever the
// machine's, Qt's Italian texts, the title of its message boxes and where new windows open.
void setUpProgram(QApplication& app, const QString& title);
// Whether Qt's Italian translations were found and installed.
bool italianTranslationsLoaded();

} // namespace fx::ui
