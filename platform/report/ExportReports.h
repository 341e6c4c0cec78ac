#pragma once
// The folder picker and the export of a report's pages to a spreadsheet or PDF file,
// asking for the folder and the file name, for programs that add the export tools to
// their preview's toolbar.
#include <QString>

class QToolBar;
class QWidget;

namespace fx::report {

class Document;

class BrowseFolder {
public:
    // Permette di selezionare una cartella. Ritorna il percorso completo alla cartella senza
    // il separatore finale (la radice lo conserva); testo vuoto quando si annulla.
    QString BrowseForFolder(QWidget* owner, const QString& Title, const QString& StartDir);
};

class ExportReports {
public:
    // Adds the tools "Export PDF" and "Export Excel" at the end of the toolbar; what they
    // do when clicked is up to the program that owns the toolbar.
    void CreaTasti(QToolBar* refToolBar);
    // Asks the folder and the file name (proposing nomeFileDefault) and writes the pages:
    // formato "XLS" a spreadsheet, "PDF" a PDF file, anything else nothing. The extension
    // "." + formato is added unless the name ends with it (case counts). An existing file
    // is overwritten only when the user says so. A file that cannot be written throws
    // ReportError; the member shows no message of its own.
    void ExportReport(QWidget* FormRiferimento, const Document& pagine, const QString& nomeFileDefault, const QString& formato);
};

} // namespace fx::report
