#include "export/ShortestText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "dataset/SampleScaling.h"
#include "numtext/DecimalDigits.h"

namespace keldran {

namespace {

// A single's shortest text as digits x 10^exponent.
struct DecimalValue {
    bool negative = false;
    std::uint64_t digits = 0;  // at most nine
    int exponent = 0;
};

DecimalValue decimalOf(float value) {
    char text[kMaxFloatText];
    const char* end = writeShortestExact(text, value);
    DecimalValue d;
    const char* at = text;
    if (at < end && *at == '-') {
        d.negative = true;
        ++at;
    }
    int fractionDigits = 0;
    bool inFraction = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            inFraction = true;
            continue;
        }
        d.digits = d.digits * 10 + static_cast<std::uint64_t>(*at - '0');
        if (inFraction) ++fractionDigits;
    }
    int written = 0;
    if (at < end) {
        const char* sign = at + 1;
        if (*sign == '+') ++sign;
        std::from_chars(sign, end, written);
    }
    d.exponent = written - fractionDigits;
    return d;
}

// Writes magnitude x 10^-scale in fixed notation, trailing zeros dropped.
char* writeScaled(char* out, bool negative, unsigned __int128 magnitude, int scale) {
    while (scale > 0 && magnitude != 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --scale;
    }
    if (magnitude == 0) {
        *out++ = '0';
        return out;
    }
    char digits[48];
    int count = 0;
    for (; magnitude != 0; magnitude /= 10)
        digits[count++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    if (negative) *out++ = '-';
    if (count <= scale) {
        *out++ = '0';
        *out++ = '.';
        for (int z = count; z < scale; ++z) *out++ = '0';
    }
    for (int i = count - 1; i >= 0; --i) {
        *out++ = digits[i];
        if (i == scale && i != 0) *out++ = '.';
    }
    return out;
}

unsigned __int128 timesPowerOfTen(std::uint64_t value, int power) {
    unsigned __int128 result = value;
    for (int i = 0; i < power; ++i) result *= 10;
    return result;
}

// The shortest text of a single holds the fewest decimals of any number that
// rounds to it, and of those the nearest. Below 2^24 with at most 8 decimals
// that is round(value x 10^k) / 10^k at the least k for which it lies in the
// single's rounding interval; every product of the test is exact (a midpoint
// has 25 bits, 5^8 19), so only the one division rounds, to the double
// nearest to the decimal, as a reader of the text makes it. A value half-way
// between two candidates takes the text's path, and so does a power of two:
// its interval is narrower below than above, so the nearest candidate may
// lie outside while a farther one lies inside.
constexpr double kDecimalScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

float singleOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The shortest text as a whole number of 10^-decimals, its sign apart.
struct Decimals {
    double units = 0;
    int decimals = 0;
};

// Where the candidates of some decimals lie farther apart than a unit in
// the single's last place, its rounding interval (no wider, the single half
// a unit from either end at most) holds one of them at most, the one
// nearest to the single; any candidate of fewer decimals in it is that one
// too: the same number, so the same quotient. The test begins at the most
// decimals so spaced, found by the single's exponent (the products are
// exact: a few bits each).
constexpr std::array<int, 256> kFirstDecimals = [] {
    std::array<int, 256> first{};
    for (int exponent = 0; exponent < 256; ++exponent) {
        double unit = 1;  // of the last place: 2^(exponent - 150), subnormals as 1
        for (int e = std::max(exponent, 1); e < 150; ++e) unit /= 2;
        for (int e = 150; e < exponent; ++e) unit *= 2;
        while (first[exponent] < 8 && kDecimalScales[first[exponent] + 1] * unit < 1)
            ++first[exponent];
    }
    return first;
}();

std::optional<Decimals> shortestDecimals(float value) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < 16777216.0f)) return std::nullopt;
    if (magnitude == 0) return Decimals{};
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    if ((bits & 0x7fffffu) == 0) return std::nullopt;
    const double exact = magnitude;
    const double below = (exact + singleOfBits(bits - 1)) / 2;
    const double above = (exact + singleOfBits(bits + 1)) / 2;
    // A number on the interval's edge rounds to the single of even bits.
    const bool edgesIn = (bits & 1) == 0;
    for (int decimals = kFirstDecimals[bits >> 23]; decimals < 9; ++decimals) {
        const double power = kDecimalScales[decimals];
        const double scaled = exact * power;
        const auto whole = static_cast<int64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        if (fraction == 0.5) return std::nullopt;
        const double units = static_cast<double>(whole + (fraction > 0.5));
        const double low = below * power;
        const double high = above * power;
        if (edgesIn ? (low <= units && units <= high) : (low < units && units < high))
            return Decimals{units, decimals};
    }
    return std::nullopt;
}

