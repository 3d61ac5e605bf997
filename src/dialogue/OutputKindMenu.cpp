/*
 * Shows the two output layouts as a coloured menu and turns the typed number into a Layout. The
 * rows come from a constant table, and the number comes from readIntegerEntry, which repeats its
 * own prompt for input that is no integer. An integer that names no layout starts the outer loop
 * again, which clears the screen and redraws the whole menu.
 */
#include "dialogue/OutputKindMenu.h"

#include "dataset/SampleLines.h"
#include "dialogue/LineEntry.h"

namespace keldran {

namespace {

struct MenuLine {
    int colour;  // set before the line; 0 keeps the colour in effect
    const char* text;
};

constexpr MenuLine kMenu[] = {
    {0, "Which file(s) do you want to write?"},
    {0, ""},
    {2, "    1)  Formated Data file with comma (compact type)"},
    {7, ""},
    {0, "           1st line:   sec,     K,   micro m"},
    {0, "           2nd line: ###.#,#####.##,#####.###"},
    {0, "           3rd line: ###.#,#####.##,#####.###"},
    {0, "               ........................"},
    {0, ""},
    {2, "    2)  GRAVO ASCII (CSV format) file with tab"},
    {7, ""},
    {0, "                     (Temp.K) tab (micro m)"},
    {0, "           1st line: #####.## =>#####.###"},
    {0, "           2nd line: #####.## =>#####.###"},
    {0, "               ........................"},
    {0, ""},
    {0, ""},
    {2, "Note; File size of 2 is smaller than that of 1."},
    {0, ""},
};

void showMenu(Console& console) {
    clearScreen(console);
    for (const MenuLine& line : kMenu) {
        if (line.colour != 0) setColor(console, line.colour);
        writeLine(console, line.text);
    }
}

}  // namespace

Layout chooseOutputKind(Console& console) {
    for (;;) {
        showMenu(console);
        // The last coloured row leaves colour 2 in effect, so the prompt needs its own colour.
        setColor(console, 7);
        const int16_t kind = readIntegerEntry(console, "    Which type ");
        if (const std::optional<Layout> layout = layoutOfNumber(kind)) return *layout;
    }
}

}  // namespace keldran
