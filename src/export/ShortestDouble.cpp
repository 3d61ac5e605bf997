// The shortest text of a double. A double of the CSV's magnitudes is written
// from the digits found in exact 128-bit integers; the others, and the few
// whose digits a tie decides, through to_chars.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "export/ShortestText.h"
#include "numtext/DecimalDigits.h"

namespace keldran {

namespace {

using Wide = unsigned __int128;

constexpr int kMaxScale = 27;  // 5^27 is the last power of five below 2^63

constexpr auto kPowersOfFive = [] {
    std::array<std::uint64_t, kMaxScale + 1> powers{};
    powers[0] = 1;
    for (int k = 1; k <= kMaxScale; ++k) powers[k] = powers[k - 1] * 5;
    return powers;
}();

// The shortest decimal of a double: digits x 10^exponent, digits without
// trailing zeros.
struct ShortDecimal {
    std::uint64_t digits;
    int exponent;
};

// The count of trailing decimal zeros of a value above 0, and the value
// without them: a halving search, as a value has up to 19 digits.
int dropDecimalZeros(std::uint64_t& value) {
    int zeros = 0;
    for (const int step : {16, 8, 4, 2, 1})
        if (value % kPowersOfTen[step] == 0) {
            value /= kPowersOfTen[step];
            zeros += step;
        }
    return zeros;
}

// A double reads back from any decimal in its rounding interval, a unit in
// its last place wide. At the scale 10^scale at which that is 1 to 10
// units, the interval holds one whole number or more, and at most one
// multiple of ten. Scaled by 10^scale = 5^scale x 2^scale, the interval's
// ends and the value are integers over a power of two, so shifts find them
// exactly; the ends are odd over it, never whole, so whether a decimal on
// an end reads back never arises. Where the interval holds a multiple of
// ten, it alone has the fewest digits; else the shortest are its whole
// numbers, and the nearest to the value is taken. Returns false for a power
// of two (its interval is narrower below), for magnitudes out of the
// products' reach (below about 6e-11 or from 2^52) and where two whole
// numbers are equally near.
bool shortestDecimal(std::uint64_t bits, ShortDecimal& result) {
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((1ull << 52) - 1);
    const int exponent = biased - 1075;  // value = significand x 2^exponent
    if (fraction == 0 || exponent < -86 || exponent > -1) return false;
    const std::uint64_t significand = fraction | (1ull << 52);
    // floor(-exponent x log10 2) + 1, exact in this range.
    const int scale = ((-exponent * 78913) >> 18) + 1;
    const int shift = 1 - exponent - scale;  // the half-units' divisor: 2^shift, 1 to 60
    const Wide five = kPowersOfFive[static_cast<std::size_t>(scale)];
    const Wide centre = Wide{2 * significand} * five;
    const auto lowest = static_cast<std::uint64_t>((centre - five) >> shift) + 1;
    const auto highest = static_cast<std::uint64_t>((centre + five) >> shift);
    if (std::uint64_t tens = highest - highest % 10; tens >= lowest) {
        const int zeros = dropDecimalZeros(tens);
        result = {tens, zeros - scale};
        return true;
    }
    const Wide rest = centre & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest == half) return false;
    const auto digits = static_cast<std::uint64_t>(centre >> shift);
    // The interval is as wide on either side of the value, so the nearest
    // whole number is in it.
    result = {digits + (rest > half ? 1 : 0), -scale};
    return true;
}

// writeDigits for up to 19 digits: eight at a time from the right, each
// eight in one register.
[[gnu::always_inline]] inline void writeManyDigits(char* out, std::uint64_t value, int count) {
    while (count > 8) {
        count -= 8;
        std::uint64_t eight = eightDigitBytes(value % 100000000) | 0x3030303030303030ull;
        value /= 100000000;
        std::memcpy(out + count, &eight, sizeof eight);
    }
    writeDigits(out, value, count);
}

// to_chars' plain form: fixed where it is no longer than the exponent form.
char* writeDecimal(char* out, bool negative, ShortDecimal d) {
    const int count = countDigits(d.digits);
    const int pointAt = count + d.exponent;  // digits before the point
    const int power = pointAt - 1;
    const int powerDigits = power >= 100 || power <= -100 ? 3 : 2;
    const int exponentLength = count + (count > 1 ? 1 : 0) + 2 + powerDigits;
    const int fixedLength = d.exponent >= 0 ? count + d.exponent
                            : pointAt > 0   ? count + 1
                                            : 2 - d.exponent;
    if (negative) *out++ = '-';
    if (fixedLength <= exponentLength) {
        if (d.exponent >= 0) {
            writeManyDigits(out, d.digits, count);
            for (int z = 0; z < d.exponent; ++z) out[count + z] = '0';
            return out + count + d.exponent;
        }
        if (pointAt > 0) {
            const std::uint64_t unit = kPowersOfTen[-d.exponent];
            writeManyDigits(out, d.digits / unit, pointAt);
            out[pointAt] = '.';
            writeManyDigits(out + pointAt + 1, d.digits % unit, -d.exponent);
            return out + count + 1;
        }
        *out++ = '0';
        *out++ = '.';
        for (int z = 0; z < -pointAt; ++z) *out++ = '0';
        writeManyDigits(out, d.digits, count);
        return out + count;
    }
    // The digits one place on, the first then moved before the point.
    writeManyDigits(out + 1, d.digits, count);
    out[0] = out[1];
    if (count > 1) {
        out[1] = '.';
        out += count + 1;
    } else {
        out += 1;
    }
    *out++ = 'e';
    *out++ = power < 0 ? '-' : '+';
    writeDigits(out, static_cast<std::uint64_t>(power < 0 ? -power : power), powerDigits);
    return out + powerDigits;
}

}  // namespace

char* writeShortestExact(char* out, double value) {
    if (!std::isfinite(value)) return out;
    return std::to_chars(out, out + kMaxDoubleText, value).ptr;
}

char* writeShortest(char* out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    ShortDecimal d;
    if (std::isfinite(value) && shortestDecimal(bits, d)) return writeDecimal(out, bits >> 63, d);
    return writeShortestExact(out, value);
}

}  // namespace keldran
