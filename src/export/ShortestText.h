// The shortest decimal text that reads back to the same value, as the export
// formats write their numbers.
#pragma once

#include <cstddef>

namespace keldran {

// Longest text of either function: "-1.17549435e-38" and "-2.2250738585072014e-308".
inline constexpr std::size_t kMaxFloatText = 15;
inline constexpr std::size_t kMaxDoubleText = 24;

// Writes the text at `out` and returns its end; a NaN or an infinity writes nothing.
char* writeShortest(char* out, float value);
char* writeShortest(char* out, double value);

// The double nearest to the single's shortest text (0.1f gives 0.1, not
// 0.100000001490116), so that a reader of doubles shows the single's digits.
double doubleOfShortestText(float value);

}  // namespace keldran
