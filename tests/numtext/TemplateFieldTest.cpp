// The template texts' usual path, inline and fitted to templates known when
// compiling, against the exact way (the sixteen-digit cut) over millions of
// values: random bit patterns, the magnitudes the program writes, and values
// that lie at the edges of the fields.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "dataset/SampleLines.h"
#include "numtext/NumberText.h"
#include "numtext/TemplateField.h"

namespace keldran {
namespace {

// The program's file templates and some at the limits of the short way.
inline constexpr NumTemplate kEchoTemperature = parseTemplate("T=#####.## K");
inline constexpr NumTemplate kWhole = parseTemplate("#");
inline constexpr NumTemplate kManyDecimals = parseTemplate("###.###########");
inline constexpr NumTemplate kWide = parseTemplate("################.##");

std::string exactText(float value, const NumTemplate& tmpl) {
    char text[kMaxNumberText];
    char* out = fieldtext::writeLiteral(text, tmpl.literalBefore, tmpl.literalBeforeLength);
    out = fieldtext::writeFieldExact(out, splitSingle(value), tmpl);
    out = fieldtext::writeLiteral(out, tmpl.literalAfter, tmpl.literalAfterLength);
    return std::string(text, out);
}

template <const NumTemplate& Template>
void expectBothWaysExact(float value) {
    const std::string want = exactText(value, Template);
    char text[kMaxNumberText];
    ASSERT_EQ(std::string(text, writeTemplateTextOf<Template>(text, value)), want)
        << "built in, bits " << std::bit_cast<std::uint32_t>(value);
    ASSERT_EQ(std::string(text, writeTemplateText(text, value, Template)), want)
        << "at run time, bits " << std::bit_cast<std::uint32_t>(value);
}

void expectEveryTemplate(float value) {
    expectBothWaysExact<kFileTimeTemplate>(value);
    expectBothWaysExact<kFileTemperatureTemplate>(value);
    expectBothWaysExact<kFileLengthTemplate>(value);
    expectBothWaysExact<kEchoTemperature>(value);
    expectBothWaysExact<kWhole>(value);
    expectBothWaysExact<kManyDecimals>(value);
    expectBothWaysExact<kWide>(value);
}

TEST(TemplateField, BuiltInAndRunTimeTemplatesMatchTheExactWay) {
    std::mt19937 random(5077);
    for (int i = 0; i < 1000000; ++i) {
        expectEveryTemplate(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Magnitudes the program writes, 1e-6 to 1e9, either sign.
    std::uniform_int_distribution<std::uint32_t> field(107, 157);
    std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
    for (int i = 0; i < 1000000; ++i) {
        const std::uint32_t sign = static_cast<std::uint32_t>(i & 1) << 31;
        expectEveryTemplate(std::bit_cast<float>(sign | (field(random) << 23) | fraction(random)));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Next to the values where a field fills up, gains a digit or shows zero.
TEST(TemplateField, ValuesAtTheEdgesOfTheFields) {
    for (const float edge : {0.0f, 0.05f, 0.5f, 1.0f, 9.5f, 10.0f, 99999.95f, 999999.95f, 9999.995f,
                             999.9995f, 1e13f, 1e16f}) {
        float below = edge;
        float above = edge;
        for (int step = 0; step < 64; ++step) {
            for (const float value : {below, above, -below, -above}) {
                expectEveryTemplate(value);
                if (::testing::Test::HasFatalFailure()) return;
            }
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
        }
    }
}

}  // namespace
}  // namespace keldran
