// A sample's quantities in the units a reader asks for: the temperature in
// kelvin or degrees Celsius, the time in seconds or minutes, the length change
// in micrometres or as strain (a fraction of the initial length).
#pragma once

#include <string_view>

#include "dataset/SampleScaling.h"

namespace keldran {

struct SampleUnits {
    bool celsius = false;      // else kelvin
    bool minutes = false;      // else seconds
    double lengthScale = 1.0;  // of micrometres: 1, or strainScale(L0)

    double temperature(double kelvin) const { return kelvin - zeroShiftK(); }
    double time(double seconds) const { return minutes ? seconds / 60.0 : seconds; }
    double length(double micrometres) const { return micrometres * lengthScale; }

    // The line dL = slope T + intercept (micrometres over kelvin) in these units.
    struct Line {
        double slope, intercept;
    };
    Line line(double slopeUmPerK, double interceptUm) const {
        // y = s (x + shift) + b where x counts degrees Celsius.
        return {slopeUmPerK * lengthScale,
                (interceptUm + slopeUmPerK * zeroShiftK()) * lengthScale};
    }

    std::string_view temperatureUnit() const { return celsius ? "\u00B0C" : "K"; }
    std::string_view timeUnit() const { return minutes ? "min" : "s"; }

  private:
    double zeroShiftK() const { return celsius ? kZeroCelsiusK : 0.0; }
};

// Micrometres to strain, for an initial length L0 in micrometres.
inline double strainScale(double initialLengthUm) {
    return 1.0 / initialLengthUm;
}

// A run longer than 20 minutes counts its time in minutes.
inline bool countsMinutes(float longestSec) {
    return longestSec > 1200;
}

}  // namespace keldran
