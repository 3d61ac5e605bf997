/*
 * Turns a series' colour index into a palette entry, which holds the picture colour and its
 * terminal counterpart side by side so that both lookups agree on the index.
 */
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

struct PaletteEntry {
    Rgb colour;
    std::string_view ansi;
};

constexpr PaletteEntry kPalette[kPaletteSize] = {
    {{0x00 / 255.0, 0x72 / 255.0, 0xB2 / 255.0}, "38;5;25"},   // blue
    {{0xD5 / 255.0, 0x5E / 255.0, 0x00 / 255.0}, "38;5;166"},  // vermillion
    {{0x00 / 255.0, 0x9E / 255.0, 0x73 / 255.0}, "38;5;36"},   // bluish green
    {{0xCC / 255.0, 0x79 / 255.0, 0xA7 / 255.0}, "38;5;175"},  // reddish purple
    {{0xE6 / 255.0, 0x9F / 255.0, 0x00 / 255.0}, "38;5;178"},  // orange
    {{0x56 / 255.0, 0xB4 / 255.0, 0xE9 / 255.0}, "38;5;74"},   // sky blue
    {{0xF0 / 255.0, 0xE4 / 255.0, 0x42 / 255.0}, "38;5;227"},  // yellow
};

const PaletteEntry& entry(int colourIndex) {
    // C++ keeps the dividend's sign in a remainder: -1 % 7 is -1, which then becomes 6, while 8
    // gives 1.
    int index = colourIndex % kPaletteSize;
    return kPalette[index < 0 ? index + kPaletteSize : index];
}

}  // namespace

Rgb seriesColour(int colourIndex) {
    return entry(colourIndex).colour;
}

std::string_view seriesAnsiColour(int colourIndex) {
    return entry(colourIndex).ansi;
}

}  // namespace keldran::plot
