// The XLSX export: a sheet "Data" with the CSV's columns as numbers, a sheet
// "Metadata" with one row per header field, quantity, file and warning
// (name, value, unit), and a scatter chart of length change against
// temperature on the data sheet.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "dataset/MeasurementHeader.h"
#include "dataset/SampleScaling.h"

namespace keldran {

// Writes the workbook to hostPath, replacing what is there (the caller makes
// it a temporary and renames it). `metadata` is exportMetadata's object for
// the same header. Returns "" on success, else an English text of what failed.
// Singles keep their shortest digits; doubles keep the 16 significant digits
// the library writes.
std::string writeXlsxWorkbook(const std::string& hostPath, std::span<const SamplePoint> samples,
                              const MeasurementHeader& header,
                              const nlohmann::ordered_json& metadata);

}  // namespace keldran
