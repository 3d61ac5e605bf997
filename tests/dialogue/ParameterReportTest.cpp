// The parameter report as it lands on the screen model: its rows, colours,
// the display values worked out in single precision, unit codes that join
// lines, the 80-column lines and the derivative-time overflow.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dataset/HeaderFile.h"
#include "dialogue/ReportScreen.h"
#include "ground/Failure.h"
#include "support/ScriptedPort.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowColours;
using test::rowText;

// One digit per column, as rowColours returns them, so green and white must add up to the 80
// columns of a row.
std::string colours(int green, int white) {
    return std::string(green, '2') + std::string(white, '7');
}
const std::string kAllWhite(80, '7');

// The base header that the tests vary. Texts are padded with blanks to their full width, 6 to 20
// bytes, because the report prints them with their padding and the expected columns depend on it.
// Changing a value here changes the rows expected in several tests.
MeasurementHeader sampleHeader() {
    MeasurementHeader h;
    h.TMAmode = 1;
    h.Resolution = 0.1f;
    // The four scales cover a positive, a negative, a zero and the largest value: a number is
    // printed with a blank or a minus sign before it and a blank after it.
    h.Ch0RecSCALE = 10;
    h.Ch1RecSCALE = -20;
    h.Ch2RecSCALE = 0;
    h.Ch3RecSCALE = 32767;
    h.Ch1ExpRange = 2.5f;
    h.Ch2ExpRange = -0.25f;
    h.TMAinitialLength = 1500;
    h.SamplingTime = 5;
    // A power of two and not a number of seconds: the report shows 2^(code + 2), so 8 becomes 1024
    // sec.
    h.RecorderDerivativeTime = 8;
    h.HeatingCoolingRate = 10;
    h.HeatingCoolingRateUnit = 0;
    // Tenths of a kelvin, shown as 298.1 K.
    h.TargetTemperature = 2981;
    h.HoldTime = 30;
    h.HoldTimeUnit = 1;
    h.MeasDataPoint = 1000;
    h.MeasMode = "TMA   ";
    h.SampleName = "Quartz glass rod    ";
    h.SampleSize = 10.0f;
    h.SamplePan = "Pt pan          ";
    h.Atmosphere = "Air             ";
    h.HcRateNum = 1.0f;
    h.SamplingInterval = 0.5f;
    h.MeasuredDate = "98-04-08";
    h.MeasuredTime = "13:45:00";
    h.OperaterName = "K.Tanaka        ";
    h.MeasFileName = "QUARTZ01.DM ";
    h.BlankFileName = "BLANK01.DM  ";
    h.StandardSampleName = "SILICA      ";
    h.comments = "first run           ";
    h.TMAstandardSampleCODE = 0.0f;
    h.DataDiskName = "DATA DISK 1 ";
    h.UsedSystemVer = "Ver301";
    return h;
}

// The console holds a bare pointer to port. Declared in this order, port is built before the
// console and destroyed after it.
struct Report : ::testing::Test {
    test::ScriptedPort port;
    Console c;

    Report() { c.port = &port; }
    // The report starts wherever the cursor stands, so a test that shows several must clear the
    // screen between them.
    void show(const MeasurementHeader& h) { showParameterReport(c, h); }
    std::string row(int r) const { return rowText(c.screen, r); }
};

TEST_F(Report, WritesEighteenLinesWithGreenNameAndFile) {
    show(sampleHeader());
    // The literals are split after \xDF because the C that follows is a hex digit and would be
    // read as part of the escape. Closing blanks of a row are left out here, as rowText drops
    // them.
    const std::string expected[] = {
        " TMAmode%= 1  = Low  :MACRO     Resolution= .1  um",
        " Ch0RecSCALE= 10  Ch1RecSCALE=-20  Ch2RecSCALE= 0  Ch3RecSCALE= 32767",
        "                 Ch1ExpRange= 2.5  Ch2ExpRange=-.25",
        " TMA initial length= 1500  um",
        " Sampling Time= .5 sec.   RecorderDerivativeTime= 1024 sec.",
        " Heating and Cooling Rate= 10 \xDF"
        "C/min.",
        " Target Temperature = 298.1 K,   24.95001 \xDF"
        "C.",
        " Hold Time = 30  hr.",
        " MeasDataPoint= 1000 Points    MeasMode= TMA",
        " SampleName=Quartz glass rod",
        " SampleSize= 10",
        " SamplePan=Pt pan            and Atmosphere=Air",
        " HcRateNum!= 1  Sampling Interval= .5",
        " Meassured Date=98-04-08   and Measured Time=13:45:00",
        " OperaterName=K.Tanaka",
        " Meas.File.Name=QUARTZ01.DM      Blunk.File.Name=BLANK01.DM",
        " Standard Sample Name=SILICA       comments=first run",
        " TMAstandardSampleCODE!= 0  Data Disk Name = DATA DISK 1  UsedSystemVer$=Ver301",
    };
    for (int r = 1; r <= 18; ++r) {
        EXPECT_EQ(row(r), expected[r - 1]) << "row " << r;
        // Green: the sample name line with its two trailing blanks, and the
        // measurement file name up to its last byte.
        const std::string want = r == 10 ? colours(34, 46) : r == 16 ? colours(28, 52) : kAllWhite;
        // Row 10 has 12 columns of label, 20 of name and 2 blanks, which makes 34 green; row 16
        // has 16 of label and 12 of file name, which makes 28. Checking whole rows also shows that
        // green does not run on into the rest of the line.
        EXPECT_EQ(rowColours(c.screen, r), want) << "row " << r;
    }
    EXPECT_EQ(row(19), "");
    // The last line ends with a line end, so whatever is written next starts on a row of its own.
    EXPECT_EQ(c.screen.nextRow(), 19);
    EXPECT_EQ(c.screen.nextColumn(), 1);
    EXPECT_EQ(c.screen.colour(), 7);
}

