// A sample's quantities in the units asked for: degrees Celsius from the one
// 0 °C constant, minutes, strain, and a fitted line that stays the same line.
#include <gtest/gtest.h>

#include "dataset/SampleUnits.h"

namespace keldran {
namespace {

TEST(SampleUnits, EachQuantityInItsUnit) {
    const SampleUnits plain;
    EXPECT_EQ(plain.temperature(300.5), 300.5);
    EXPECT_EQ(plain.time(90), 90);
    EXPECT_EQ(plain.length(-2.5), -2.5);
    EXPECT_EQ(plain.temperatureUnit(), "K");
    EXPECT_EQ(plain.timeUnit(), "s");

    const SampleUnits other{true, true, strainScale(5000)};
    EXPECT_DOUBLE_EQ(other.temperature(273.15), 0);
    EXPECT_DOUBLE_EQ(other.temperature(373.15), 100);
    EXPECT_EQ(other.time(90), 1.5);
    EXPECT_DOUBLE_EQ(other.length(25), 0.005);
    EXPECT_EQ(other.temperatureUnit(), "\u00B0C");
    EXPECT_EQ(other.timeUnit(), "min");

    EXPECT_FALSE(countsMinutes(1200));  // 20 minutes still count seconds
    EXPECT_TRUE(countsMinutes(1200.5f));
}

TEST(SampleUnits, ALineGivesTheSameLengthAtTheSameTemperature) {
    const double slope = 0.35, intercept = -104.0;  // um/K and um
    for (const SampleUnits& units :
         {SampleUnits{}, SampleUnits{true, false}, SampleUnits{true, false, strainScale(8000)},
          SampleUnits{false, false, strainScale(8000)}}) {
        const SampleUnits::Line line = units.line(slope, intercept);
        for (double kelvin : {200.0, 273.15, 450.0}) {
            const double x = units.temperature(kelvin);
            EXPECT_NEAR(line.slope * x + line.intercept, units.length(slope * kelvin + intercept),
                        1e-9)
                << units.celsius << " " << units.lengthScale << " at " << kelvin;
        }
    }
}

}  // namespace
}  // namespace keldran
