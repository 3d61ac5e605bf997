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

struct ReportCapture {
    std::vector<std::string> lines;  // code-page bytes, one entry per line end
    std::string unfinished;          // written after the last line end
    std::optional<Failure> failure;  // the report stopped here
};

// The parameter report of `header` as lines of code-page bytes.
ReportCapture captureParameterReport(const MeasurementHeader& header);

// The captured lines as UTF-8 text (codepage/ReportText.h), each ending in
// "\n"; an unfinished line is written as it stands, with a "\n".
std::string reportText(const ReportCapture& capture);

}  // namespace keldran