TEST_F(Report, ModeLineNamesTheSensitivityOrOnlyTheResolution) {
    struct Case {
        int16_t mode;
        float resolution;
        const char* line;
    };
    // Modes 1 and 2 have a name; with another mode that part drops out and the resolution follows
    // at once. The resolution comes from the header even then, as mode -1 with .002 shows.
    const Case cases[] = {
        {1, 0.1f, " TMAmode%= 1  = Low  :MACRO     Resolution= .1  um"},
        {2, 0.002f, " TMAmode%= 2  = High :MICRO     Resolution= .002  um"},
        {0, 0.1f, " TMAmode%= 0     Resolution= .1  um"},  // carried from an earlier header
        {0, 0.0f, " TMAmode%= 0     Resolution= 0  um"},
        {-1, 0.002f, " TMAmode%=-1     Resolution= .002  um"},
    };
    for (const Case& k : cases) {
        MeasurementHeader h = sampleHeader();
        h.TMAmode = k.mode;
        h.Resolution = k.resolution;
        // Without this the next report would start below the first one, and row 1 would still show
        // the old line.
        clearScreen(c);
        show(h);
        EXPECT_EQ(row(1), k.line);
    }
}

TEST_F(Report, TimesAreSingleValues) {
    struct Case {
        int16_t samplingTime;
        int16_t derivativeCode;
        const char* line;
    };
    // The sampling time is in tenths of a second. The derivative time is 2^(code + 2): code 0
    // gives 4, -1 gives 2, and 125 gives 2^127, the largest power of two a single can hold. Code
    // -127 gives 2^-125 and is still shown.
    const Case cases[] = {
        {10, 0, " Sampling Time= 1 sec.   RecorderDerivativeTime= 4 sec."},
        {5, 1, " Sampling Time= .5 sec.   RecorderDerivativeTime= 8 sec."},
        {0, 8, " Sampling Time= 0 sec.   RecorderDerivativeTime= 1024 sec."},
        {-1, -1, " Sampling Time=-.1 sec.   RecorderDerivativeTime= 2 sec."},
        {32767, 125, " Sampling Time= 3276.7 sec.   RecorderDerivativeTime= 1.701412E+38 sec."},
        {-32768, -127, " Sampling Time=-3276.8 sec.   RecorderDerivativeTime= 2.350989E-38 sec."},
        // From 2^-126 down the time is shown as 0.
        {5, -128, " Sampling Time= .5 sec.   RecorderDerivativeTime= 0 sec."},
        {5, -32768, " Sampling Time= .5 sec.   RecorderDerivativeTime= 0 sec."},
    };
    for (const Case& k : cases) {
        MeasurementHeader h = sampleHeader();
        h.SamplingTime = k.samplingTime;
        h.RecorderDerivativeTime = k.derivativeCode;
        clearScreen(c);
        show(h);
        EXPECT_EQ(row(5), k.line) << "code " << k.derivativeCode;
    }
}

