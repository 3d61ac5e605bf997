#include "ground/Failure.h"

#include <string_view>

namespace keldran {

uint32_t codeLocation(const CodeSite& where) {
    // High half: a hash of the function's name; low half: the line.
    uint32_t hash = 2166136261u;
    for (char c : std::string_view(where.function))
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    uint32_t high = (hash ^ (hash >> 16)) & 0xFFFF;
    return (high << 16) | (static_cast<uint32_t>(where.line) & 0xFFFF);
}

void raiseFailure(FailureNumber number, std::string detail, LineLabel label, CodeSite where) {
    throw Failure{number, codeLocation(where), std::move(detail), label};
}

}  // namespace keldran
