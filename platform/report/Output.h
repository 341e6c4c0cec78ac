#pragma once
// Where a generated report goes: a PDF file, a printer (direct, without preview), the
// preview window, a spreadsheet.
#include "platform/report/Document.h"

#include <QPrintPreviewDialog>
#include <functional>

struct lxw_workbook;
struct lxw_worksheet;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

namespace fx::report {

// Throws ReportError when the file cannot be written.
void writePdf(const Document& document, const QString& path);

// Paints every page on a printer that is already set up and ready.
void printTo(const Document& document, QPrinter& printer);
// Sets the printer up for the document: its printer by name, paper, orientation, job name.
void setUpPrinter(const Document& document, QPrinter& printer);
// Direct printing to the report's printer without any dialog. Throws ReportError when
// the printer cannot be opened.
void print(const Document& document);

// Called with every printer the reports set up, before it prints or previews; tests point
// it at a PDF file. An empty function removes it.
void setPrinterHook(std::function<void(QPrinter&)> hook);

// The preview: pages, zoom and print, with the report's caption as window title.
class Preview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit Preview(Document document, QWidget* parent = nullptr);
    ~Preview() override;
    const Document& document() const { return document_; }
    QPrintPreviewWidget* view() const;
    QToolBar* toolBar() const;

private:
    void paint(QPrinter* printer);
    Document document_;
};

// Modal preview; returns when the user closes it.
void showPreview(Document document, QWidget* parent = nullptr);
// Modeless preview, deleted when closed.
Preview* openPreview(Document document, QWidget* parent = nullptr);
// Called with every preview once it is on screen (modal ones from inside their loop);
// tests read and close it. An empty function removes it.
void setPreviewHook(std::function<void(Preview&)> hook);

// The pages' texts laid out in spreadsheet cells by their position (libxlsxwriter,
// constant-memory mode): one row per line of text, one column per left edge. Amounts and
// whole numbers written with Italian separators become numbers. Throws ReportError.
void writeXlsx(const Document& document, const QString& path);

// A workbook of one named worksheet written cell by cell (constant-memory mode): the column
// widths first, then the cells row after row. Nothing is on disk before close(); a workbook
// destroyed without close() writes nothing. Throws ReportError.
class Workbook {
public:
    Workbook(const QString& path, const QString& sheetName);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Width in characters of the default font, as spreadsheets count it.
    void setColumnWidth(int col, double width);
    void writeText(int row, int col, const QString& text);
    // Writes the file.
    void close();

private:
    QString path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
};

} // namespace fx::report