TEST_F(Report, TargetTemperatureInKelvinAndCelsius) {
    struct Case {
        int16_t tenthsKelvin;
        const char* line;
    };
    // The Celsius value is the single difference from 273.15, and its rounding error is part of
    // the expected text: 298.1 - 273.15 gives 24.95001, where double precision would print 24.95.
    // Near zero the seven digits no longer fit behind the point, so 273.2 K gives an exponent
    // form.
    const Case cases[] = {
        {2981,
         " Target Temperature = 298.1 K,   24.95001 \xDF"
         "C."},
        {2732,
         " Target Temperature = 273.2 K,   5.001831E-02 \xDF"
         "C."},
        {0,
         " Target Temperature = 0 K,  -273.15 \xDF"
         "C."},
        {2731,
         " Target Temperature = 273.1 K,  -4.998779E-02 \xDF"
         "C."},
    };
    for (const Case& k : cases) {
        MeasurementHeader h = sampleHeader();
        h.TargetTemperature = k.tenthsKelvin;
        clearScreen(c);
        show(h);
        EXPECT_EQ(row(7), k.line);
    }
}

// Unknown unit codes write no unit and no line end: the next line follows on the row.
TEST_F(Report, UnitCodesEndTheirLinesOrJoinTheNext) {
    // rows holds rows 6 to 8 of the screen, whatever lines have landed there; rowsUsed is the
    // number of rows the whole report takes.
    struct Case {
        int16_t rateUnit;
        int16_t holdUnit;
        std::string rows[3];
        int rowsUsed;
    };
    // Codes 0, 1 and 2 mean minutes, hours and seconds for both units, with code 0 of the rate
    // covered by the base header. In the last case both units are unknown, so two line ends are
    // missing and the report takes 16 rows instead of 18.
    const Case cases[] = {
        {1,
         2,
         {" Heating and Cooling Rate= 10 \xDF"
          "C/hr.",
          " Target Temperature = 298.1 K,   24.95001 \xDF"
          "C.",
          " Hold Time = 30  sec."},
         18},
        {2,
         0,
         {" Heating and Cooling Rate= 10 \xDF"
          "C/sec.",
          " Target Temperature = 298.1 K,   24.95001 \xDF"
          "C.",
          " Hold Time = 30  min."},
         18},
        {3,
         -1,
         {" Heating and Cooling Rate= 10  Target Temperature = 298.1 K,   24.95001 \xDF"
          "C.",
          " Hold Time = 30  MeasDataPoint= 1000 Points    MeasMode= TMA",
          " SampleName=Quartz glass rod"},
         16},
    };
    for (const Case& k : cases) {
        MeasurementHeader h = sampleHeader();
        h.HeatingCoolingRateUnit = k.rateUnit;
        h.HoldTimeUnit = k.holdUnit;
        clearScreen(c);
        show(h);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row(6 + i), k.rows[i]) << "units " << k.rateUnit << "/" << k.holdUnit;
        // Shows that the joined lines pull up everything after them, not just the three rows
        // compared above.
        EXPECT_EQ(c.screen.nextRow(), k.rowsUsed + 1);
    }
}

TEST_F(Report, EightyColumnLinesEndWithoutAnEmptyRow) {
    MeasurementHeader h = sampleHeader();
    // The widest value in all four places: 13 columns of label, 6 of number and a closing blank
    // make 20 each, 80 together. The row is then exactly full, and a line end that moved on twice
    // would push the next line to row 4.
    h.Ch0RecSCALE = h.Ch1RecSCALE = h.Ch2RecSCALE = h.Ch3RecSCALE = -32768;
    show(h);
    EXPECT_EQ(row(2),
              " Ch0RecSCALE=-32768  Ch1RecSCALE=-32768  Ch2RecSCALE=-32768  Ch3RecSCALE=-32768");
    EXPECT_EQ(row(2).size(), 79u);  // and the item's blank in column 80
    EXPECT_EQ(row(3), "                 Ch1ExpRange= 2.5  Ch2ExpRange=-.25");
}

TEST_F(Report, LastLineFitsOrWrapsWithTheCodeWidth) {
    const std::string start = " TMAstandardSampleCODE!=";
    const std::string end = " Data Disk Name = DATA DISK 1  UsedSystemVer$=Ver301";
    struct Case {
        float code;
        // The number as printed, with its leading and closing blank, so its length is the width
        // that varies between the cases.
        const char* item;
        int nextRow;
    };
    // The fixed text takes 24 columns before the number and 52 after it. " 0 " makes 79, " 12 "
    // makes 80 and " 1.5 " makes 81, which puts one character on row 19 and the next line on row
    // 20.
    const Case cases[] = {
        {0.0f, " 0 ", 19},    // 79 columns
        {12.0f, " 12 ", 19},  // 80: the line end moves one row only
        {1.5f, " 1.5 ", 20},  // 81: the last blank wraps
    };
    for (const Case& k : cases) {
        MeasurementHeader h = sampleHeader();
        h.TMAstandardSampleCODE = k.code;
        clearScreen(c);
        show(h);
        const std::string line = start + k.item + end;
        std::array<char, kScreenColumns> buffer;
        // Reads the raw 80 bytes rather than row(), which drops closing blanks and so could not
        // show that the rest of the row is blank.
        EXPECT_EQ(std::string(c.screen.rowBytes(18, buffer)),
                  (line + std::string(80, ' ')).substr(0, 80));
        EXPECT_EQ(row(19), line.size() > 80 ? line.substr(80) : "") << k.item;
        EXPECT_EQ(c.screen.nextRow(), k.nextRow) << k.item;
        EXPECT_EQ(c.screen.nextColumn(), 1);
    }
}

