// The parts of HostPaths.h that are the same on every host.
#include "codepage/Cp932.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

bool isSeparator(char ch) {
    return ch == '\\' || ch == '/';
}

// Width of the code-page character at i: 2 for a lead byte with its trail.
size_t charWidth(std::string_view s, size_t i) {
    auto b = static_cast<uint8_t>(s[i]);
    // The second byte of a pair can have the value of a backslash: 0x83 0x5C is one character, so
    // the scans here step over both bytes. A lead byte at the end, or before a byte that cannot
    // follow it, counts as one, which keeps the index within the text.
    if (isLeadByte(b) && i + 1 < s.size() && isTrailByte(static_cast<uint8_t>(s[i + 1]))) return 2;
    return 1;
}

}  // namespace

std::string printableName(std::string_view name) {
    return printableName(name, backslashSeparates() ? Backslash::separator : Backslash::escaped);
}

// A colon counts only ahead of the first separator: "A:X" names a drive, "X/A:" does not.
bool namesDrive(std::string_view programName) {
    for (size_t i = 0; i < programName.size(); i += charWidth(programName, i)) {
        if (isSeparator(programName[i])) return false;
        if (programName[i] == ':') return true;
    }
    return false;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
    return true;
}

// Spells the path as the disk does, looking up each component in the part already resolved;
// components that isFixed accepts are copied without a lookup. After the first name not found, the
// rest is kept as given. "/DOCS/a" splits into "", "DOCS" and "a", and the empty first component
// brings back the leading slash.
std::string resolveComponents(const std::string& path,
                              bool (*isFixed)(const std::string& component, bool first)) {
    std::string resolved;
    bool resolving = true;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const bool last = slash == std::string::npos;
        std::string component = path.substr(start, last ? std::string::npos : slash - start);
        if (resolving && !isFixed(component, start == 0)) {
            if (std::optional<std::string> found = entryIgnoringCase(resolved, component))
                component = *found;
            else
                resolving = false;
        }
        resolved += component;
        if (last) return resolved;
        resolved += '/';
        start = slash + 1;
    }
}

size_t lastSeparator(std::string_view programName) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < programName.size(); i += charWidth(programName, i))
        if (isSeparator(programName[i])) last = i;
    return last;
}

std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& ch : folded) ch = foldAsciiCase(ch);
    return folded;
}

void DirectoryEntries::Listing::add(std::string_view name) {
    names.emplace(name);
    auto [at, added] = byFoldedName.try_emplace(foldedName(name), name);
    // Of spellings that fold alike, the smallest in byte order stays, whatever order they are
    // added in: "README" wins over "Readme".
    if (!added && name < at->second) at->second = std::string(name);
}

std::optional<std::string> DirectoryEntries::entryIgnoringCase(const std::string& directory,
                                                               const std::string& name) {
    auto at = listings_.find(directory);
    if (at == listings_.end()) {
        int& asked = namesAsked_[directory];
        // The first kNamesBeforeListing names asked of a directory are probed singly; a probe that
        // fails, or one name more, reads the whole directory, and later lookups use that listing.
        if (asked < kNamesBeforeListing) {
            ++asked;
            if (entryAsSpelt(directory, name)) return name;
        }
        at = listings_.emplace(directory, read(directory)).first;
    }
    const Listing& listing = at->second;
    // An incomplete listing cannot prove a name absent, so the directory itself is asked.
    if (!listing.listed) return keldran::entryIgnoringCase(directory, name);
    if (listing.names.count(name) != 0) return name;
    const auto folded = listing.byFoldedName.find(foldedName(name));
    if (folded == listing.byFoldedName.end()) return std::nullopt;
    return folded->second;
}

}  // namespace keldran
