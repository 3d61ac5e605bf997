#include "flow/Failure.h"

#include <string_view>

namespace keldran {

uint32_t codeLocation(const CodeSite& where) {
    // High half: a hash of the file's base name; low half: the line.
    std::string_view file = where.file;
    auto slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    uint32_t hash = 2166136261u;
    for (char c : file) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    uint32_t high = (hash ^ (hash >> 16)) & 0xFFFF;
    return (high << 16) | (static_cast<uint32_t>(where.line) & 0xFFFF);
}

void raiseFailure(int number, std::string detail, CodeSite where) {
    throw Failure{number, codeLocation(where), std::move(detail)};
}

}  // namespace keldran
