#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dataset/SampleScaling.h"
#include "export/CsvExport.h"
#include "export/ShortestText.h"

namespace keldran {
namespace {

// What a reader of the text gets: the double from_chars makes of it.
double readBack(float value) {
    char text[kMaxFloatText];
    char* end = writeShortest(text, value);
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

double readBackCelsius(float kelvin) {
    char text[kMaxCelsiusText];
    char* end = writeCelsiusOfKelvin(text, kelvin);
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every value a data set can hold, and singles of every magnitude, among
// them those half-way between two candidates of a few decimals (x.125 above
// 2^17), those nearest to numbers of few decimals (whose test may begin at
// more), and those at the foot of a binade, whose interval is lopsided:
// the doubles are those a reader of the texts gets.
TEST(ShortestText, DoublesOfTheTextsAreWhatAReaderOfTheTextsGets) {
    std::vector<float> values = {0.0f,        -0.0f,       0.1f,        131072.125f,
                                 262144.375f, 1048576.25f, 16777215.0f, 16777216.0f,
                                 1e-30f,      3.4e38f,     -65.536f};
    for (int count = -32768; count <= 32767; ++count) {
        const auto c = static_cast<int16_t>(count);
        values.push_back(sampleTemperature(c));
        values.push_back(sampleLength(c, 0.1f));
        values.push_back(sampleLength(c, 0.002f));
        values.push_back(sampleLength(c, 0.0137f));
    }
    for (int16_t samplingTime : {1, 3, 7, 10, 25, 9999})
        for (int n = 1; n <= 32767; n += 7) values.push_back(sampleTime(int16_t(n), samplingTime));
    std::mt19937 random(2024);
    for (int i = 0; i < 300000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    const double powersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int i = 0; i < 200000; ++i) {
        const double units = static_cast<double>(random() % (1u << 24));
        values.push_back(static_cast<float>(units / powersOfTen[random() % 9]));
    }
    for (int exponent = -140; exponent <= 25; ++exponent) {
        const float foot = std::ldexp(1.0f, exponent);
        values.insert(values.end(),
                      {foot, std::nextafter(foot, 0.0f), std::nextafter(foot, 1e30f), -foot});
    }
    for (const float value : values) {
        ASSERT_TRUE(sameBits(doubleOfShortestText(value), readBack(value)))
            << std::hexfloat << value << " gives " << doubleOfShortestText(value);
        ASSERT_TRUE(sameBits(celsiusOfKelvin(value), readBackCelsius(value)))
            << std::hexfloat << value << " gives " << celsiusOfKelvin(value) << " C";
        const KelvinAndCelsius both = kelvinAndCelsius(value);
        ASSERT_TRUE(sameBits(both.kelvin, readBack(value)) &&
                    sameBits(both.celsius, readBackCelsius(value)))
            << std::hexfloat << value;
    }
}

// The fast texts against the texts of to_chars' digits: every value a data
// set holds (each count at several resolutions, every sample's time at the
// short sampling times and spread samples of longer ones), every power of
// two and its neighbours (its interval is narrower below), singles spread
// over every binade and random bit patterns.
TEST(ShortestText, FastTextsAreThoseOfToCharsDigits) {
    std::vector<float> values = {0.0f,        -0.0f,       1e5f,        1e6f,       -1e6f,
                                 123e5f,      1e-4f,       1.234e-4f,   1e-5f,      1.5e-7f,
                                 1e-8f,       16777215.0f, 16777216.0f, 9.9999995f, 0.099999994f,
                                 131072.125f, 262144.375f, 1048576.25f};
    for (int count = -32768; count <= 32767; ++count) {
        const auto c = static_cast<int16_t>(count);
        values.push_back(sampleTemperature(c));
        for (float resolution : {0.1f, 0.002f, 0.0137f, 3.0f, 1e-5f})
            values.push_back(sampleLength(c, resolution));
    }
    for (int16_t samplingTime = 1; samplingTime <= 1200; ++samplingTime)
        for (int n = 1; n <= 32767; n += samplingTime <= 20 ? 1 : 61)
            values.push_back(sampleTime(static_cast<int16_t>(n), samplingTime));
    for (int e = -149; e <= 127; ++e) {
        const float power = std::ldexp(1.0f, e);
        for (float value : {power, std::nextafter(power, 0.0f), std::nextafter(power, INFINITY)})
            values.insert(values.end(), {value, -value});
    }
    for (uint32_t bits = 0; bits < 0x7f800000u; bits += 16411) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.insert(values.end(), {value, -value});
    }
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    int mismatches = 0;
    const auto same = [&](const char* what, float value, char* (*fast)(char*, float),
                          char* (*exact)(char*, float)) {
        char a[kMaxFixedFloatText], b[kMaxFixedFloatText];
        const std::string fastText(a, fast(a, value)), exactText(b, exact(b, value));
        if (fastText == exactText) return;
        ADD_FAILURE() << what << " of " << std::hexfloat << value << ": " << fastText << " against "
                      << exactText;
        ++mismatches;
    };
    for (const float value : values) {
        double read = 0;
        char text[kMaxFloatText];
        const std::string readText(text, writeShortestRead(text, value, read));
        char plain[kMaxFloatText];
        if (readText != std::string(plain, writeShortest(plain, value)) ||
            !sameBits(read, doubleOfShortestText(value))) {
            ADD_FAILURE() << "text and value of " << std::hexfloat << value << ": " << readText;
            ++mismatches;
        }
        same("shortest", value, writeShortest, writeShortestExact);
        same("fixed", value, writeShortestFixed, writeShortestFixedExact);
        same("Celsius", value, writeCelsiusOfKelvin, writeCelsiusOfKelvinExact);
        if (mismatches > 20) return;
    }
}

// The doubles' fast text against to_chars': the strain of every count at
// the resolutions and initial lengths of recorded runs, short decimals and
// their neighbours (many digits dropped, ends of the interval), powers of
// two, the edges of the fast way's range and of the fixed and exponent
// forms, and random bit patterns of every magnitude.
TEST(ShortestText, FastDoubleTextsAreThoseOfToChars) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.1,
                                  0.3,
                                  1e-5,
                                  1e-4,
                                  1.5e-5,
                                  1.25e-4,
                                  1e15,
                                  1e16,
                                  1e17,
                                  1.2e16,
                                  9.5e15,
                                  123456.0,
                                  1e-10,
                                  1e-11,
                                  1.23e-11,
                                  5e-324,
                                  1e308,
                                  -2.5e-7,
                                  0.001,
                                  0.0012345,
                                  12345678901.25,
                                  1e21,
                                  1e22,
                                  1e23,
                                  1.7976931348623157e308,
                                  2.2250738585072014e-308};
    for (float resolution : {0.1f, 0.002f, 0.0137f, 3.0f, 1e-5f})
        for (int16_t initialLength : {1, 7, 5000, 5060, 32767})
            for (int count = -32768; count <= 32767; count += initialLength < 5000 ? 17 : 1)
                values.push_back(strainOfLength(
                    doubleOfShortestText(sampleLength(static_cast<int16_t>(count), resolution)),
                    initialLength));
    std::mt19937_64 random(30);
    for (int i = 0; i < 300000; ++i) {
        const double decimal = static_cast<double>(random() % 100000000) *
                               std::pow(10.0, static_cast<int>(random() % 40) - 25);
        values.insert(values.end(), {decimal, std::nextafter(decimal, 0.0),
                                     std::nextafter(decimal, INFINITY), -decimal});
    }
    for (int e = -1074; e <= 1023; ++e) {
        const double power = std::ldexp(1.0, e);
        values.insert(values.end(),
                      {power, std::nextafter(power, 0.0), std::nextafter(power, INFINITY), -power});
    }
    for (int i = 0; i < 2000000; ++i) {
        const uint64_t bits = random();
        // Half of them in the fast way's range, about 1e-12 to 1e17.
        const uint64_t pattern =
            i % 2 == 0 ? bits : (bits & ~(0x7ffull << 52)) | ((985 + bits % 100) << 52);
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    int mismatches = 0;
    for (const double value : values) {
        char a[kMaxDoubleText], b[kMaxDoubleText];
        const std::string fast(a, writeShortest(a, value)), exact(b, writeShortestExact(b, value));
        if (fast == exact) continue;
        ADD_FAILURE() << std::hexfloat << value << ": " << fast << " against " << exact;
        if (++mismatches > 20) return;
    }
}

}  // namespace
}  // namespace keldran
