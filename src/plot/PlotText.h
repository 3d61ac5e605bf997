// Labels made safe to draw and to print: titles come from data sets, so no
// byte of them may act as a terminal control or break a text renderer.
#pragma once

#include <string>
#include <string_view>

namespace keldran::plot {

// The text with each byte that is not part of valid UTF-8 replaced by U+FFFD,
// tabs and line breaks as spaces, and other controls (C0, DEL, C1) and the
// bidirectional embedding and isolate controls dropped.
std::string cleanText(std::string_view utf8);

// The code point that starts a cleaned text (not empty) and its length in bytes.
char32_t firstCodePoint(std::string_view cleanUtf8, size_t& length);

// Terminal columns of a cleaned text: two for East Asian wide characters, one
// for every other character (never less than a terminal shows).
int displayWidth(std::string_view cleanUtf8);

// The longest start of a cleaned text that takes at most `columns` columns.
std::string fitToWidth(std::string_view cleanUtf8, int columns);

}  // namespace keldran::plot
