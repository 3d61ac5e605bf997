// The metadata of a data set as one JSON object: what `NAME.json` holds and
// `info --json` prints, one object a line.
//
//   "format": "keldran-metadata", "format_version": 1, "generator": "keldran <version>",
//   "files": {"header": ..., "channels": [".0 file", ".1 file"], "data": ... or null},
//   "samples": MeasDataPoint,
//   "header": every field under its member name (texts decoded, reals null
//             when not finite),
//   "quantities": (null where the header gives no value)
//     "sampling_interval_s"            SamplingTime / 10, the step of time_s
//     "recorder_derivative_time_s"     2^(RecorderDerivativeTime + 2)
//     "initial_length_um"              TMAinitialLength
//     "length_resolution_um_per_count" Resolution, as the conversion uses it
//     "heating_rate"                   HeatingCoolingRate, in heating_rate_unit
//     "heating_rate_unit"              "°C/min", "°C/h" or "°C/s" (unit 0, 1, 2)
//     "target_temperature_K"           TargetTemperature / 10
//     "hold_time_s"                    HoldTime in seconds (unit 0, 1, 2 = min, h, s)
//     "sensitivity"                    "MACRO" (TMAmode 1) or "MICRO" (2)
//     "measured_at"                    ISO 8601 from MeasuredDate and MeasuredTime
//   "warnings": the caller's, then those the header alone shows.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataset/MeasurementHeader.h"

namespace keldran {

struct MetadataSources {
    std::string version;  // the program's, after "keldran "
    // The file names as the caller wrote them, in UTF-8.
    std::string headerFile;
    std::string channel0File;
    std::string channel1File;
    std::optional<std::string> dataFile;  // none for info --json
    // Found while reading: short channel files, a short header record.
    std::vector<std::string> warnings;
};

// One quantity with the unit the XLSX sheet shows beside it.
struct Quantity {
    std::string key;
    nlohmann::ordered_json value;
    std::string unit;
};

// A single as a JSON number with the single's shortest digits; null when it
// is not finite.
nlohmann::ordered_json realJson(float value);

nlohmann::ordered_json headerJson(const MeasurementHeader& header);
std::vector<Quantity> quantitiesOf(const MeasurementHeader& header);

nlohmann::ordered_json exportMetadata(const MeasurementHeader& header,
                                      const MetadataSources& sources);

// The object on one line with its line end; invalid UTF-8 in a name becomes
// U+FFFD instead of an exception.
std::string metadataLine(const nlohmann::ordered_json& metadata);

}  // namespace keldran
