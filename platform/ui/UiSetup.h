#pragma once
// Once per program, after the QApplication exists: Italian texts for Qt's own dialogs and
// buttons (Debian's Qt translations), and the fonts the windows name (Tahoma, Verdana)
// mapped to DejaVu Sans.
class QApplication;

namespace fx::ui {

void setUpItalianUi(QApplication& app);
// Whether Qt's Italian translations were found and installed.
bool italianTranslationsLoaded();

} // namespace fx::ui
