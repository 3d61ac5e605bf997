// A text field of a header record as UTF-8, for readers outside the dialogue.
#pragma once

#include <string>
#include <string_view>

namespace keldran {

// The field's CP932 bytes decoded as iconv "CP932" does, with the trailing
// blanks and zero bytes taken off first; a byte or pair without a character
// becomes U+FFFD. Control bytes stay as they are (the writer escapes them).
std::string fieldTextToUtf8(std::string_view bytes);

}  // namespace keldran
