/*
 * Asks for a folder, then for a file name until one is free or may be overwritten, and hands the
 * pages to the spreadsheet or PDF writer. An empty folder or name ends the export with nothing
 * written. The format string both supplies the extension and picks the writer, each time with
 * exact case.
 */
#include "platform/report/ExportReports.h"

#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QToolBar>

namespace fx::report {

QString BrowseFolder::BrowseForFolder(QWidget* owner, const QString& Title, const QString& StartDir)
{
    QString folder = fx::ui::BrowseForFolder(owner, Title, StartDir);
    if (folder.isEmpty())
        return folder;
    // Separators are turned into '/' first, the only one the loop below looks for. The root is
    // left whole, since without its slash it would be another path.
    folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    while (folder.size() > 1 && folder.endsWith(u'/') && folder != QDir::rootPath()) folder.chop(1);
    return folder;
}

void ExportReports::CreaTasti(QToolBar* refToolBar)
{
    refToolBar->addAction(QStringLiteral("Export PDF"));
    refToolBar->addAction(QStringLiteral("Export Excel"));
}

void ExportReports::ExportReport(
    QWidget* FormRiferimento, const Document& pagine, const QString& nomeFileDefault, const QString& formato)
{
    const QString cartella
        = BrowseFolder().BrowseForFolder(FormRiferimento, QStringLiteral("Seleziona la destinazione"), QDir::rootPath());
    if (cartella.isEmpty())
        return;
    const QString estensione = u'.' + formato;
    QString percorso;
    for (;;) {
        QString nome = fx::ui::InputBox(
            QStringLiteral("Inserisci in nome del file"), QStringLiteral("Nome file esportazione"), nomeFileDefault);
        if (nome.isEmpty())
            return;
        if (!nome.endsWith(estensione, Qt::CaseSensitive))
            nome += estensione;
        percorso = QDir(cartella).filePath(nome);
        if (!QFileInfo::exists(percorso))
            break;
        const auto risposta = fx::ui::MsgBox(QStringLiteral("Nome file esistente. Sovrascrivere?"),
            fx::ui::YesNoCancel | fx::ui::Critical, QStringLiteral("Attenzione"));
        if (risposta == fx::ui::MsgBoxResult::Yes)
            break;
        // No goes round again, proposing the default name and not the one just typed; Cancel
        // leaves.
        if (risposta != fx::ui::MsgBoxResult::No)
            return;
    }
    if (formato == u"XLS")
        writeXlsx(pagine, percorso);
    else if (formato == u"PDF")
        writePdf(pagine, percorso);
}

} // namespace fx::report
