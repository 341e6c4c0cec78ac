/*
 * Sends a finished document to a PDF file, a printer, the preview window or a spreadsheet. PDF and
 * printer output open a painter on the device and let a PagePainter draw page after page; the
 * preview goes through the same printing function whenever Qt asks for its pages. The spreadsheet
 * export paints nothing: it takes the texts with their positions and rebuilds rows and columns
 * from them. Workbook is separate from the document and writes cells where its caller puts them.
 * The printer and preview hooks are shared by the whole process.
 */
#include "platform/report/Output.h"

#include "platform/report/Render.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <xlsxwriter.h>

namespace fx::report {

namespace {

// The function-local static is built on first use, so a hook can be set at any time, even during
// static initialisation.
std::function<void(QPrinter&)>& printerHook()
{
    static std::function<void(QPrinter&)> hook;
    return hook;
}

std::function<void(Preview&)>& previewHook()
{
    static std::function<void(Preview&)> hook;
    return hook;
}

QString jobName(const Document& d)
{
    return d.documentName.isEmpty() ? d.caption : d.documentName;
}

} // namespace

void writePdf(const Document& document, const QString& path)
{
    QPdfWriter writer(path);
    // At this resolution one device unit is one twip, the unit of the page coordinates.
    writer.setResolution(int(TwipsPerInch));
    writer.setPageLayout(document.pageLayout());
    writer.setTitle(jobName(document));
    writer.setCreator(QStringLiteral("Fixora"));
    QPainter p;
    if (!p.begin(&writer))
        throw ReportError(QStringLiteral("Impossibile scrivere il file ") + path, 75);
    PagePainter pages(document);
    for (int i = 0; i < document.pageCount(); ++i) {
        // The painter's begin() has already opened the first page, so a new one is started only
        // from the second on.
        if (i > 0)
            writer.newPage();
        pages.paint(p, i);
    }
    p.end();
}

void setUpPrinter(const Document& document, QPrinter& printer)
{
    if (!document.printerName.isEmpty())
        printer.setPrinterName(document.printerName);
    printer.setDocName(jobName(document));
    printer.setFullPage(true); // the report draws its own margins from the paper's edge
    printer.setPageLayout(document.pageLayout());
    // The hook runs last, so what it sets wins over the document's printer name, job name and
    // layout.
    if (printerHook())
        printerHook()(printer);
}

void printTo(const Document& document, QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(QStringLiteral("Impossibile stampare su ")
            + (printer.printerName().isEmpty() ? QStringLiteral("la stampante predefinita") : printer.printerName()));
    PagePainter pages(document);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        pages.paint(p, i);
    }
    p.end();
}

void print(const Document& document)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(document, printer);
    printTo(document, printer);
}

void setPrinterHook(std::function<void(QPrinter&)> hook)
{
    printerHook() = std::move(hook);
}

Preview::Preview(Document document, QWidget* parent) : QPrintPreviewDialog(parent), document_(std::move(document))
{
    // The parameter has been moved from by now, so the body reads document_. The dialog's own
    // printer gets its paper and orientation here, before Qt first asks for pages.
    setUpPrinter(document_, *printer());
    setWindowTitle(document_.caption);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &Preview::paint);
}

Preview::~Preview() = default;

QPrintPreviewWidget* Preview::view() const
{
    return findChild<QPrintPreviewWidget*>();
}

QToolBar* Preview::toolBar() const
{
    return findChild<QToolBar*>();
}

void Preview::paint(QPrinter* target)
{
    printTo(document_, *target);
}

void showPreview(Document document, QWidget* parent)
{
    Preview dialog(std::move(document), parent);
    if (previewHook())
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (previewHook())
                previewHook()(dialog);
        });
    dialog.exec();
}

Preview* openPreview(Document document, QWidget* parent)
{
    auto* dialog = new Preview(std::move(document), parent);
    // The dialog deletes itself when closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    if (previewHook())
        previewHook()(*dialog);
    return dialog;
}

void setPreviewHook(std::function<void(Preview&)> hook)
{
    previewHook() = std::move(hook);
}

