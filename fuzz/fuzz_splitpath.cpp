// splitPath of any bytes: the four parts keep their shapes, and the path can
// be put back together from them by the cuts that made them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/PathParts.h"

using namespace keldran;

namespace {

// Abort is what the fuzzer records as a crash, so the message goes to stderr before it.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "splitPath: %s\n", what);
        std::abort();
    }
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool hasSeparator(std::string_view s) {
    return s.find_first_of("\\/") != std::string_view::npos;
}

}  // namespace

// Peels the path from the front in the order drive, directory, tail, and compares each piece with
// what splitPath returned. Each later cut relies on the checks before it having passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const PathParts parts = splitPath(path);

    check(parts.name.size() <= 8, "name longer than 8 bytes");
    check(parts.drive.empty() || parts.drive.back() == ':', "drive without ':'");
    check(parts.directory.empty() || isSeparator(parts.directory.back()),
          "directory without a final separator");
    check(parts.extension.find('.') == std::string::npos, "'.' in the extension");

    // "a/b:" must come back whole as the drive. Returning here matters, because the rules below
    // expect a drive of exactly two bytes.
    if (!path.empty() && path.back() == ':') {
        check(parts.drive == path && parts.directory.empty() && parts.name.empty() &&
                  parts.extension.empty(),
              "a path ending in ':' is a drive alone");
        return 0;
    }
    if (!parts.drive.empty()) {
        check(parts.drive.size() == 2 && path.size() >= 3 && path.substr(0, 2) == parts.drive,
              "a drive is the first two bytes of a longer path");
    } else {
        // The size test comes first so that path[1] is read only when it exists.
        check(path.size() < 3 || path[1] != ':', "a second-byte ':' makes a drive");
    }

    // drive + directory + tail is the path; the tail holds no separator.
    std::string_view rest = path.substr(parts.drive.size());
    // substr clamps its length, so a directory longer than the rest compares unequal and aborts
    // here, before the next line would use its size as an offset.
    check(rest.substr(0, parts.directory.size()) == parts.directory, "directory not a prefix");
    const std::string_view tail = rest.substr(parts.directory.size());
    if (!parts.directory.empty() && tail.empty()) {
        check(parts.name.empty() && parts.extension.empty(), "a directory path has a name");
        return 0;
    }
    check(!hasSeparator(tail), "separator left after the directory");
    check(!parts.directory.empty() || rest.size() < 2 || !hasSeparator(rest),
          "a separator without a directory");

    // The tail is the name (cut to 8) or stem "." extension with the last ".".
    const std::size_t dot = tail.size() >= 2 ? tail.rfind('.') : std::string_view::npos;
    // A tail of "." alone counts as having no dot, so it must be the name.
    if (dot == std::string_view::npos) {
        check(parts.extension.empty(), "an extension without a '.'");
        check(parts.name == tail.substr(0, 8), "name is not the tail's first 8 bytes");
    } else {
        // For "archive.tar.gz" the last dot is at 11, giving extension "gz" and name "archive.". A
        // final dot gives an empty extension.
        check(parts.extension == tail.substr(dot + 1), "extension is not after the last '.'");
        check(parts.name == tail.substr(0, dot).substr(0, 8),
              "name is not the first 8 bytes before the last '.'");
    }
    return 0;
}
