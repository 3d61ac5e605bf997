// The one UTF-8 encoder of the program.
#pragma once

#include <string>

namespace keldran {

// Appends `scalar` as UTF-8. A value UTF-8 has no form for (a surrogate, or
// above U+10FFFF) is written as U+FFFD.
void appendUtf8(std::string& out, char32_t scalar);

}  // namespace keldran
