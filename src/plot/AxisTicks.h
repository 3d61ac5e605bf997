// Tick marks at round steps (1, 2 or 5 x 10^k) and their labels.
#pragma once

#include <string>
#include <vector>

namespace keldran::plot {

struct AxisTicks {
    double step = 0.0;           // 0 when the range is empty or not finite
    std::vector<double> values;  // whole multiples of step within [low, high], rising
};

// The finest round step that puts at most maxCount ticks within [low, high]
// (maxCount below 1 counts as 1). An empty, reversed or non-finite range has
// no ticks.
AxisTicks roundTicks(double low, double high, int maxCount);

// A tick's label with as many decimals as the step needs, so that every label
// of an axis has the same number of decimals ("0.5", "1.0", "1.5"); exponent
// form only for steps below 1e-6 or values from 1e9 on. With typographicMinus
// a negative value starts with U+2212 MINUS SIGN instead of '-'.
std::string tickLabel(double value, double step, bool typographicMinus = false);

}  // namespace keldran::plot
