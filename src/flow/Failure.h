// Failures travel up to the run flow, which ends the run: through the
// not-found ending when the failure trap is armed, else the failure report.
#pragma once

#include <cstdint>
#include <source_location>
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

// The step's source position, folded into the eight hexadecimal digits of the report.
uint32_t codeLocation(const std::source_location& where);

[[noreturn]] void raiseFailure(int number, std::string detail = {},
                               std::source_location where = std::source_location::current());

}  // namespace keldran
