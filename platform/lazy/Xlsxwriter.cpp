// libxlsxwriter, for the workbooks (.xlsx) of the exports.
#include "platform/lazy/Libreria.h"

#include <xlsxwriter.h>

namespace {
// The phrase is Italian for the export to a spreadsheet. It carries its article, as the phrases
// for libpq and libzint do.
constexpr fx::lazy::Libreria xlsx(FIXORA_SONAME, "l'esportazione in foglio di calcolo", "libxlsxwriter4");
}

// workbook_close writes the workbook out and also frees it, so lxw_workbook_free is for a workbook
// that is dropped without being closed; calling both would free it twice. Cells are addressed with
// the row before the column, both counted from 0.
FX_PIGRA(xlsx, void, lxw_workbook_free, (lxw_workbook * workbook), (workbook))
FX_PIGRA(xlsx, lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname), (workbook, sheetname))
FX_PIGRA(xlsx, lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
FX_PIGRA(xlsx, lxw_workbook*, workbook_new_opt, (const char* filename, lxw_workbook_options* options), (filename, options))
FX_PIGRA(xlsx, lxw_error, worksheet_set_column,
    (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width, lxw_format* format),
    (worksheet, first_col, last_col, width, format))
FX_PIGRA(xlsx, lxw_error, worksheet_write_number,
    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
    (worksheet, row, col, number, format))
FX_PIGRA(xlsx, lxw_error, worksheet_write_string,
    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
    (worksheet, row, col, string, format))
