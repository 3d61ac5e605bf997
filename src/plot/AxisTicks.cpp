#include "plot/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keldran::plot {
namespace {

// Tolerance in steps, so that a bound that is a multiple up to rounding
// (0.1 + 0.2 against 0.3) still carries its tick.
constexpr double kSlack = 1e-9;

long firstIndex(double low, double step) {
    return static_cast<long>(std::ceil(low / step - kSlack));
}

long lastIndex(double high, double step) {
    return static_cast<long>(std::floor(high / step + kSlack));
}

long tickCount(double low, double high, double step) {
    return lastIndex(high, step) - firstIndex(low, step) + 1;
}

// mantissa x 10^exponent, the nearest double to it on every host: powers of
// ten are exact up to 10^22 and one division rounds once (the C runtime's
// pow of Windows is not exact at negative exponents).
double decimalStep(double mantissa, int exponent) {
    double power = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i) power *= 10.0;
    return exponent >= 0 ? mantissa * power : mantissa / power;
}

double roundStep(double low, double high, int maxCount) {
    int exponent = static_cast<int>(std::floor(std::log10((high - low) / maxCount))) - 1;
    for (;; ++exponent) {
        for (double mantissa : {1.0, 2.0, 5.0}) {
            double step = decimalStep(mantissa, exponent);
            if (tickCount(low, high, step) <= maxCount) return step;
        }
    }
}

}  // namespace

AxisTicks roundTicks(double low, double high, int maxCount) {
    AxisTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return ticks;
    maxCount = std::max(maxCount, 1);
    ticks.step = roundStep(low, high, maxCount);
    // A span too thin for its magnitude has no distinct round ticks.
    if (std::max(std::fabs(low), std::fabs(high)) / ticks.step > 1e12) return AxisTicks{};
    for (long i = firstIndex(low, ticks.step); i <= lastIndex(high, ticks.step); ++i) {
        double value = static_cast<double>(i) * ticks.step;
        ticks.values.push_back(i == 0 ? 0.0 : value);
    }
    return ticks;
}

std::string tickLabel(double value, double step, bool typographicMinus) {
    char text[64];
    double magnitude = std::fabs(value);
    if (step > 0.0 && (step < 1e-6 || magnitude >= 1e9)) {
        int digits = static_cast<int>(std::floor(std::log10(std::max(magnitude, step))) -
                                      std::floor(std::log10(step))) +
                     1;
        std::snprintf(text, sizeof text, "%.*g", std::clamp(digits, 1, 17), value);
    } else {
        int decimals =
            step > 0.0 && step < 1.0 ? static_cast<int>(std::ceil(-std::log10(step) - kSlack)) : 0;
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    }
    std::string label = text;
    // "-0.0" from a value that rounds to zero reads as an error.
    if (label[0] == '-' && label.find_first_not_of("-0.") == std::string::npos) label.erase(0, 1);
    if (typographicMinus && label[0] == '-') label.replace(0, 1, "\u2212");
    return label;
}

}  // namespace keldran::plot
