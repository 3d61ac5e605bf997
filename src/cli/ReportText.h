// The parameter report as UTF-8 text lines, made from the bytes the report
// writes rather than from the screen: no colours, no wrapping at 80 columns,
// and no control byte ever acting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/MeasurementHeader.h"
#include "ground/Failure.h"

namespace keldran {

// One line's code-page bytes as UTF-8, mapped as the screen shows them, except
// that bytes below 0x20 and 0x7F show as their control pictures. A lead byte
// pairs with whichever byte follows it; a lead byte that ends the line is U+FFFD.
std::string reportLineText(std::string_view bytes);

struct ReportCapture {
    std::vector<std::string> lines;  // code-page bytes, one entry per line end
    std::string unfinished;          // written after the last line end
    std::optional<Failure> failure;  // the report stopped here
};

// The parameter report of `header` as lines of code-page bytes.
ReportCapture captureParameterReport(const MeasurementHeader& header);

// The captured lines as UTF-8 text, each ending in "\n"; an unfinished line
// is written as it stands, with a "\n".
std::string reportText(const ReportCapture& capture);

}  // namespace keldran