namespace {

// Italian amounts and whole numbers ("1.250,00", "-3", "12,5"); codes with leading zeros stay text.
std::optional<double> italianNumber(const QString& text)
{
    // Points must separate groups of three digits: "1.250" matches, while "12.50" does not and
    // stays text.
    static const QRegularExpression re(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    const QString digits = text.startsWith(u'-') ? text.mid(1) : text;
    // "007" stays text, but "0" and "0,5" are numbers.
    if (digits.size() > 1 && digits.startsWith(u'0') && digits[1] != u',')
        return std::nullopt;
    // A double holds 15 significant digits, so longer texts such as long codes keep their form.
    // Separators count towards the length too.
    if (digits.size() > 15)
        return std::nullopt;
    QString plain = text;
    // The points go first; done after the comma's change, this would remove the decimal point as
    // well. "1.250,00" becomes "1250.00".
    plain.remove(u'.');
    plain.replace(u',', u'.');
    bool ok = false;
    const double d = plain.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

struct Cell {
    Twips top;
    Twips left;
    QString text;
};

constexpr Twips RowTolerance = 60; // texts whose tops are this close share a row
constexpr Twips ColumnGrid = 60; // left edges are snapped to this grid
constexpr Twips TwipsPerCharacter = 110;

} // namespace

void writeXlsx(const Document& document, const QString& path)
{
    // Left edges are gathered over the whole document, so one column number means the same
    // position on every page.
    std::set<long> lefts;
    std::vector<std::vector<Cell>> pages;
    for (const Page& page : document.pages) {
        std::vector<Cell> cells;
        for (const PageItem& item : page.items) {
            if ((item.kind != PageItem::Kind::Text && item.kind != PageItem::Kind::Bars) || item.text.isEmpty())
                continue;
            QString text = item.text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            cells.push_back({item.rect.top(), item.rect.left(), text});
            // Edges at 100 and 130 both round to step 2 and share a column; one at 80 rounds to
            // step 1.
            lefts.insert(std::lround(item.rect.left() / ColumnGrid));
        }
        // A stable sort keeps texts with equal tops in drawing order, which decides how texts
        // falling in one cell are joined.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.top < b.top; });
        pages.push_back(std::move(cells));
    }
    std::map<long, int> column;
    // The set is sorted, so numbers rise from left to right; the map's size before each insertion
    // is the next free number.
    for (long l : lefts) column.emplace(l, int(column.size()));

    lxw_workbook_options options{};
    // In this mode only the current row is kept in memory, so rows must be written from top to
    // bottom and never returned to.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    if (!workbook)
        throw ReportError(QStringLiteral("Impossibile scrivere il file ") + path, 75);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Foglio1");
    // Column widths from the distance to the next left edge (set before any row is written).
    for (auto it = column.begin(); it != column.end(); ++it) {
        const auto next = std::next(it);
        // The last column has no right neighbour and takes 1500 twips. An edge 20 steps further on
        // gives 1200 twips, about 10.9 characters.
        const Twips span = next == column.end() ? 1500 : Twips(next->first - it->first) * ColumnGrid;
        worksheet_set_column(
            sheet, lxw_col_t(it->second), lxw_col_t(it->second), std::clamp(span / TwipsPerCharacter, 2.0, 80.0), nullptr);
    }
    lxw_row_t row = 0;
    for (auto& cells : pages) {
        for (size_t i = 0; i < cells.size();) {
            // Tops are measured from the row's first text and not from the one before: 0, 50 and
            // 100 give one row for 0 and 50 and another for 100.
            size_t j = i + 1;
            while (j < cells.size() && cells[j].top - cells[i].top <= RowTolerance) ++j;
            std::map<int, QString> line;
            for (size_t k = i; k < j; ++k) {
                QString& cell = line[column[std::lround(cells[k].left / ColumnGrid)]];
                // Texts that share a row and a column are joined with a space, so two amounts in
                // one cell become text and not a number.
                cell = cell.isEmpty() ? cells[k].text : cell + u' ' + cells[k].text;
            }
            for (const auto& [col, text] : line) {
                if (const auto number = italianNumber(text))
                    worksheet_write_number(sheet, row, lxw_col_t(col), *number, nullptr);
                else
                    worksheet_write_string(sheet, row, lxw_col_t(col), text.toUtf8().constData(), nullptr);
            }
            ++row;
            i = j;
        }
    }
    // The file is put together here, so a failure to write it may show up only at this point.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Impossibile scrivere il file ") + path, 75);
}

Workbook::Workbook(const QString& path, const QString& sheetName) : path_(path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (workbook_)
        sheet_ = workbook_add_worksheet(workbook_, sheetName.toUtf8().constData());
    // The sheet is null both when the workbook could not be made and when the library refuses the
    // sheet name, for instance one over 31 characters. The workbook is freed here because a
    // destructor does not run for an object whose constructor throws.
    if (!sheet_) {
        if (workbook_)
            lxw_workbook_free(workbook_);
        throw ReportError(QStringLiteral("Impossibile scrivere il file ") + path, 75);
    }
}

Workbook::~Workbook()
{
    // Still set only when close() was not called; freeing then drops the workbook without writing
    // the file.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

void Workbook::setColumnWidth(int col, double width)
{
    if (worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr) != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Larghezza di colonna non valida: ") + QString::number(col), 5);
}

void Workbook::writeText(int row, int col, const QString& text)
{
    // An empty text leaves its cell unwritten, and its row and column are not checked.
    if (text.isEmpty())
        return;
    if (worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr) != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Impossibile scrivere la cella %1, %2 in ").arg(row).arg(col) + path_, 75);
}

void Workbook::close()
{
    // workbook_close frees the workbook even when it fails, so the pointer is cleared first: the
    // destructor then has nothing to free and a second close() does nothing. Widths and cells must
    // be written before this, as the sheet goes with the workbook.
    lxw_workbook* w = std::exchange(workbook_, nullptr);
    if (w && workbook_close(w) != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Impossibile scrivere il file ") + path_, 75);
}

} // namespace fx::report
