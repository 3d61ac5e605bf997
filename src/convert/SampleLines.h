// The bytes of the output file and of the screen echo for one sample. The
// interactive writers and the conversion without echo share these, so both
// produce the same file byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/SampleScaling.h"
#include "numtext/NumberText.h"

namespace keldran {

inline constexpr int16_t kCommaLayout = 1;
inline constexpr int16_t kTabLayout = 2;

inline constexpr std::string_view kCommaHeaderLine = "    sec,       K,    miro m\r\n";

// The most one file line or one echo text can take.
inline constexpr std::size_t kMaxSampleLineBytes = 4 * kMaxNumberText + 16;

// Layout 1: time, temperature and length change through their templates, CR LF.
char* writeCommaLine(char* out, const SamplePoint& p);
// Layout 2: rounded temperature, TAB, rounded length change, CR LF.
char* writeTabLine(char* out, const SamplePoint& p);
char* writeSampleLine(char* out, const SamplePoint& p, int16_t layout);

// The echo of one sample without its line end; layout 1 starts with "Nr.=".
char* writeEchoText(char* out, const SamplePoint& p, int16_t layout);

}  // namespace keldran
