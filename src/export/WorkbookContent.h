// What the XLSX export puts in its workbook, cell by cell: a sheet "Data"
// with the CSV's columns as numbers, a sheet "Metadata" with one row per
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

namespace keldran {

// A cell's value: nothing, a number, a text or a truth value.
struct WorkbookCell {
    enum class Kind { empty, number, text, boolean };
    Kind kind = Kind::empty;
    double number = 0;
    std::string text;
    bool boolean = false;
};

struct WorkbookDataRow {
    double sample, timeSec, temperatureK, temperatureC, lengthUm, strain;
};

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
inline constexpr const char* kWorkbookDataHeadings[kWorkbookDataColumns] = {
    "sample",
    "time (s)",
    "temperature (K)",
    "temperature (\u00b0C)",
    "length change (\u00b5m)",
    "strain (\u0394L/L0)",
};

// `metadata` is exportMetadata's object for the same header. Singles keep
// their shortest digits; names that hold bytes that are no UTF-8 get U+FFFD.
WorkbookContent workbookContent(std::span<const SamplePoint> samples,
                                const MeasurementHeader& header,
                                const nlohmann::ordered_json& metadata);

}  // namespace keldran
