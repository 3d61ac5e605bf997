// Shows the screen model on an ANSI/VT terminal. Keeps a shadow of what the
// terminal shows, so that each render sends only the model's scrolls (as
// scrolls of rows 1 to 24) and the changed spans of changed rows. Pure: it
// only appends bytes to a buffer that the caller writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/ScreenModel.h"

namespace keldran {

struct RenderOptions {
    bool colour = true;  // false with NO_COLOR: reverse video and blinking stay
    // The line shown in place of the screen while the window is too small;
    // the program names itself in it.
    std::string (*tooSmallText)(int columns, int rows) = nullptr;
};

// A run of cells [begin, end) of one row, counted from 0.
struct CellSpan {
    int begin;
    int end;
    bool operator==(const CellSpan&) const = default;
};

// The spans of `wanted` that differ from `shown`, widened so that no span
// splits a double-byte character of either, and merged across short gaps.
std::vector<CellSpan> changedSpans(const Cell* shown, const Cell* wanted, int count);

// The SGR sequence for a colour number.
std::string colourSequence(int colour, const RenderOptions& options);

class AnsiRenderer {
  public:
    explicit AnsiRenderer(RenderOptions options = {}) : options_(options) {}

    // The next render clears the window and draws everything: at the start
    // and after the window was resized or the program was continued.
    void invalidate() { started_ = false; }
    // Brings the terminal from what it shows to the model.
    void render(const ScreenModel& screen, std::string& out);
    // Puts back the terminal's modes and leaves the cursor below the text.
    void finish(std::string& out) const;
    // In place of the screen while the window is too small.
    void tooSmall(int columns, int rows, std::string& out);

    // The bytes that put a terminal's modes back, for the emergency restore.
    static std::string_view resetBytes();

  private:
    void start(const ScreenModel& screen, std::string& out);
    void scroll(uint64_t lines, std::string& out);
    void paintSpan(const ScreenModel& screen, int row, CellSpan span, std::string& out);
    void paintRow(const ScreenModel& screen, int row, std::string& out);
    void moveTo(int row, int column, std::string& out);
    void useColour(int colour, std::string& out);

    using Row = std::array<Cell, kScreenColumns>;
    RenderOptions options_;
    std::array<Row, kScreenRows> shown_{};
    bool started_ = false;
    uint64_t scrolls_ = 0;
    uint64_t bells_ = 0;
    int colour_ = -1;    // the colour whose attributes the terminal has, -1 unknown
    int cursorRow_ = 0;  // where the terminal's cursor stands, 0 unknown
    int cursorColumn_ = 0;
    int finalRow_ = 1;  // where the shell goes on after the exit
};

}  // namespace keldran
