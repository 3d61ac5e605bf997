// The parameter report of a header as data: pieces of CP932 text with their
// colours, in the order the dialogue paints them and `info` prints them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dataset/MeasurementHeader.h"
#include "ground/Failure.h"

namespace keldran {

inline constexpr int kReportWhite = 7;
inline constexpr int kReportGreen = 2;

struct ReportPiece {
    int colour = kReportWhite;
    std::string text;       // CP932 bytes; text fields go out as the bytes they hold
    bool endsLine = false;  // a line end follows the text
};

struct ParameterReport {
    std::vector<ReportPiece> pieces;  // 18 lines when every unit code is known
    std::optional<Failure> stop;      // the report stops after the last piece
};

// A derivative-time code beyond the single range stops the report with
// failure 6 after "   RecorderDerivativeTime=".
ParameterReport parameterReport(const MeasurementHeader& header);

}  // namespace keldran
