// One data set's analysis as the text block and as the JSON object.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "analysis/DataSetAnalysis.h"

namespace keldran::analysis {

// The JSON's "format_version": 2 added the segments, the fits' quality and
// uncertainty, every automatic transition and the blank.
inline constexpr int kAnalysisFormatVersion = 2;

// `value` to `digits` significant figures in fixed notation ("0.690",
// "23.1", "1230"), as a coefficient and its uncertainty are written.
std::string significantFigures(double value, int digits);

// The aligned text block, one "\n"-ended line per item: the data set, the
// sample name, the samples, L0, the temperature span, the segments, the
// blank, each CTE (to 3 significant figures, its uncertainty to 2) and the
// Tg (to 0.01 K), each transition on a line of its own.
// Control characters in the names show as "?".
std::string analysisText(const DataSetAnalysis& analysis);

// The JSON object with the keys in a fixed order; a value that cannot be
// given is null. Temperatures of samples are written as the shortest decimal
// that reads back as the same single.
nlohmann::ordered_json analysisJson(const DataSetAnalysis& analysis);

// The object on one line ending in "\n", for JSON Lines. Invalid UTF-8 in
// the names becomes U+FFFD.
std::string analysisJsonLine(const DataSetAnalysis& analysis);

}  // namespace keldran::analysis
