/*
 * Splits mask and name at their last dots and compares the halves separately, with a matcher that
 * on a mismatch goes back to the latest star.
 */
#include "codepage/NameMatch.h"

namespace keldran {

namespace {

// "*" any run, "?" any one byte, ASCII letters in any case.
bool matchesWildcard(std::string_view mask, std::string_view name) {
    size_t m = 0, n = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || foldAsciiCase(mask[m]) == foldAsciiCase(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string_view::npos) {
            // The latest star takes one more byte and the rest is tried again: "*ab" on "aab"
            // fails at n = 1, resumes there and matches.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

std::pair<std::string_view, std::string_view> nameAndExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool matchesMask(std::string_view mask, std::string_view name) {
    auto [maskName, maskExtension] = nameAndExtension(mask);
    auto [base, extension] = nameAndExtension(name);
    // The mask "*" has an empty extension half, so it matches "readme" and "readme." but not
    // "readme.txt".
    return matchesWildcard(maskName, base) && matchesWildcard(maskExtension, extension);
}

}  // namespace keldran
