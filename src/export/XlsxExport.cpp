#include "export/XlsxExport.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "export/CsvExport.h"
#include "export/ExportMetadata.h"
#include "export/HeaderFields.h"
#include "export/ShortestText.h"

namespace keldran {

namespace {

using json = nlohmann::ordered_json;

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
    // A JSON value as the cell's type; null leaves the cell empty.
    void value(lxw_row_t row, lxw_col_t col, const json& v) {
        if (v.is_number())
            number(row, col, v.get<double>());
        else if (v.is_string())
            text(row, col, v.get<std::string>());
        else if (v.is_boolean())
            keep(worksheet_write_boolean(sheet, row, col, v.get<bool>(), nullptr));
    }
};

constexpr const char* kDataColumns[] = {
    "sample",
    "time (s)",
    "temperature (K)",
    "temperature (\u00b0C)",
    "length change (\u00b5m)",
    "strain (\u0394L/L0)",
};

void writeDataSheet(SheetWriter& w, std::span<const SamplePoint> samples, int16_t initialLength) {
    for (lxw_col_t c = 0; c < 6; ++c) w.text(0, c, kDataColumns[c]);
    worksheet_freeze_panes(w.sheet, 1, 0);
    worksheet_set_column(w.sheet, 0, 5, 18, nullptr);
    lxw_row_t row = 1;
    for (const SamplePoint& p : samples) {
        w.number(row, 0, p.number);
        w.number(row, 1, doubleOfShortestText(p.timeSec));
        w.number(row, 2, doubleOfShortestText(p.temperatureK));
        w.number(row, 3, temperatureCelsius(p));
        w.number(row, 4, doubleOfShortestText(p.lengthUm));
        if (initialLength > 0) w.number(row, 5, strainOf(p, initialLength));
        ++row;
    }
}

void writeMetadataRow(SheetWriter& w, lxw_row_t& row, const std::string& name, const json& value,
                      const std::string& unit) {
    w.text(row, 0, name);
    w.value(row, 1, value);
    w.text(row, 2, unit);
    ++row;
}

void writeMetadataSheet(SheetWriter& w, const MeasurementHeader& header, const json& metadata) {
    worksheet_set_column(w.sheet, 0, 0, 32, nullptr);
    worksheet_set_column(w.sheet, 1, 1, 28, nullptr);
    worksheet_set_column(w.sheet, 2, 2, 32, nullptr);
    lxw_row_t row = 0;
    writeMetadataRow(w, row, "name", "value", "unit");
    const json& files = metadata.at("files");
    writeMetadataRow(w, row, "generator", metadata.at("generator"), "");
    writeMetadataRow(w, row, "header file", files.at("header"), "");
    writeMetadataRow(w, row, "channel 0 file", files.at("channels").at(0), "");
    writeMetadataRow(w, row, "channel 1 file", files.at("channels").at(1), "");
    writeMetadataRow(w, row, "samples", metadata.at("samples"), "");
    const json& fields = metadata.at("header");
    for (const HeaderField& field : headerFields())
        writeMetadataRow(w, row, field.name, fields.at(field.name), field.unit);
    for (const Quantity& q : quantitiesOf(header))
        writeMetadataRow(w, row, q.key, metadata.at("quantities").at(q.key), q.unit);
    for (const json& warning : metadata.at("warnings"))
        writeMetadataRow(w, row, "warning", warning, "");
}

// Length change (column E) against temperature in kelvin (column C).
void addLengthChart(lxw_workbook* book, SheetWriter& w, size_t samples) {
    if (samples == 0) return;
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_SCATTER_STRAIGHT);
    if (!chart) return w.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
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

std::string writeXlsxWorkbook(const std::string& hostPath, std::span<const SamplePoint> samples,
                              const MeasurementHeader& header, const json& metadata) {
    // Names from the caller may hold bytes that are no UTF-8; the sheet gets U+FFFD there.
    const json clean = json::parse(metadataLine(metadata));
    // One workbook at a time: the library's messages are held back through
    // the process-wide stderr, which two workers must not swap at once.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> guard(oneAtATime);
    QuietLibraryMessages quiet;
    lxw_workbook* book = workbook_new(hostPath.c_str());
    if (!book) return errorText(LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
    SheetWriter data{workbook_add_worksheet(book, "Data")};
    SheetWriter meta{workbook_add_worksheet(book, "Metadata")};
    if (data.sheet && meta.sheet) {
        writeDataSheet(data, samples, header.TMAinitialLength);
        addLengthChart(book, data, samples.size());
        writeMetadataSheet(meta, header, clean);
    } else {
        data.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    errno = 0;
    const lxw_error closed = workbook_close(book);  // frees the workbook whatever happens
    const int hostError = closed == LXW_ERROR_CREATING_XLSX_FILE ||
                                  closed == LXW_ERROR_CREATING_TMPFILE ||
                                  closed == LXW_ERROR_ZIP_FILE_OPERATION
                              ? errno
                              : 0;
    if (data.error != LXW_NO_ERROR) return errorText(data.error, 0);
    if (meta.error != LXW_NO_ERROR) return errorText(meta.error, 0);
    if (closed != LXW_NO_ERROR) return errorText(closed, hostError);
    return "";
}

}  // namespace keldran
