// The shortest decimal text that reads back to the same value, as the export
// formats write their numbers, and the texts derived from such a text.
#pragma once

#include <cstddef>

namespace keldran {

// Longest text of either function: "-1.17549435e-38" and "-2.2250738585072014e-308".
inline constexpr std::size_t kMaxFloatText = 15;
inline constexpr std::size_t kMaxDoubleText = 24;
// Longest fixed text of a single: "-0." and 37 zeros before nine digits.
inline constexpr std::size_t kMaxFixedFloatText = 50;
// Longest text of writeCelsiusOfKelvin: a sign, 35 whole digits, a point and two more.
inline constexpr std::size_t kMaxCelsiusText = 40;

// Writes the text at `out` and returns its end; a NaN or an infinity writes
// nothing. A single below 2^24 of at most eight decimals is written from its
// decimal digits, found with a few exact products, and a double from about
// 1e-10 to 1e16 in magnitude from digits found in 128-bit integers; the
// others through to_chars.
char* writeShortest(char* out, float value);
char* writeShortest(char* out, double value);

// The digits of writeShortest(float) always in fixed notation: 100000, never
// 1e+05, so a column of times reads the same all the way down.
char* writeShortestFixed(char* out, float value);

// The exact decimal difference of the single's shortest text and 273.15
// (298.16 gives 25.01), trailing zeros dropped. Exact for 0 and every kelvin
// value from 1e-16 to 1e24 in magnitude (a count scales to 2621.44 at most);
// beyond, the shortest text of the double difference.
char* writeCelsiusOfKelvin(char* out, float kelvin);

// The texts from the digits of to_chars alone, which the fast ways must
// equal.
char* writeShortestExact(char* out, float value);
char* writeShortestExact(char* out, double value);
char* writeShortestFixedExact(char* out, float value);
char* writeCelsiusOfKelvinExact(char* out, float kelvin);

// writeShortest(out, value), and doubleOfShortestText(value) in `read`,
// the decimals found once.
char* writeShortestRead(char* out, float value, double& read);

// The double nearest to the single's shortest text (0.1f gives 0.1, not
// 0.100000001490116), so that a reader of doubles shows the single's digits.
double doubleOfShortestText(float value);

// The value of writeCelsiusOfKelvin's text, as a reader of the text gets it.
double celsiusOfKelvin(float kelvin);

// Both values of a temperature, its decimals found once.
struct KelvinAndCelsius {
    double kelvin;   // doubleOfShortestText(kelvin)
    double celsius;  // celsiusOfKelvin(kelvin)
};
KelvinAndCelsius kelvinAndCelsius(float kelvin);

}  // namespace keldran
