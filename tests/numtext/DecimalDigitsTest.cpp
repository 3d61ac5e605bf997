#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numtext/DecimalDigits.h"

namespace keldran {
namespace {

std::string bytesAsText(std::uint64_t bytes) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += static_cast<char>('0' + ((bytes >> (8 * i)) & 0xFF));
    return text;
}

// The digits all made at once against the digits made two by two: every
// value below 10^5, every 7th below 10^8, and the last ones before 10^8.
TEST(DecimalDigits, EightDigitBytesAreTheDigitsInTextOrder) {
    const auto check = [](std::uint64_t value) {
        char digits[8];
        writeDigits(digits, value, 8);
        ASSERT_EQ(bytesAsText(eightDigitBytes(value)), std::string(digits, 8)) << value;
    };
    for (std::uint64_t value = 0; value < 100000; ++value) check(value);
    for (std::uint64_t value = 100000; value < 100000000; value += 7) check(value);
    for (std::uint64_t value = 99999000; value < 100000000; ++value) check(value);
}

}  // namespace
}  // namespace keldran
