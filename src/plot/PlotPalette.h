// The series colours: the Okabe-Ito palette, which readers with any common
// colour-vision deficiency tell apart. Its black is kept for the frame and
// the analysis marks; yellow comes last, as it is faint on white.
#pragma once

#include <string_view>

namespace keldran::plot {

struct Rgb {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

inline constexpr int kPaletteSize = 7;

// The colour of a palette index (taken modulo kPaletteSize; negative counts too).
Rgb seriesColour(int colourIndex);

// The same colour as the parameters of an ANSI SGR sequence for a
// 256-colour terminal ("38;5;25"), nearest in that palette.
std::string_view seriesAnsiColour(int colourIndex);

}  // namespace keldran::plot
