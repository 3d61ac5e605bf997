#include "export/module/WorkbookFile.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "export/module/ScratchFiles.h"
#include "export/module/SheetText.h"

namespace keldran::xlsx {

namespace {

// Keeps the first error of the many calls a workbook takes.
struct SheetWriter {
    lxw_worksheet* sheet;
    lxw_error error = LXW_NO_ERROR;

    void keep(lxw_error e) {
        if (error == LXW_NO_ERROR) error = e;
    }
    void text(lxw_row_t row, lxw_col_t col, const KeldranXlsxText& value) {
        if (value.size == 0) return;
        const std::string escaped = sheetText(value);
        keep(worksheet_write_string(sheet, row, col, escaped.c_str(), nullptr));
    }
    void number(lxw_row_t row, lxw_col_t col, double value) {
        keep(worksheet_write_number(sheet, row, col, value, nullptr));
    }
    void cell(lxw_row_t row, lxw_col_t col, const KeldranXlsxCell& c) {
        switch (c.kind) {
            case KELDRAN_XLSX_NUMBER:
                return number(row, col, c.number);
            case KELDRAN_XLSX_TEXT:
                return text(row, col, c.text);
            case KELDRAN_XLSX_BOOLEAN:
                return keep(worksheet_write_boolean(sheet, row, col, c.boolean, nullptr));
            default:
                return;
        }
    }
};

void writeDataSheet(SheetWriter& w, const KeldranXlsxWorkbook& book) {
    for (lxw_col_t c = 0; c < 6; ++c) w.text(0, c, book.data_headings[c]);
    worksheet_freeze_panes(w.sheet, 1, 0);
    w.keep(worksheet_set_column(w.sheet, 0, 5, 18, nullptr));
    const lxw_col_t columns = book.has_strain ? 6 : 5;
    for (size_t i = 0; i < book.data_row_count; ++i) {
        const auto row = static_cast<lxw_row_t>(i + 1);
        for (lxw_col_t c = 0; c < columns; ++c) w.number(row, c, book.data_rows[i].values[c]);
    }
}

void writeMetadataSheet(SheetWriter& w, const KeldranXlsxWorkbook& book) {
    w.keep(worksheet_set_column(w.sheet, 0, 0, 32, nullptr));
    w.keep(worksheet_set_column(w.sheet, 1, 1, 28, nullptr));
    w.keep(worksheet_set_column(w.sheet, 2, 2, 32, nullptr));
    for (size_t i = 0; i < book.metadata_row_count; ++i) {
        const KeldranXlsxMetadataRow& r = book.metadata_rows[i];
        const auto row = static_cast<lxw_row_t>(i);
        w.text(row, 0, r.name);
        w.cell(row, 1, r.value);
        w.text(row, 2, r.unit);
    }
}

// Length change (column E) against temperature in kelvin (column C). The
// sheet is written row by row, so the chart keeps no copy of the points:
// a reader draws them from the cells.
void addLengthChart(lxw_workbook* lib, SheetWriter& w, const KeldranXlsxWorkbook& book) {
    if (book.data_row_count == 0) return;
    lxw_chart* chart = workbook_add_chart(lib, LXW_CHART_SCATTER_STRAIGHT);
    if (!chart) return w.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    const std::string last = std::to_string(book.data_row_count + 1);
    const std::string x = "=Data!$C$2:$C$" + last;
    const std::string y = "=Data!$E$2:$E$" + last;
    if (!chart_add_series(chart, x.c_str(), y.c_str()))
        return w.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    chart_title_set_name(chart, "Length change against temperature");
    chart_axis_set_name(chart->x_axis, sheetText(book.chart_x_title).c_str());
    chart_axis_set_name(chart->y_axis, sheetText(book.chart_y_title).c_str());
    // Lengths go below zero; the temperature labels stay under the plot.
    chart_axis_set_label_position(chart->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_options place = {};
    place.x_scale = 2;
    place.y_scale = 2;
    w.keep(worksheet_insert_chart_opt(w.sheet, 1, 7, chart, &place));
}

// The library prints its errors, file names and all, on the C stream
// stderr; every failure comes back in the result instead, and the program
// writes the one message. The program itself never writes to that stream.
// (Where stderr is no variable, as with mingw's C library, they stay.)
void quietLibraryMessages() {
#ifndef _WIN32
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::FILE* sink = std::fopen("/dev/null", "w")) stderr = sink;
    });
#endif
}

void fail(KeldranXlsxResult& result, int status, int hostError, std::string_view why) {
    result.status = status;
    result.host_error = hostError;
    const size_t n = std::min(why.size(), sizeof result.message - 1);
    std::memcpy(result.message, why.data(), n);
    result.message[n] = '\0';
}

bool isFileFailure(lxw_error e) {
    return e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE ||
           e == LXW_ERROR_READING_TMPFILE || e == LXW_ERROR_ZIP_FILE_OPERATION ||
           e == LXW_ERROR_ZIP_CLOSE || e == LXW_ERROR_ZIP_FILE_ADD;
}

// The sheets and the chart; the first error of the content is kept.
lxw_error writeContent(lxw_workbook* lib, const KeldranXlsxWorkbook& book) {
    // The data sheet, the bulk of the workbook, goes to its file row by row
    // (a few MB less per workbook); the metadata sheet keeps its texts in the
    // shared table, where readers undo the escape of a literal "_x".
    lib->options.constant_memory = LXW_TRUE;
    SheetWriter data{workbook_add_worksheet(lib, "Data")};
    lib->options.constant_memory = LXW_FALSE;
    SheetWriter meta{workbook_add_worksheet(lib, "Metadata")};
    if (!data.sheet || !meta.sheet) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    writeDataSheet(data, book);
    addLengthChart(lib, data, book);
    writeMetadataSheet(meta, book);
    return data.error != LXW_NO_ERROR ? data.error : meta.error;
}

}  // namespace

void writeWorkbookFile(const KeldranXlsxWorkbook& book, const KeldranXlsxTarget& target,
                       KeldranXlsxResult& result) {
    quietLibraryMessages();
    ScratchFiles scratch(target);
    lxw_workbook_options options = {};
    options.tmpdir = const_cast<char*>(target.scratch_directory);
    lxw_workbook* lib = workbook_new_opt(target.output_path, &options);
    if (!lib) return fail(result, KELDRAN_XLSX_INTERNAL_FAILURE, 0, "out of memory");
    const lxw_error content = writeContent(lib, book);
    errno = 0;
    const lxw_error closed = workbook_close(lib);  // frees the workbook whatever happens
    const int closeErrno = errno;
    if (scratch.firstError() != 0)
        return fail(result, KELDRAN_XLSX_HOST_FAILURE, scratch.firstError(),
                    std::strerror(scratch.firstError()));
    if (content != LXW_NO_ERROR)
        return fail(result, KELDRAN_XLSX_LIBRARY_FAILURE, 0, lxw_strerror(content));
    if (closed == LXW_NO_ERROR) return;
    if (isFileFailure(closed) && closeErrno != 0)
        return fail(result, KELDRAN_XLSX_HOST_FAILURE, closeErrno, std::strerror(closeErrno));
    fail(result, KELDRAN_XLSX_LIBRARY_FAILURE, 0, lxw_strerror(closed));
}

}  // namespace keldran::xlsx
