/*
 * Builds a workbook with libxlsxwriter and returns an empty string on success, else the error's
 * text. writeXlsxWorkbook takes a lock and mutes stderr, fills the two sheets and the chart, then
 * closes the book, which is when the file is written. Cell writes report no error to their caller:
 * the SheetWriter of each sheet holds its first one, looked at only after the close.
 */
#include "export/XlsxExport.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace keldran {

namespace {

// Keeps the first error of the many calls a workbook takes.
struct SheetWriter {
    lxw_worksheet* sheet;
    lxw_error error = LXW_NO_ERROR;

    void keep(lxw_error e) {
        if (error == LXW_NO_ERROR) error = e;
    }
    void text(lxw_row_t row, lxw_col_t col, const std::string& value) {
        if (!value.empty()) keep(worksheet_write_string(sheet, row, col, value.c_str(), nullptr));
    }
    void number(lxw_row_t row, lxw_col_t col, double value) {
        keep(worksheet_write_number(sheet, row, col, value, nullptr));
    }
    void cell(lxw_row_t row, lxw_col_t col, const WorkbookCell& c) {
        switch (c.kind) {
            case WorkbookCell::Kind::number:
                return number(row, col, c.number);
            case WorkbookCell::Kind::text:
                return text(row, col, c.text);
            case WorkbookCell::Kind::boolean:
                return keep(worksheet_write_boolean(sheet, row, col, c.boolean, nullptr));
            case WorkbookCell::Kind::empty:
                return;
        }
    }
};

void writeDataSheet(SheetWriter& w, const WorkbookContent& content) {
    for (lxw_col_t c = 0; c < kWorkbookDataColumns; ++c) w.text(0, c, kWorkbookDataHeadings[c]);
    worksheet_freeze_panes(w.sheet, 1, 0);
    worksheet_set_column(w.sheet, 0, 5, 18, nullptr);
    // Row 0 holds the headings, so sample i (from 0) lands in row i + 1, which the sheet itself
    // numbers i + 2.
    lxw_row_t row = 1;
    for (const WorkbookDataRow& r : content.dataRows) {
        w.number(row, 0, r.sample);
        w.number(row, 1, r.timeSec);
        w.number(row, 2, r.temperatureK);
        w.number(row, 3, r.temperatureC);
        w.number(row, 4, r.lengthUm);
        // Without an initial length the strains are filler zeros; the heading stays and the cells
        // below it remain empty.
        if (content.hasStrain) w.number(row, 5, r.strain);
        ++row;
    }
}

void writeMetadataSheet(SheetWriter& w, const WorkbookContent& content) {
    worksheet_set_column(w.sheet, 0, 0, 32, nullptr);
    worksheet_set_column(w.sheet, 1, 1, 28, nullptr);
    worksheet_set_column(w.sheet, 2, 2, 32, nullptr);
    // No heading is written here: the content's first row already is one.
    lxw_row_t row = 0;
    for (const WorkbookMetadataRow& r : content.metadataRows) {
        w.text(row, 0, r.name);
        w.cell(row, 1, r.value);
        w.text(row, 2, r.unit);
        ++row;
    }
}

// Length change (column E) against temperature in kelvin (column C).
void addLengthChart(lxw_workbook* book, SheetWriter& w, size_t samples) {
    // With no samples the range would run backwards, from row 2 to row 1.
    if (samples == 0) return;
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_SCATTER_STRAIGHT);
    if (!chart) return w.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    // Formula rows count from 1 and row 1 is the headings: 3 samples fill rows 2 to 4, so last is
    // 4.
    const std::string last = std::to_string(samples + 1);
    const std::string x = "=Data!$C$2:$C$" + last;
    const std::string y = "=Data!$E$2:$E$" + last;
    chart_add_series(chart, x.c_str(), y.c_str());
    chart_title_set_name(chart, "Length change against temperature");
    chart_axis_set_name(chart->x_axis, "temperature (K)");
    chart_axis_set_name(chart->y_axis, "length change (\u00b5m)");
    // Lengths go below zero; the temperature labels stay under the plot.
    chart_axis_set_label_position(chart->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_options place = {};
    place.x_scale = 2;
    place.y_scale = 2;
    w.keep(worksheet_insert_chart_opt(w.sheet, 1, 7, chart, &place));
}

// The library prints its errors, file name and all, on stderr. Every failure
// comes back as a result; the caller writes the one message, names escaped.
class QuietLibraryMessages {
  public:
    QuietLibraryMessages() : sink_(std::fopen("/dev/null", "w")), saved_(stderr) {
        if (sink_) stderr = sink_;
    }
    ~QuietLibraryMessages() {
        // Restored before the sink is closed, so stderr does not point at a closed stream.
        stderr = saved_;
        if (sink_) std::fclose(sink_);
    }
    QuietLibraryMessages(const QuietLibraryMessages&) = delete;
    QuietLibraryMessages& operator=(const QuietLibraryMessages&) = delete;

  private:
    FILE* sink_;
    FILE* saved_;
};

std::string errorText(lxw_error error, int hostError) {
    std::string text = lxw_strerror(error);
    if (hostError != 0) text += std::string(" (") + std::strerror(hostError) + ")";
    return text;
}

}  // namespace

std::string writeXlsxWorkbook(const std::string& hostPath, const WorkbookContent& content) {
    // One workbook at a time: the library's messages are held back through
    // the process-wide stderr, which two workers must not swap at once.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> guard(oneAtATime);
    // Declared after the guard and so destroyed before it: stderr is back in place before another
    // thread gets the lock.
    QuietLibraryMessages quiet;
    lxw_workbook* book = workbook_new(hostPath.c_str());
    if (!book) return errorText(LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
    SheetWriter data{workbook_add_worksheet(book, "Data")};
    SheetWriter meta{workbook_add_worksheet(book, "Metadata")};
    // If a sheet is missing, the book must still reach workbook_close to be freed, so the error is
    // kept rather than returned here.
    if (data.sheet && meta.sheet) {
        writeDataSheet(data, content);
        addLengthChart(book, data, content.dataRows.size());
        writeMetadataSheet(meta, content);
    } else {
        data.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    // Cleared so that an old errno is not taken for the close's reason.
    errno = 0;
    const lxw_error closed = workbook_close(book);  // frees the workbook whatever happens
    // These results come from file operations; for others errno need not tell of the failure, and
    // 0 keeps it out of the text.
    const int hostError = closed == LXW_ERROR_CREATING_XLSX_FILE ||
                                  closed == LXW_ERROR_CREATING_TMPFILE ||
                                  closed == LXW_ERROR_ZIP_FILE_OPERATION
                              ? errno
                              : 0;
    // Sheet errors go first: the close can succeed with a cell lost, so a file may exist at
    // hostPath although an error is returned.
    if (data.error != LXW_NO_ERROR) return errorText(data.error, 0);
    if (meta.error != LXW_NO_ERROR) return errorText(meta.error, 0);
    if (closed != LXW_NO_ERROR) return errorText(closed, hostError);
    return "";
}

}  // namespace keldran
