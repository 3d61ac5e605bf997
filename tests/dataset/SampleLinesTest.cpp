#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dataset/SampleLines.h"
#include "dataset/SampleScaling.h"

namespace keldran {
namespace {

std::string commaLine(const SamplePoint& p) {
    char buffer[kMaxSampleLineBytes];
    return std::string(buffer, writeCommaLine(buffer, p));
}
std::string tabLine(const SamplePoint& p) {
    char buffer[kMaxSampleLineBytes];
    return std::string(buffer, writeTabLine(buffer, p));
}
std::string echo(const SamplePoint& p, Layout layout) {
    char buffer[kMaxSampleLineBytes];
    return std::string(buffer, writeEchoText(buffer, p, layout));
}

struct LineCase {
    int16_t n, samplingTime, count0, count1;
    float resolution;
    const char* comma;
    const char* tab;
};

TEST(SampleLines, FileLinesOfBothLayouts) {
    const LineCase cases[] = {
        {3, 5, 3601, 1234, 0.002f, "     1.0, 288.08,     2.468\r\n", "288.08\t2.468\r\n"},
        {1, 5, 3413, 0, 0.002f, "     0.0, 273.04,     0.000\r\n", "273.04\t0\r\n"},
        {2, 1, 1, 1, 0.002f, "     0.1,   0.08,     0.002\r\n", ".08\t.002\r\n"},
        {4, 1, -100, -1234, 0.1f, "     0.3,  -8.00,  -123.400\r\n", "-8\t-123.4\r\n"},
        // Limits: the temperature overflows its template by one position.
        {2, 1, -32768, -32768, 0.1f, "     0.1,%-2621.44, -3276.800\r\n", "-2621.44\t-3276.8\r\n"},
        {2, 1, 32767, 32767, 0.002f, "     0.1,2621.36,    65.534\r\n", "2621.36\t65.534\r\n"},
        // Zero from a negative count times Resolution 0 carries no minus sign.
        {1, -1, 0, -7, 0.0f, "     0.0,   0.00,     0.000\r\n", "0\t0\r\n"},
        // From sample 307 on, SamplingTime 32767 needs seven digits.
        {306, 32767, 0, 0, 0.1f, "999393.5,   0.00,     0.000\r\n", "0\t0\r\n"},
        {307, 32767, 0, 0, 0.1f, "%1002670.2,   0.00,     0.000\r\n", "0\t0\r\n"},
        // The widest time: nine digits and a minus sign, four positions over.
        {32767, -32768, 0, 0, 0.1f, "%-107367632.0,   0.00,     0.000\r\n", "0\t0\r\n"},
    };
    for (const LineCase& c : cases) {
        SamplePoint p = scaleSample(c.n, c.count0, c.count1, {c.samplingTime, c.resolution});
        EXPECT_EQ(commaLine(p), c.comma) << "sample " << c.n;
        EXPECT_EQ(tabLine(p), c.tab) << "sample " << c.n;
    }
}

TEST(SampleLines, EchoOfBothLayouts) {
    SamplePoint p = scaleSample(3, 3601, 1234, {5, 0.002f});
    EXPECT_EQ(echo(p, Layout::comma), "Nr.= 3      1.0  sec   288.08  K       2.468 um");
    EXPECT_EQ(echo(p, Layout::tab), "     1.0  sec   288.08  K       2.468 um");

    // The echo templates are wider, so -2621.44 fits; the time still overflows.
    p = scaleSample(307, -32768, -32768, {32767, 0.1f});
    EXPECT_EQ(echo(p, Layout::comma), "Nr.= 307 %1002670.2  sec -2621.44  K   -3276.800 um");
    p = scaleSample(32767, 0, 0, {1, 0.1f});
    EXPECT_EQ(echo(p, Layout::tab), "  3276.6  sec     0.00  K       0.000 um");
}

// The time column's text from whole tenths against its text from the single
// sampleTime makes: every n for some intervals, every 7th n and the last ones
// for every interval that has whole tenths, overflowing fields included.
TEST(SampleLines, TimeFromWholeTenthsIsTheTimeFromItsSingle) {
    const LayoutColumn& time = writersOf(Layout::comma).columns[0];
    ASSERT_EQ(time.value, ColumnValue::time);
    ASSERT_NE(time.writeTenths, nullptr);
    const auto check = [&time](int16_t samplingTime, int16_t n) {
        const float single = sampleTime(n, samplingTime);
        const auto tenths = static_cast<uint32_t>(samplingTime) * static_cast<uint32_t>(n - 1);
        ASSERT_EQ(static_cast<double>(single) * 10.0, static_cast<double>(tenths));
        char want[kMaxNumberText];
        char got[kMaxNumberText];
        const std::string_view wanted(want, time.write(want, single) - want);
        ASSERT_EQ(std::string_view(got, time.writeTenths(got, tenths) - got), wanted)
            << "interval " << samplingTime << ", n " << n;
    };
    for (const int16_t samplingTime : {5, 10, 25, 50, 600, 2555, 2560})
        for (int n = 1; n <= 32767; ++n) check(samplingTime, static_cast<int16_t>(n));
    for (int16_t samplingTime = 5; samplingTime <= 2560; samplingTime += 5) {
        ASSERT_TRUE(sampleTimeIsWholeTenths(samplingTime));
        for (int n = 1; n <= 32767; n += 7) check(samplingTime, static_cast<int16_t>(n));
        for (int n = 32667; n <= 32767; ++n) check(samplingTime, static_cast<int16_t>(n));
    }
    for (const int16_t samplingTime : {-5, 0, 1, 3, 7, 2565, 32767})
        EXPECT_FALSE(sampleTimeIsWholeTenths(samplingTime)) << samplingTime;
}

// The other sampling times whose time text is written from whole tenths:
// the single is not the tenths there, only rounds to them; every n of each.
TEST(SampleLines, TimeTextFromTenthsIsTheTextOfTheSingleUpToTenSeconds) {
    const LayoutColumn& time = writersOf(Layout::comma).columns[0];
    char want[kMaxNumberText];
    char got[kMaxNumberText];
    for (int16_t samplingTime = 1; samplingTime <= 100; ++samplingTime) {
        ASSERT_TRUE(timeTextIsOfTenths(samplingTime));
        for (int n = 1; n <= 32767; ++n) {
            const float single = sampleTime(static_cast<int16_t>(n), samplingTime);
            const auto tenths = static_cast<uint32_t>(samplingTime) * static_cast<uint32_t>(n - 1);
            const std::string_view wanted(want, time.write(want, single) - want);
            ASSERT_EQ(std::string_view(got, time.writeTenths(got, tenths) - got), wanted)
                << "interval " << samplingTime << ", n " << n;
        }
    }
    for (const int16_t samplingTime : {-7, 0, 101, 103, 32767})
        EXPECT_FALSE(timeTextIsOfTenths(samplingTime)) << samplingTime;
    EXPECT_TRUE(timeTextIsOfTenths(2560));
}

// The tab file's columns write a rounded value of fewer than 10^7 units from
// its units; the plain text of the rounded single must say the same. Every
// such value of both columns, and values halfway between them.
TEST(SampleLines, RoundedColumnsFromTheirUnitsAreTheRoundedSinglesText) {
    const LayoutWriters& tab = writersOf(Layout::tab);
    struct Column {
        const LayoutColumn& column;
        float (*rounded)(float);
        float scale;
    };
    const Column columns[] = {{tab.columns[0], roundedTemperature, 100.0f},
                              {tab.columns[1], roundedLength, 1000.0f}};
    for (const Column& c : columns) {
        const auto check = [&c](float value) {
            char want[kMaxNumberText];
            const char* wantEnd = writePlainText(want, c.rounded(value));
            const char* wantStart = want[0] == ' ' ? want + 1 : want;
            char got[kMaxNumberText];
            const char* gotEnd = c.column.write(got, value);
            ASSERT_EQ(std::string_view(got, gotEnd - got),
                      std::string_view(wantStart, wantEnd - wantStart))
                << "value " << value << ", scale " << c.scale;
        };
        for (int32_t units = -10000000; units <= 10000000; ++units) {
            check(static_cast<float>(units) / c.scale);
            if (units % 7 == 0) check((static_cast<float>(units) + 0.5f) / c.scale);
        }
        for (const float value : {1e5f, 99999.99f, -99999.99f, 1e6f, 3.4e38f, -3.4e38f})
            check(value);
    }
}

}  // namespace
}  // namespace keldran
