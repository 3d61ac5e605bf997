// What a character of the code page looks like on a UTF-8 host: the one mapping from the
// code page's bytes to visible text that the terminal renderer, the plain
// stream and the commands share. No byte of a cell ever reaches the host
// as a control: every control byte has a visible picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldran {

// The UTF-8 text of a single-byte cell.
std::string_view byteGlyph(uint8_t byte);

// The UTF-8 text of a double-byte character; U+3013 GETA MARK when the pair
// has no character.
std::string pairGlyph(uint8_t lead, uint8_t trail);

// True when every terminal shows the glyph two columns wide (East Asian Wide
// or Fullwidth). Glyphs of ambiguous width are not.
bool isSurelyWide(std::string_view utf8);

// True when every terminal shows the byte's glyph one column wide.
bool isSurelyNarrow(uint8_t byte);

}  // namespace keldran
