// What the XLSX export puts in its workbook, cell by cell: a sheet "Data"
// with the CSV's columns (and their names) as numbers, a sheet "Metadata" with one row per
// header field, quantity, file and warning (name, value, unit), and a
// scatter chart of length change against temperature on the data sheet.
// Plain data, so that the code that writes the file needs none of ours.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "dataset/MeasurementHeader.h"
#include "dataset/SampleScaling.h"
#include "export/module/XlsxModuleApi.h"

namespace keldran {

// A cell's value: nothing, a number, a text or a truth value.
struct WorkbookCell {
    enum class Kind { empty, number, text, boolean };
    Kind kind = Kind::empty;
    double number = 0;
    std::string text;
    bool boolean = false;
};

// sample, time_s, temperature_K, temperature_C, length_change_um, strain:
// the values of the CSV's texts.
using WorkbookDataRow = KeldranXlsxDataRow;

struct WorkbookMetadataRow {
    std::string name;
    WorkbookCell value;
    std::string unit;
};

struct WorkbookContent {
    std::vector<WorkbookDataRow> dataRows;
    bool hasStrain = false;  // without TMAinitialLength the strain column stays empty
    std::vector<WorkbookMetadataRow> metadataRows;
};

inline constexpr int kWorkbookDataColumns = 6;
// The CSV's column names, so that code reading either finds the same columns;
// the units are in the Metadata sheet and on the chart's axes.
inline constexpr const char* kWorkbookDataHeadings[kWorkbookDataColumns] = {
    "sample", "time_s", "temperature_K", "temperature_C", "length_change_um", "strain",
};
inline constexpr const char* kWorkbookChartXTitle = "temperature (K)";
inline constexpr const char* kWorkbookChartYTitle = "length change (\u00b5m)";

// `metadata` is exportMetadata's object for the same header. Singles keep
// their shortest digits; names that hold bytes that are no UTF-8 get U+FFFD.
WorkbookContent workbookContent(std::span<const SamplePoint> samples,
                                const MeasurementHeader& header,
                                const nlohmann::ordered_json& metadata);

}  // namespace keldran
