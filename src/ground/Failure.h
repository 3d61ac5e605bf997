// Failures travel up to whoever ends the run: the dialogue's run flow (the
// not-found ending or the failure report) or a command (one message line).
#pragma once

#include <cstdint>
#include <string>

#include "ground/FailureNumber.h"

namespace keldran {

// The failure report shows the label of the labelled step a failure comes
// after; the raising step says which applies.
enum class LineLabel : uint8_t { none, afterDefaultDirectory };

struct Failure {
    FailureNumber number;
    uint32_t location;   // identifies the failing step: shown as XXXX:XXXX
    std::string detail;  // English, naming the file; never on the dialogue screen
    LineLabel label = LineLabel::none;
};

// The interrupt key (or the end of piped input) was acted on at a check point.
struct Interrupted {};

// A terminating signal arrived: end at once, files closed, terminal put back.
struct Terminated {
    int signalNumber;
};

// The step that raised a failure: its function and line (the builtins work
// on both compilers we build with, which std::source_location does not).
struct CodeSite {
    const char* function = __builtin_FUNCTION();
    int line = __builtin_LINE();
};

// The site folded into the eight hexadecimal digits of the report.
uint32_t codeLocation(const CodeSite& where);

[[noreturn]] void raiseFailure(FailureNumber number, std::string detail = {},
                               LineLabel label = LineLabel::none,
                               CodeSite where = CodeSite{__builtin_FUNCTION(), __builtin_LINE()});

}  // namespace keldran
