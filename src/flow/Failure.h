// Failures travel up to the run flow, which ends the run: through the
// not-found ending when the failure trap is armed, else the failure report.
#pragma once

#include <cstdint>
#include <string>

namespace keldran {

struct Failure {
    int number;          // 1..255, the failure number of the message table
    uint32_t location;   // identifies the failing step: shown as XXXX:XXXX
    std::string detail;  // for us and for the batch mode; never on the dialogue screen
};

// The interrupt key (or the end of piped input) was acted on at a check point.
struct Interrupted {};

// SIGTERM or SIGHUP arrived: end at once, files closed, terminal put back.
struct Terminated {
    int signalNumber;
};

// Where a failure was raised in our source (the builtins work on both compilers
// we build with, which std::source_location does not).
struct CodeSite {
    const char* file = __builtin_FILE();
    int line = __builtin_LINE();
};

// The site folded into the eight hexadecimal digits of the report.
uint32_t codeLocation(const CodeSite& where);

[[noreturn]] void raiseFailure(int number, std::string detail = {},
                               CodeSite where = CodeSite{__builtin_FILE(), __builtin_LINE()});

}  // namespace keldran
