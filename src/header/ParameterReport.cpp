/*
 * Writes a measurement header to the console as a parameter listing, in three blocks: mode and
 * scales, times and temperatures, then sample and file details. Each row is built from labels and
 * values with writeText and writeItem, and ended by writeLine. Numbers take the printItem form, so
 * a sign position and a trailing blank are part of the layout. The only state carried between the
 * blocks is the console's open row and colour.
 */
#include <cmath>
#include <cstdint>
#include <string>

#include "flow/Failure.h"
#include "header/HeaderReader.h"
#include "numtext/NumberText.h"

namespace keldran {

namespace {

constexpr int kOverflow = 6;
constexpr int kGreen = 2;
constexpr int kWhite = 7;
// 0xDF is the code page's degree mark.
const char* const kRateUnits[3] = {
    "\xDF"
    "C/min.",
    "\xDF"
    "C/hr.",
    "\xDF"
    "C/sec."};
const char* const kHoldUnits[3] = {" min.", " hr.", " sec."};

// The overload follows the member's type: integers keep their digits, singles are cut to seven
// significant ones.
void writeItem(Console& c, int16_t value) {
    writeText(c, printItem(value));
}
void writeItem(Console& c, float value) {
    writeText(c, printItem(value));
}

// 2^(code + 2) seconds, the sum taken as a 16-bit integer. An exponent past
// the single range is an overflow; from -126 down the time counts as 0.
float derivativeTimeSeconds(int16_t code) {
    const int exponent = code + 2;
    // The sum is made in int, so codes 32766 and 32767 arrive here as 32768 and 32769 instead of
    // wrapping to negative exponents and passing for tiny times.
    if (exponent > INT16_MAX) raiseFailure(kOverflow, "recorder derivative time code overflows");
    if (exponent >= 128)
        raiseFailure(kOverflow, "recorder derivative time beyond the single range");
    if (exponent <= -126) return 0.0f;
    // Exponents -125 to 127 get here: code 3 gives 2^5 = 32 seconds, code -2 gives 1.
    return std::ldexp(1.0f, exponent);  // exact: a power of two
}

// The unit text of a code 0..2 ends its line; any other code writes nothing,
// so the next line continues on the same row.
void writeUnit(Console& c, int16_t code, const char* const (&units)[3]) {
    if (code >= 0 && code <= 2) writeLine(c, units[code]);
}

void writeModeAndScales(Console& c, const MeasurementHeader& h) {
    writeText(c, " TMAmode%=");
    writeItem(c, h.TMAmode);
    // A mode other than 1 or 2 shows its number alone.
    if (h.TMAmode == 1) writeText(c, " = Low  :MACRO ");
    if (h.TMAmode == 2) writeText(c, " = High :MICRO ");
    writeText(c, "    Resolution=");
    writeItem(c, h.Resolution);
    writeLine(c, " um");

    writeText(c, " Ch0RecSCALE=");
    writeItem(c, h.Ch0RecSCALE);
    writeText(c, " Ch1RecSCALE=");
    writeItem(c, h.Ch1RecSCALE);
    writeText(c, " Ch2RecSCALE=");
    writeItem(c, h.Ch2RecSCALE);
    writeText(c, " Ch3RecSCALE=");
    writeLine(c, printItem(h.Ch3RecSCALE));

    writeText(c, std::string(16, ' '));
    writeText(c, " Ch1ExpRange=");
    writeItem(c, h.Ch1ExpRange);
    writeText(c, " Ch2ExpRange=");
    writeLine(c, printItem(h.Ch2ExpRange));

    writeText(c, " TMA initial length=");
    writeItem(c, h.TMAinitialLength);
    writeLine(c, " um");
}

void writeTimesAndTemperatures(Console& c, const MeasurementHeader& h) {
    writeText(c, " Sampling Time=");
    // Stored in tenths of a second: 15 shows as 1.5.
    writeItem(c, static_cast<float>(h.SamplingTime) / 10.0f);
    writeText(c, "sec.");
    writeText(c, "   RecorderDerivativeTime=");
    // The label is already written when an overflowing code raises its failure here.
    writeItem(c, derivativeTimeSeconds(h.RecorderDerivativeTime));
    writeLine(c, "sec.");

    writeText(c, " Heating and Cooling Rate=");
    writeItem(c, h.HeatingCoolingRate);
    writeUnit(c, h.HeatingCoolingRateUnit, kRateUnits);

    // Stored in tenths of a kelvin. The Celsius value is subtracted in single precision, and the
    // rounding can show: 3000 gives 300 K and 26.85001 C.
    const float kelvin = static_cast<float>(h.TargetTemperature) / 10.0f;
    writeText(c, " Target Temperature =");
    writeItem(c, kelvin);
    writeText(c, "K,  ");
    writeItem(c, kelvin - 273.15f);
    // The literal is split because a hex escape takes every hex digit that follows, and the C
    // would become part of it; kRateUnits does the same.
    writeLine(c,
              "\xDF"
              "C.");

    writeText(c, " Hold Time =");
    writeItem(c, h.HoldTime);
    // With a unit code outside 0..2 the row stays open past this function, and the MeasDataPoint
    // label lands on it.
    writeUnit(c, h.HoldTimeUnit, kHoldUnits);
}

// Text members go out as the bytes they hold; the screen decides how
// control bytes show.
void writeSampleAndFiles(Console& c, const MeasurementHeader& h) {
    writeText(c, " MeasDataPoint=");
    writeItem(c, h.MeasDataPoint);
    writeText(c, "Points   ");
    writeText(c, " MeasMode= ");
    writeLine(c, h.MeasMode);

    setColor(c, kGreen);
    writeText(c, " SampleName=");
    writeText(c, h.SampleName);
    writeLine(c, "  ");
    setColor(c, kWhite);

    writeText(c, " SampleSize=");
    writeLine(c, printItem(h.SampleSize));

    writeText(c, " SamplePan=");
    writeText(c, h.SamplePan);
    writeText(c, "  and");
    writeText(c, " Atmosphere=");
    writeLine(c, h.Atmosphere);

    writeText(c, " HcRateNum!=");
    writeItem(c, h.HcRateNum);
    writeText(c, " Sampling Interval=");
    writeLine(c, printItem(h.SamplingInterval));

    writeText(c, " Meassured Date=");
    writeText(c, h.MeasuredDate);
    writeText(c, "   and Measured Time=");
    writeLine(c, h.MeasuredTime);

    writeText(c, " OperaterName=");
    writeLine(c, h.OperaterName);

    // Green covers only the measurement file's name; white returns in mid-row, before the second
    // file name.
    setColor(c, kGreen);
    writeText(c, " Meas.File.Name=");
    writeText(c, h.MeasFileName);
    setColor(c, kWhite);
    writeText(c, "     Blunk.File.Name=");
    writeLine(c, h.BlankFileName);

    writeText(c, " Standard Sample Name=");
    writeText(c, h.StandardSampleName);
    writeText(c, " comments=");
    writeLine(c, h.comments);

    writeText(c, " TMAstandardSampleCODE!=");
    writeItem(c, h.TMAstandardSampleCODE);
    writeText(c, " Data Disk Name = ");
    writeText(c, h.DataDiskName);
    writeText(c, " UsedSystemVer$=");
    writeLine(c, h.UsedSystemVer);
}

}  // namespace

// The order of the calls is the order of the rows. Nothing here clears the screen, so the listing
// starts where the console's output stands.
void showParameterReport(Console& console, const MeasurementHeader& header) {
    writeModeAndScales(console, header);
    writeTimesAndTemperatures(console, header);
    writeSampleAndFiles(console, header);
}

}  // namespace keldran