// Text members reach the screen as stored: zero bytes and other control
// codes are the screen's to show.
TEST_F(Report, AllZeroHeaderShowsZeroRunsAndTheFirstUnits) {
    MeasurementHeader h;
    // Built by count, since a literal would end at its first zero byte. Each text gets its full
    // width, as the report prints what the string holds and an empty one would shift the columns.
    h.MeasMode = std::string(6, '\0');
    h.SampleName = std::string(20, '\0');
    h.SamplePan = h.Atmosphere = h.OperaterName = std::string(16, '\0');
    h.MeasuredDate = h.MeasuredTime = std::string(8, '\0');
    h.MeasFileName = h.BlankFileName = h.StandardSampleName = h.DataDiskName =
        std::string(12, '\0');
    h.comments = std::string(20, '\0');
    h.UsedSystemVer = std::string(6, '\0');
    show(h);
    const std::string z6(6, '\0'), z12(12, '\0'), z20(20, '\0');
    EXPECT_EQ(row(1), " TMAmode%= 0     Resolution= 0  um");
    EXPECT_EQ(row(6),
              " Heating and Cooling Rate= 0 \xDF"
              "C/min.");
    EXPECT_EQ(row(7),
              " Target Temperature = 0 K,  -273.15 \xDF"
              "C.");
    EXPECT_EQ(row(8), " Hold Time = 0  min.");
    // Zero bytes are not blanks, so they stay at the end of the row text and can be compared.
    EXPECT_EQ(row(9), " MeasDataPoint= 0 Points    MeasMode= " + z6);
    EXPECT_EQ(row(10), " SampleName=" + z20);
    EXPECT_EQ(row(16), " Meas.File.Name=" + z12 + "     Blunk.File.Name=" + z12);
    EXPECT_EQ(row(17), " Standard Sample Name=" + z12 + " comments=" + z20);
    EXPECT_EQ(row(18),
              " TMAstandardSampleCODE!= 0  Data Disk Name = " + z12 + " UsedSystemVer$=" + z6);
}

TEST_F(Report, ControlBytesInTextsAreLeftToTheScreen) {
    MeasurementHeader h = sampleHeader();
    // Six bytes, the width of the field. Byte 7 rings the bell and takes no column, while \x1B and
    // \x01 each fill a cell, so the row holds five of the six, the last a blank that rowText
    // drops.
    h.MeasMode = "A\x07\x1B\x01Z ";
    show(h);
    EXPECT_EQ(row(9), " MeasDataPoint= 1000 Points    MeasMode= A\x1B\x01Z");
    EXPECT_EQ(c.screen.bellCount(), 1u);
}

// The time would overflow the 16-bit sum or the single range: the report stops
// right after the name and raises an overflow, which the armed trap ends as
// "not found".
TEST_F(Report, DerivativeTimeOverflowStopsAfterItsName) {
    // The exponent is code + 2. 126 gives 2^128, just beyond the single range, and 32766 gives
    // 32768, just beyond 16 bits; 125 is the last code that can be shown.
    for (int16_t code :
         {int16_t{126}, int16_t{127}, int16_t{1000}, int16_t{32766}, int16_t{32767}}) {
        MeasurementHeader h = sampleHeader();
        h.RecorderDerivativeTime = code;
        clearScreen(c);
        try {
            show(h);
            // Reached when the report returns normally; without it a missing overflow would let
            // the test pass this point unnoticed.
            ADD_FAILURE() << "no failure for code " << code;
        } catch (const Failure& f) {
            EXPECT_EQ(numberOf(f.number), 6) << code;
        }
        // The name is already on the screen when the value is worked out, so the row breaks off
        // after the equals sign.
        EXPECT_EQ(row(5), " Sampling Time= .5 sec.   RecorderDerivativeTime=") << code;
        EXPECT_EQ(row(6), "");
        EXPECT_EQ(c.screen.nextRow(), 5);
        // The 49 characters written leave the cursor at column 50 of row 5, with no line end, so a
        // message that follows starts from there.
        EXPECT_EQ(c.screen.nextColumn(), 50);
    }
}

}  // namespace
}  // namespace keldran
