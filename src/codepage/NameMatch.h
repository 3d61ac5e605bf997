// Matching host names against the listing's wildcards; the same on every
// host. Both sides are host (UTF-8) texts.
#pragma once

#include <string_view>
#include <utility>

namespace keldran {

// ASCII letters to upper case; every other byte as it is.
inline char foldAsciiCase(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Splits at the last "."; no "." means no extension.
std::pair<std::string_view, std::string_view> nameAndExtension(std::string_view name);

// Name and extension each match their half of the mask.
bool matchesMask(std::string_view mask, std::string_view name);

}  // namespace keldran
