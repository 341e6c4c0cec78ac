/*
 * Prepares a Qt application for Italian with font substitutions, Qt's translation catalogue and
 * the default locale; one flag records whether the catalogue was installed.
 */
#include "platform/ui/UiSetup.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fx::ui {

namespace {
bool g_loaded = false;
}

void setUpItalianUi(QApplication& app)
{
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    // The flag is set only after a successful load, so a call after a failed one tries again.
    if (g_loaded)
        return;
    // The application owns the translator, which must live as long as it is installed.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        g_loaded = true;
    } else {
        delete translator;
    }
}

bool italianTranslationsLoaded()
{
    return g_loaded;
}

void setUpProgram(QApplication& app, const QString& title)
{
    QApplication::setApplicationName(title);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    setUpItalianUi(app);
    setProgramTitle(title);
    centreNewWindows(app);
}

} // namespace fx::ui