double valueOfDecimals(const Decimals& d, float value) {
    return std::copysign(d.units / kDecimalScales[d.decimals], static_cast<double>(value));
}

// The Celsius text's value: kelvin and 273.15 at the finer scale are whole
// numbers below 2^53, their difference exact, its quotient rounded once.
double celsiusOfDecimals(const Decimals& k, float kelvin) {
    const int scale = std::max(k.decimals, 2);
    const double kelvinUnits =
        std::copysign(k.units * kDecimalScales[scale - k.decimals], static_cast<double>(kelvin));
    const double difference =
        kelvinUnits - static_cast<double>(kZeroCelsiusHundredthsK) * kDecimalScales[scale - 2];
    return difference / kDecimalScales[scale];
}

// The decimals of the shortest text: those the test began at may end in
// zeros, which fewer decimals drop (the same number, so in the interval).
Decimals leastDecimals(Decimals d) {
    auto units = static_cast<std::uint64_t>(d.units);
    if (units == 0) return Decimals{};
    while (d.decimals > 0 && units % 10 == 0) {
        units /= 10;
        --d.decimals;
    }
    d.units = static_cast<double>(units);
    return d;
}

// units / 10^decimals: the divisors are constants, which cost a multiply.
std::uint64_t wholeOf(std::uint64_t units, int decimals) {
    switch (decimals) {
        case 0:
            return units;
        case 1:
            return units / 10;
        case 2:
            return units / 100;
        case 3:
            return units / 1000;
        case 4:
            return units / 10000;
        case 5:
            return units / 100000;
        case 6:
            return units / 1000000;
        case 7:
            return units / 10000000;
        default:
            return units / kPowersOfTen[decimals];
    }
}

// units / 10^decimals in fixed notation; units below 2^53, no trailing zero
// in the decimals.
char* writeFixedDecimals(char* out, bool negative, std::uint64_t units, int decimals) {
    if (negative) *out++ = '-';
    const std::uint64_t whole = wholeOf(units, decimals);
    const int wholeDigits = whole == 0 ? 1 : countDigits(whole);
    writeDigits(out, whole, wholeDigits);
    out += wholeDigits;
    if (decimals == 0) return out;
    *out++ = '.';
    writeDigits(out, units - whole * kPowersOfTen[decimals], decimals);
    return out + decimals;
}

char* writeFixedDecimals(char* out, bool negative, Decimals d) {
    return writeFixedDecimals(out, negative, static_cast<std::uint64_t>(d.units), d.decimals);
}

// Whether to_chars writes the least decimals in fixed notation: when that is
// no longer than the exponent form, "d.ddde-XX" (a single's exponent has two digits).
bool fixedIsShortest(Decimals d) {
    const auto units = static_cast<std::uint64_t>(d.units);
    if (units == 0) return true;
    const int digits = countDigits(units);
    int significant = digits;
    int fixedLength = digits;
    if (d.decimals == 0) {
        for (std::uint64_t u = units; u % 10 == 0; u /= 10) --significant;
    } else {
        fixedLength = digits > d.decimals ? digits + 1 : d.decimals + 2;
    }
    return fixedLength <= significant + (significant > 1 ? 1 : 0) + 4;
}

// magnitude x 10^-scale in fixed notation, trailing zeros dropped, as
// writeScaled writes it.
char* writeScaledDecimals(char* out, bool negative, std::uint64_t magnitude, int scale) {
    if (magnitude == 0) {
        *out++ = '0';
        return out;
    }
    while (scale > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --scale;
    }
    return writeFixedDecimals(out, negative, magnitude, scale);
}

// writeCelsiusOfKelvin's arithmetic in 64 bits: the units are below 2^51 and
// are scaled by 100 at most.
char* writeCelsiusOfDecimals(char* out, bool negative, Decimals k) {
    const int scale = std::max(k.decimals, 2);
    const std::uint64_t kUnits =
        static_cast<std::uint64_t>(k.units) * kPowersOfTen[scale - k.decimals];
    const std::uint64_t zeroCelsius =
        static_cast<std::uint64_t>(kZeroCelsiusHundredthsK) * kPowersOfTen[scale - 2];
    if (negative) return writeScaledDecimals(out, true, kUnits + zeroCelsius, scale);
    if (kUnits >= zeroCelsius) return writeScaledDecimals(out, false, kUnits - zeroCelsius, scale);
    return writeScaledDecimals(out, true, zeroCelsius - kUnits, scale);
}

}  // namespace

