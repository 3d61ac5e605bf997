// The screen-row helpers of TestSupport.h, apart from the rest so that the
// tests of the host-free folders can link them on any host.
#include "support/TestSupport.h"

namespace keldran::test {

std::string rowText(const ScreenModel& screen, int row) {
    std::string s;
    for (int c = 1; c <= kScreenColumns; ++c) s += static_cast<char>(screen.cell(row, c).byte);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string rowColours(const ScreenModel& screen, int row) {
    std::string s;
    for (int c = 1; c <= kScreenColumns; ++c) {
        int colour = screen.cell(row, c).colour;
        s += colour < 10 ? static_cast<char>('0' + colour) : static_cast<char>('a' + colour - 10);
    }
    return s;
}

std::string screenText(const ScreenModel& screen) {
    std::string s;
    for (int r = 1; r <= kScreenRows; ++r) {
        if (r > 1) s += '\n';
        s += rowText(screen, r);
    }
    return s;
}

}  // namespace keldran::test
