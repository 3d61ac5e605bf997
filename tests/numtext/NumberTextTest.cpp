/*
 * Pins the text forms of single-precision and 16-bit numbers to the exact characters. Expected
 * strings are written out by hand for three forms: plain text, print items and fixed-width
 * template fields. Tables of worked values cover rounding, overflow and the extreme bit patterns,
 * and two tests repeat the arithmetic behind a report and the output columns. A last randomized
 * run compares the forms that write into a caller's buffer with those that return a string, and
 * holds them to kMaxNumberText.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "dataset/SampleLines.h"
#include "numtext/NumberText.h"

namespace keldran {
namespace {

// Reinterprets the 32 bits instead of converting the number, so subnormals, infinities and
// particular NaN patterns can be written down exactly.
float fromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// One value with its expected text in four forms. Plain text starts with a sign place, a blank or
// "-", whereas a template field puts the minus inside the places before the point.
struct WorkedExample {
    float value;
    const char* plain;
    const char* twoDecimals;    // "####.##"
    const char* threeDecimals;  // "######.###"
    const char* oneDecimal;     // "######.#"
};

TEST(NumberTextTest, WorkedExamplesThroughPlainTextAndTheFileTemplates) {
    // The stored single decides the digits, not the literal. 1234567.8f is held as 1234567.75, so
    // two decimals show .75 and one decimal rounds to .8. 999.995f lies just below its literal and
    // gives 999.99, yet with one decimal it carries to 1000.0.
    const WorkedExample examples[] = {
        {0.5f, " .5", "   0.50", "     0.500", "     0.5"},
        {12.345f, " 12.345", "  12.35", "    12.345", "    12.3"},
        {-3.2f, "-3.2", "  -3.20", "    -3.200", "    -3.2"},
        {1234567.8f, " 1234568", "%1234567.75", "%1234567.750", "%1234567.8"},
        {1.0e-8f, " 1E-08", "   0.00", "     0.000", "     0.0"},
        {0.0f, " 0", "   0.00", "     0.000", "     0.0"},
        {0.05f, " .05", "   0.05", "     0.050", "     0.1"},
        {-0.004f, "-.004", "  -0.00", "    -0.004", "    -0.0"},
        {999.995f, " 999.995", " 999.99", "   999.995", "  1000.0"},
        {9999.996f, " 9999.996", "%10000.00", "  9999.996", " 10000.0"},
        {12345678.0f, " 1.234568E+07", "%12345678.00", "%12345678.000", "%12345678.0"},
        {0.00048828125f, " 4.882813E-04", "   0.00", "     0.000", "     0.0"},
        {0.0123456f, " .0123456", "   0.01", "     0.012", "     0.0"},
        {0.01234567f, " 1.234567E-02", "   0.01", "     0.012", "     0.0"},
        {-2621.44f, "-2621.44", "%-2621.44", " -2621.440", " -2621.4"},
        {0.1f, " .1", "   0.10", "     0.100", "     0.1"},
    };
    for (const WorkedExample& example : examples) {
        // The row's plain text is attached to each failure, since the four checks below share
        // their source lines across the whole table.
        SCOPED_TRACE(example.plain);
        EXPECT_EQ(plainText(example.value), example.plain);
        EXPECT_EQ(templateText(example.value, "####.##"), example.twoDecimals);
        EXPECT_EQ(templateText(example.value, "######.###"), example.threeDecimals);
        EXPECT_EQ(templateText(example.value, "######.#"), example.oneDecimal);
    }
}

// A value and its plain text, sign place included; shared by the exponent, bit pattern and output
// column tests.
struct PlainCase {
    float value;
    const char* text;
};

TEST(NumberTextTest, PlainTextSwitchesToExponentFormOutsideSevenPlaces) {
    const PlainCase cases[] = {
        {1000000.0f, " 1000000"},
        {10000000.0f, " 1E+07"},
        {1.0e-7f, " .0000001"},
        {1.2e-7f, " 1.2E-07"},
        {0.0001234f, " .0001234"},
        {0.00012345f, " 1.2345E-04"},
        {288.0f, " 288"},
        {-0.5f, "-.5"},
        {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},
        {99999992.0f, " 9.999999E+07"},
        {-12345678.0f, "-1.234568E+07"},
        {1.0e-30f, " 1E-30"},
        {3.0e38f, " 3E+38"},
        {99999996.0f, " 1E+08"},
        {1.0e-5f, " .00001"},  // 9.99999974737875E-06: the carry gives one digit
    };
    for (const PlainCase& c : cases) EXPECT_EQ(plainText(c.value), c.text) << c.text;
}

// An exponent field of zero reads as plain zero and loses its sign, even for subnormals. A field
// of all ones gets no special text: it is evaluated like the next binade, so infinity prints as
// 2^128 and 0xFFFFFFFF as a number just short of 2^129.
TEST(NumberTextTest, ExponentFieldsZeroAndAllOnes) {
    const PlainCase cases[] = {
        {-0.0f, " 0"},
        {fromBits(0x00000001), " 0"},             // smallest subnormal
        {fromBits(0x807FFFFF), " 0"},             // negative subnormal: no sign
        {fromBits(0x00800000), " 1.175494E-38"},  // smallest normal
        {fromBits(0x7F7FFFFF), " 3.402823E+38"},  // largest normal
        {fromBits(0x7F800000), " 3.402824E+38"},  // infinity: 2^128
        {fromBits(0xFF800000), "-3.402824E+38"},
        {fromBits(0x7FC00000), " 5.104236E+38"},  // quiet NaN: 2^128 x 1.5
        {fromBits(0xFFFFFFFF), "-6.805647E+38"},
    };
    for (const PlainCase& c : cases) EXPECT_EQ(plainText(c.value), c.text) << c.text;

    // Negative zero and negative subnormals show no minus in a template either.
    EXPECT_EQ(templateText(-0.0f, kFileTemperatureTemplate), "   0.00");
    EXPECT_EQ(templateText(fromBits(0x807FFFFF), kFileTemperatureTemplate), "   0.00");
    // The smallest negative normal keeps its minus although each digit shown is zero: the sign
    // comes from the value before rounding, not from the rounded digits.
    EXPECT_EQ(templateText(fromBits(0x80800000), kFileTemperatureTemplate), "  -0.00");
    // Infinity would need 39 places before the point where the template has six, so the exponent
    // form follows the "%".
    EXPECT_EQ(templateText(fromBits(0x7F800000), kFileTimeTemplate), "%3.402824E+38");
}

// A value, the template it is written through and the whole expected field, literals included.
struct TemplateCase {
    float value;
    const char* tmpl;
    const char* text;
};

// A minus uses up one place before the point, which is why "#.##" gives "0.50" but "-.50". A
// number too long for its field is written in full after "%" while it needs at most four extra
// places: -107367632.0 takes ten places where "######.#" has six. 12345678 in "###.#" would need
// five extra and switches to the exponent form. Ties round away from zero, so -0.125 becomes
// -0.13.
TEST(NumberTextTest, TemplateRoundsHalfUpAndOverflowsWithPercent) {
    const TemplateCase cases[] = {
        // ties round up where printf would round to even
        {330963.8125f, "######.###", "330963.813"},
        {1.25f, "####.#", "   1.3"},
        {-0.125f, "####.##", "  -0.13"},
        // carries add a place before the point
        {999.995f, "######.#", "  1000.0"},
        {9999.996f, "####.##", "%10000.00"},
        {99.96f, "##.#", "%100.0"},
        // the zero before the point, and a negative value that shows as zero
        {-0.5f, "####.##", "  -0.50"},
        {-1.0e-8f, "####.##", "  -0.00"},
        {0.5f, "#.##", "0.50"},
        {-0.5f, "#.##", "-.50"},
        {0.004f, "####.##", "   0.00"},
        {0.005f, "####.##", "   0.00"},  // the single lies just below 0.005
        {0.0050000004f, "####.##", "   0.01"},
        // a time of SamplingTime 32767 at sample 307, and the widest time
        {3276.7f * 306.0f, "######.#", "%1002670.2"},
        {3276.7f * 306.0f, "######.# ", "%1002670.2 "},
        {-3276.8f * 32766.0f, "######.#", "%-107367632.0"},
        // more than four extra positions: exponent form after the "%"
        {12345678.0f, "###.#", "%1.234568E+07"},
        {-123456789.0f, "####.#", "%-1.234568E+08"},
        // templates without decimals, with a bare point, with literals
        {12.5f, "####", "  13"},
        {2.5f, "##.", " 3."},
        {1.25f, "T=###.# s", "T=  1.3 s"},
        // the sixteen-digit cut comes first: 100.00023651123046875 is cut
        // to 100.0002365112305, which then rounds up at the 15th digit
        {fromBits(0x42C8001F), "###.############", "100.000236511231"},
    };
    for (const TemplateCase& c : cases) {
        EXPECT_EQ(templateText(c.value, c.tmpl), c.text) << c.tmpl << " " << c.text;
    }
}

// The braces with std::int16_t select the 16-bit overloads; a bare literal would be an int. -32768
// is included because its magnitude has no 16-bit counterpart. A print item is the plain text plus
// one blank.
TEST(NumberTextTest, IntegerAndItemForms) {
    EXPECT_EQ(plainText(std::int16_t{0}), " 0");
    EXPECT_EQ(plainText(std::int16_t{5}), " 5");
    EXPECT_EQ(plainText(std::int16_t{-1}), "-1");
    EXPECT_EQ(plainText(std::int16_t{-32768}), "-32768");
    EXPECT_EQ(plainText(std::int16_t{32767}), " 32767");
    EXPECT_EQ(printItem(std::int16_t{7}), " 7 ");
    EXPECT_EQ(printItem(std::int16_t{-32768}), "-32768 ");
    EXPECT_EQ(printItem(0.1f), " .1 ");
    EXPECT_EQ(printItem(-0.0f), " 0 ");
}

// The numbers of the parameter report, worked out in single precision.
TEST(NumberTextTest, ParameterReportNumbers) {
    const float celsiusOffset = 273.15f;
    // The integers count tenths of a kelvin, and the division must happen in single precision to
    // give the same last digits as the expected texts.
    const float kelvin2981 = static_cast<float>(std::int16_t{2981}) / 10.0f;
    const float kelvin2732 = static_cast<float>(std::int16_t{2732}) / 10.0f;
    const float kelvin0 = static_cast<float>(std::int16_t{0}) / 10.0f;
    EXPECT_EQ(printItem(kelvin2981), " 298.1 ");
    // The subtraction uncovers the rounding of both operands: 298.1f is about 298.100006 and
    // 273.15f about 273.149994, so their difference is 24.950012 and the seventh digit shows it.
    EXPECT_EQ(printItem(kelvin2981 - celsiusOffset), " 24.95001 ");
    EXPECT_EQ(printItem(kelvin2732), " 273.2 ");
    // The same effect leaves 0.05001831, which needs eight decimals and therefore appears in
    // exponent form.
    EXPECT_EQ(printItem(kelvin2732 - celsiusOffset), " 5.001831E-02 ");
    EXPECT_EQ(printItem(kelvin0), " 0 ");
    EXPECT_EQ(printItem(kelvin0 - celsiusOffset), "-273.15 ");

    EXPECT_EQ(printItem(5.0f / 10.0f), " .5 ");
    EXPECT_EQ(printItem(10.0f / 10.0f), " 1 ");
    EXPECT_EQ(printItem(std::pow(2.0f, 2.0f)), " 4 ");
    EXPECT_EQ(printItem(std::pow(2.0f, 10.0f)), " 1024 ");
    // Neither 0.1 nor 0.002 is exact in binary, but the error lies beyond the seventh digit and
    // the trailing zeros are dropped.
    EXPECT_EQ(printItem(0.1f), " .1 ");
    EXPECT_EQ(printItem(0.002f), " .002 ");
    EXPECT_EQ(printItem(12.0f), " 12 ");
    EXPECT_EQ(printItem(1.5f), " 1.5 ");
}

// Samples as the converter computes them, through the file and echo forms.
TEST(NumberTextTest, OutputWriterColumns) {
    const float temperatureFactor = 0.08f;
    const float temperature3601 = 3601.0f * temperatureFactor;
    const float length1234 = 1234.0f * 0.002f;
    // The file columns carry their own padding, so only commas are put between them: eight, seven
    // and ten characters.
    EXPECT_EQ(templateText(1.0f, kFileTimeTemplate) + "," +
                  templateText(temperature3601, kFileTemperatureTemplate) + "," +
                  templateText(length1234, kFileLengthTemplate),
              "     1.0, 288.08,     2.468");
    // The doubled blanks before "sec" and "K" come from a literal blank at the end of those two
    // templates, in addition to the one in the unit text. Temperature and length also have one
    // more place before the point than in the file.
    EXPECT_EQ(templateText(1.0f, kEchoTimeTemplate) + " sec " +
                  templateText(temperature3601, kEchoTemperatureTemplate) + " K " +
                  templateText(length1234, kEchoLengthTemplate) + " um",
              "     1.0  sec   288.08  K       2.468 um");

    EXPECT_EQ(templateText(0.0f, kFileTimeTemplate), "     0.0");
    EXPECT_EQ(templateText(3413.0f * temperatureFactor, kFileTemperatureTemplate), " 273.04");
    EXPECT_EQ(templateText(0.0f, kFileLengthTemplate), "     0.000");
    EXPECT_EQ(templateText(0.1f * 3.0f, kFileTimeTemplate), "     0.3");
    EXPECT_EQ(templateText(1.0f * temperatureFactor, kFileTemperatureTemplate), "   0.08");
    EXPECT_EQ(templateText(1.0f * 0.002f, kFileLengthTemplate), "     0.002");
    EXPECT_EQ(templateText(-100.0f * temperatureFactor, kFileTemperatureTemplate), "  -8.00");
    EXPECT_EQ(templateText(-1234.0f * 0.1f, kFileLengthTemplate), "  -123.400");
    // The lowest 16-bit sample gives -2621.44; its minus and four digits need five places where
    // the template has four, hence the "%".
    EXPECT_EQ(templateText(-32768.0f * temperatureFactor, kFileTemperatureTemplate), "%-2621.44");

    // Layout 2 writes these plain texts with the sign blank taken off.
    const PlainCase rounded[] = {
        {288.08f, " 288.08"}, {2000.0f, " 2000"}, {0.08f, " .08"},     {0.002f, " .002"},
        {0.0f, " 0"},         {-8.0f, "-8"},      {-123.4f, "-123.4"}, {-2621.44f, "-2621.44"},
        {273.04f, " 273.04"}, {2.468f, " 2.468"},
    };
    for (const PlainCase& c : rounded) EXPECT_EQ(plainText(c.value), c.text) << c.text;
}

// The marks before and after the point are counted separately, and other characters around them
// become literals. Changing a template constant shifts the output columns, so their counts are
// fixed here.
TEST(NumberTextTest, TemplateParsing) {
    EXPECT_EQ(kFileTimeTemplate.integerPlaces, 6);
    EXPECT_EQ(kFileTimeTemplate.decimalPlaces, 1);
    EXPECT_EQ(kFileTimeTemplate.literalAfterLength, 0);
    EXPECT_EQ(kFileTemperatureTemplate.integerPlaces, 4);
    EXPECT_EQ(kFileTemperatureTemplate.decimalPlaces, 2);
    EXPECT_EQ(kFileLengthTemplate.integerPlaces, 6);
    EXPECT_EQ(kFileLengthTemplate.decimalPlaces, 3);
    EXPECT_EQ(kEchoTimeTemplate.integerPlaces, 6);
    EXPECT_EQ(kEchoTimeTemplate.decimalPlaces, 1);
    // The literal is compared through its stored length, without relying on a terminating null.
    EXPECT_EQ(std::string(kEchoTimeTemplate.literalAfter, kEchoTimeTemplate.literalAfterLength),
              " ");
    EXPECT_EQ(kEchoTemperatureTemplate.integerPlaces, 5);
    EXPECT_EQ(kEchoTemperatureTemplate.decimalPlaces, 2);
    EXPECT_EQ(kEchoTemperatureTemplate.literalAfterLength, 1);
    EXPECT_EQ(kEchoLengthTemplate.integerPlaces, 7);
    EXPECT_EQ(kEchoLengthTemplate.decimalPlaces, 3);
    EXPECT_EQ(kEchoLengthTemplate.literalAfterLength, 0);

    const NumTemplate literals = parseTemplate("T=##.# s");
    EXPECT_EQ(std::string(literals.literalBefore, literals.literalBeforeLength), "T=");
    EXPECT_EQ(std::string(literals.literalAfter, literals.literalAfterLength), " s");
    EXPECT_FALSE(parseTemplate("####").hasPoint);

    // Rejected are texts without a "#", without a place before the point or with a second point,
    // more than sixteen places on one side, and literals of nine characters.
    for (const char* bad : {"", "abc", ".##", "##.##.##", "#################",
                            "#.#################", "123456789#.#", "#.#123456789"}) {
        EXPECT_THROW(parseTemplate(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

// Every write form stays within kMaxNumberText, agrees with its string form,
// and fills its field exactly unless it overflows with a "%".
TEST(NumberTextTest, WriteFormsStayWithinTheirBound) {
    // Uses the limits in full: eight literal characters and sixteen places on each side of the
    // point, 49 characters in all.
    const NumTemplate widest = parseTemplate("12345678################.################12345678");
    const NumTemplate templates[] = {
        kFileTimeTemplate,        kFileTemperatureTemplate, kFileLengthTemplate, kEchoTimeTemplate,
        kEchoTemperatureTemplate, kEchoLengthTemplate,      parseTemplate("#"),  widest};
    constexpr char kSentinel = '\x7F';
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(20240611);
    for (int i = 0; i < 100000; ++i) {
        // Raw bit patterns spread over the exponent fields, so NaNs, infinities and huge
        // magnitudes turn up as well as ordinary numbers.
        const float value = fromBits(static_cast<std::uint32_t>(random()));
        // The spare bytes keep buffer[length] readable even when a text fills the whole bound.
        char buffer[kMaxNumberText + 16];
        std::memset(buffer, kSentinel, sizeof buffer);

        char* end = writePrintItem(buffer, value);
        ASSERT_LE(static_cast<std::size_t>(end - buffer), kMaxNumberText);
        ASSERT_EQ(std::string(buffer, end), printItem(value));

        for (const NumTemplate& tmpl : templates) {
            // Refilled before each template, because characters left by a longer text would
            // otherwise sit where the sentinel is expected.
            std::memset(buffer, kSentinel, sizeof buffer);
            end = writeTemplateText(buffer, value, tmpl);
            const std::size_t length = static_cast<std::size_t>(end - buffer);
            ASSERT_LE(length, kMaxNumberText);
            // An intact sentinel shows that nothing, not even a terminating null, was written at
            // the returned end.
            ASSERT_EQ(buffer[length], kSentinel);
            const std::string text(buffer, end);
            ASSERT_EQ(text, templateText(value, tmpl));
            const std::size_t width = static_cast<std::size_t>(
                tmpl.literalBeforeLength + tmpl.integerPlaces + (tmpl.hasPoint ? 1 : 0) +
                tmpl.decimalPlaces + tmpl.literalAfterLength);
            // None of these templates has "%" among its literals, so finding one means the field
            // overflowed and its width no longer applies.
            if (text.find('%') == std::string::npos) {
                ASSERT_EQ(length, width) << text;
            }
        }
    }
    char buffer[kMaxNumberText];
    EXPECT_EQ(std::string(buffer, writePrintItem(buffer, std::int16_t{-32768})), "-32768 ");
}

}  // namespace
}  // namespace keldran