char* writeShortestExact(char* out, float value) {
    if (!std::isfinite(value)) return out;
    return std::to_chars(out, out + kMaxFloatText, value).ptr;
}

char* writeShortest(char* out, float value) {
    if (!std::isfinite(value)) return out;
    if (std::optional<Decimals> d = shortestDecimals(value)) {
        const Decimals least = leastDecimals(*d);
        if (fixedIsShortest(least)) return writeFixedDecimals(out, std::signbit(value), least);
    }
    return writeShortestExact(out, value);
}

char* writeShortestRead(char* out, float value, double& read) {
    if (std::isfinite(value))
        if (const std::optional<Decimals> d = shortestDecimals(value)) {
            read = valueOfDecimals(*d, value);
            const Decimals least = leastDecimals(*d);
            if (fixedIsShortest(least)) return writeFixedDecimals(out, std::signbit(value), least);
            return writeShortestExact(out, value);
        }
    read = doubleOfShortestText(value);
    return writeShortest(out, value);
}

char* writeShortestFixedExact(char* out, float value) {
    if (!std::isfinite(value)) return out;
    char* end = writeShortestExact(out, value);
    if (std::memchr(out, 'e', static_cast<std::size_t>(end - out)) == nullptr) return end;
    const DecimalValue d = decimalOf(value);
    if (d.exponent >= 0) {
        end = out;
        if (d.negative) *end++ = '-';
        end = std::to_chars(end, out + kMaxFixedFloatText, d.digits).ptr;
        std::memset(end, '0', static_cast<std::size_t>(d.exponent));
        return end + d.exponent;
    }
    return writeScaled(out, d.negative, d.digits, -d.exponent);
}

char* writeShortestFixed(char* out, float value) {
    if (!std::isfinite(value)) return out;
    if (const std::optional<Decimals> d = shortestDecimals(value))
        return writeFixedDecimals(out, std::signbit(value), leastDecimals(*d));
    return writeShortestFixedExact(out, value);
}

char* writeCelsiusOfKelvin(char* out, float kelvin) {
    if (!std::isfinite(kelvin)) return out;
    if (const std::optional<Decimals> k = shortestDecimals(kelvin))
        return writeCelsiusOfDecimals(out, std::signbit(kelvin), *k);
    return writeCelsiusOfKelvinExact(out, kelvin);
}

char* writeCelsiusOfKelvinExact(char* out, float kelvin) {
    if (!std::isfinite(kelvin)) return out;
    const DecimalValue k = decimalOf(kelvin);
    if (k.digits != 0 && (k.exponent < -25 || k.exponent > 24))
        return writeShortest(out, static_cast<double>(kelvin) - kZeroCelsiusK);
    // Both at the scale of the finer one: 10^-scale.
    const int scale = k.exponent < -2 ? -k.exponent : 2;
    const unsigned __int128 kUnits = timesPowerOfTen(k.digits, k.exponent + scale);
    const unsigned __int128 zeroCelsius =
        timesPowerOfTen(static_cast<std::uint64_t>(kZeroCelsiusHundredthsK), scale - 2);
    if (k.negative) return writeScaled(out, true, kUnits + zeroCelsius, scale);
    if (kUnits >= zeroCelsius) return writeScaled(out, false, kUnits - zeroCelsius, scale);
    return writeScaled(out, true, zeroCelsius - kUnits, scale);
}

double doubleOfShortestText(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    if (const std::optional<Decimals> d = shortestDecimals(value))
        return valueOfDecimals(*d, value);
    char text[kMaxFloatText];
    char* end = writeShortest(text, value);
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

double celsiusOfKelvin(float kelvin) {
    if (!std::isfinite(kelvin)) return static_cast<double>(kelvin) - kZeroCelsiusK;
    if (const std::optional<Decimals> k = shortestDecimals(kelvin))
        return celsiusOfDecimals(*k, kelvin);
    char text[kMaxCelsiusText];
    char* end = writeCelsiusOfKelvin(text, kelvin);
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

KelvinAndCelsius kelvinAndCelsius(float kelvin) {
    if (std::isfinite(kelvin))
        if (const std::optional<Decimals> k = shortestDecimals(kelvin))
            return {valueOfDecimals(*k, kelvin), celsiusOfDecimals(*k, kelvin)};
    return {doubleOfShortestText(kelvin), celsiusOfKelvin(kelvin)};
}

}  // namespace keldran
