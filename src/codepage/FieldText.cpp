/*
 * Trims a text field's trailing padding, then decodes what is left.
 */
#include "codepage/FieldText.h"

#include "codepage/Cp932.h"

namespace keldran {

std::string fieldTextToUtf8(std::string_view bytes) {
    // Neither padding byte can be a trail byte (0x40 and up), so the cut never splits a pair.
    const size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
    return cp932ToUtf8(bytes.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace keldran
