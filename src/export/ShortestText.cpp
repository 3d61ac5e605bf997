#include "export/ShortestText.h"

#include <charconv>
#include <cmath>

namespace keldran {

char* writeShortest(char* out, float value) {
    if (!std::isfinite(value)) return out;
    return std::to_chars(out, out + kMaxFloatText, value).ptr;
}

char* writeShortest(char* out, double value) {
    if (!std::isfinite(value)) return out;
    return std::to_chars(out, out + kMaxDoubleText, value).ptr;
}

double doubleOfShortestText(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[kMaxFloatText];
    char* end = writeShortest(text, value);
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

}  // namespace keldran
