// Any bytes written at any cursor state: the cursor never leaves the grid,
// row 25 never changes, double-byte halves always pair up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/ScreenModel.h"

using namespace keldran;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void checkInvariants(const ScreenModel& s) {
    check(s.row() >= 1 && s.row() <= kTextRows);
    check(s.column() >= 1 && s.column() <= kScreenColumns);
    check(s.nextRow() >= 1 && s.nextRow() <= kTextRows);
    for (int c = 1; c <= kScreenColumns; ++c) check(s.cell(kScreenRows, c) == Cell{});
    for (int r = 1; r <= kTextRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            CellPart p = s.cell(r, c).part;
            if (p == CellPart::lead) check(c < kScreenColumns && s.cell(r, c + 1).part == CellPart::trail);
            if (p == CellPart::trail) check(c > 1 && s.cell(r, c - 1).part == CellPart::lead);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScreenModel s;
    // The first bytes choose a start position and colour, the rest is the text,
    // cut into pieces at 0xFF bytes that move the cursor again.
    size_t i = 0;
    while (i < size) {
        if (i + 3 <= size) {
            s.moveTo(1 + data[i] % kTextRows, 1 + data[i + 1] % kScreenColumns);
            s.setColour(data[i + 2] % 32);
            i += 3;
        }
        size_t end = i;
        while (end < size && data[end] != 0xFF) ++end;
        s.writeText(std::string_view(reinterpret_cast<const char*>(data + i), end - i));
        checkInvariants(s);
        i = end + 1;
    }
    return 0;
}
