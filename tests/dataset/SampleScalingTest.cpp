/*
 * Pins down the arithmetic of scaleSample and of the two rounding functions against literal
 * single-precision values. A sample's number and step give its time, and two signed counts give
 * its temperature and length. Results are compared by bit pattern, so a different rounding or a
 * stray negative zero counts as a failure. Most cases are tables walked by one loop, and a new
 * edge value needs just one more row.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "dataset/SampleScaling.h"

namespace keldran {
namespace {

// Bit for bit, so +0 and -0 differ.
#define EXPECT_SAME_FLOAT(actual, expected)                                       \
    EXPECT_EQ(std::bit_cast<uint32_t>(actual), std::bit_cast<uint32_t>(expected)) \
        << (actual) << " vs " << (expected)

TEST(SampleScaling, TimeIsStepTimesSampleIndexInSingle) {
    struct Case {
        int16_t samplingTime;
        int16_t n;
        float seconds;
    };
    // The step counts tenths of a second and sample 1 lies at time 0: samplingTime 5 at n 4 gives
    // 5 * 0.1 * 3 = 1.5.
    const Case cases[] = {
        {5, 1, 0.0f},
        {5, 2, 0.5f},
        {5, 3, 1.0f},
        {5, 4, 1.5f},
        {1, 4, 0.300000011920929f},  // 0.1f * 3, not 0.3
        {1, 32767, 3276.60009765625f},
        {0, 100, 0.0f},
        {-1, 3, -0.2f},
        {-7, 1, 0.0f},                // sample 1 is +0 even with a negative step
        {32767, 307, 1002670.1875f},  // the first time of seven digits
    };
    for (const Case& c : cases) {
        SamplePoint p = scaleSample(c.n, 0, 0, {c.samplingTime, 0.1f});
        EXPECT_EQ(p.number, c.n);
        EXPECT_SAME_FLOAT(p.timeSec, c.seconds)
            << "SamplingTime " << c.samplingTime << " n " << c.n;
    }
}

TEST(SampleScaling, CountsScaleBySingleConstants) {
    struct Case {
        int16_t count0, count1;
        float resolution;
        float kelvin, micrometres;
    };
    // The temperature factor is 0.08 whatever the resolution: 3601 * 0.08 = 288.08, while 1234
    // becomes 123.4 at 0.1 and 2.468 at 0.002. The long decimals spell out the single each product
    // lands on, which need not be the one nearest the decimal result.
    const Case cases[] = {
        {3601, 1234, 0.1f, 288.0799865722656f, 123.4000015258789f},
        {3413, 1234, 0.002f, 273.0400085449219f, 2.4680001735687256f},
        {32767, 32767, 0.1f, 2621.35986328125f, 3276.699951171875f},
        {32767, 32767, 0.002f, 2621.35986328125f, 65.53400421142578f},
        {-32768, -32768, 0.1f, -2621.43994140625f, -3276.800048828125f},
        {-32768, -32768, 0.002f, -2621.43994140625f, -65.53600311279297f},
        {0, 0, 0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SamplePoint p = scaleSample(2, c.count0, c.count1, {1, c.resolution});
        EXPECT_SAME_FLOAT(p.temperatureK, c.kelvin) << "count " << c.count0;
        EXPECT_SAME_FLOAT(p.lengthUm, c.micrometres) << "count " << c.count1;
    }
}

TEST(SampleScaling, ZeroProductsAndTinyResultsArePlusZero) {
    // A negative count times Resolution 0, a negative step times sample
    // index 0: IEEE gives -0, the program gives +0.
    SamplePoint p = scaleSample(1, -5, -5, {-3, 0.0f});
    EXPECT_SAME_FLOAT(p.timeSec, 0.0f);
    EXPECT_SAME_FLOAT(p.lengthUm, 0.0f);
    p = scaleSample(2, 0, -1, {-3, -0.0f});
    EXPECT_SAME_FLOAT(p.lengthUm, 0.0f);
    // A product below the normal range.
    p = scaleSample(2, 0, -3, {1, 1e-39f});
    // -3 * 1e-39 is about a quarter of the smallest normal single, 1.18e-38. Keeping the subnormal
    // value, or flushing it to -0, would fail here.
    EXPECT_SAME_FLOAT(p.lengthUm, 0.0f);
}

TEST(SampleScaling, TabRoundingIsHalfUpInSingle) {
    struct Case {
        float value;
        float temperature, length;
    };
    // Temperature keeps two decimals and length three, as floor(value * scale + 0.5) / scale. For
    // -0.0049 the length works out as floor(-4.9 + 0.5) = -5, hence -0.005, while the temperature
    // becomes 0.
    const Case cases[] = {
        {288.0799865722656f, 288.08f, 288.08f},
        {2.4680001735687256f, 2.47f, 2.468f},
        {-8.0f, -8.0f, -8.0f},
        {-123.4000015258789f, -123.4f, -123.4f},
        {-0.001f, 0.0f, -0.001f},
        {-0.0049f, 0.0f, -0.005f},  // floor(-0.49 + 0.5) is +0
        {-2621.43994140625f, -2621.44f, -2621.44f},
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_SAME_FLOAT(roundedTemperature(c.value), c.temperature) << c.value;
        EXPECT_SAME_FLOAT(roundedLength(c.value), c.length) << c.value;
    }
}

}  // namespace
}  // namespace keldran
