/*
 * Turns a measurement header into the text of its parameter report. Three section functions run in
 * a fixed order and append pieces through one ReportBuilder, which also carries the current
 * colour. A Failure raised on the way ends the sequence but keeps the pieces made so far. The
 * capture then joins the pieces into lines without their colours, and reportText converts those
 * line by line.
 */
#include "dataset/ParameterReport.h"

#include <cmath>
#include <cstdint>

#include "codepage/ReportText.h"
#include "dataset/SampleScaling.h"
#include "numtext/NumberText.h"

namespace keldran {

namespace {

// 0xDF is the code page's degree mark.
const char* const kRateUnits[3] = {
    "\xDF"
    "C/min.",
    "\xDF"
    "C/hr.",
    "\xDF"
    "C/sec."};
const char* const kHoldUnits[3] = {" min.", " hr.", " sec."};

// Appends to a report it only refers to, so the report must outlive it. A colour applies to the
// pieces added after it, until the next change.
class ReportBuilder {
  public:
    explicit ReportBuilder(ParameterReport& report) : report_(report) {}

    void text(std::string t) { report_.pieces.push_back({colour_, std::move(t), false}); }
    void line(std::string t) { report_.pieces.push_back({colour_, std::move(t), true}); }
    void item(int16_t value) { text(printItem(value)); }
    void item(float value) { text(printItem(value)); }
    void colour(int c) { colour_ = c; }

  private:
    ParameterReport& report_;
    int colour_ = kReportWhite;
};

// 2^(code + 2) seconds, the sum taken as a 16-bit integer. An exponent past
// the single range is an overflow; from -126 down the time counts as 0.
float derivativeTimeSeconds(int16_t code) {
    // The addition is done in int, so it cannot wrap: code 32766 gives 32768, which the next test
    // catches.
    const int exponent = code + 2;
    if (exponent > INT16_MAX)
        raiseFailure(FailureNumber::overflow, "recorder derivative time code overflows");
    // Code 125 gives 2^127, the last power a single holds; code 126 gives 128 and raises.
    if (exponent >= 128)
        raiseFailure(FailureNumber::overflow, "recorder derivative time beyond the single range");
    // Code -128 gives -126 and so 0, while code -127 still gives 2^-125.
    if (exponent <= -126) return 0.0f;
    return std::ldexp(1.0f, exponent);  // exact: a power of two
}

// The unit text of a code 0..2 ends its line; any other code writes nothing,
// so the next line continues on the same row.
void unit(ReportBuilder& r, int16_t code, const char* const (&units)[3]) {
    if (code >= 0 && code <= 2) r.line(units[code]);
}

void modeAndScales(ReportBuilder& r, const MeasurementHeader& h) {
    r.text(" TMAmode%=");
    r.item(h.TMAmode);
    // A mode other than 1 or 2 shows its number alone.
    if (h.TMAmode == 1) r.text(" = Low  :MACRO ");
    if (h.TMAmode == 2) r.text(" = High :MICRO ");
    r.text("    Resolution=");
    r.item(h.Resolution);
    r.line(" um");

    r.text(" Ch0RecSCALE=");
    r.item(h.Ch0RecSCALE);
    r.text(" Ch1RecSCALE=");
    r.item(h.Ch1RecSCALE);
    r.text(" Ch2RecSCALE=");
    r.item(h.Ch2RecSCALE);
    r.text(" Ch3RecSCALE=");
    r.line(printItem(h.Ch3RecSCALE));

    // Sixteen blanks set Ch1ExpRange under Ch1RecSCALE when the Ch0 item above takes three
    // characters, since its label takes thirteen.
    r.text(std::string(16, ' '));
    r.text(" Ch1ExpRange=");
    r.item(h.Ch1ExpRange);
    r.text(" Ch2ExpRange=");
    r.line(printItem(h.Ch2ExpRange));

    r.text(" TMA initial length=");
    r.item(h.TMAinitialLength);
    r.line(" um");
}

void timesAndTemperatures(ReportBuilder& r, const MeasurementHeader& h) {
    r.text(" Sampling Time=");
    // The header holds tenths of a second: 25 is shown as 2.5.
    r.item(static_cast<float>(h.SamplingTime) / 10.0f);
    r.text("sec.");
    r.text("   RecorderDerivativeTime=");
    // The argument is computed before item adds a piece, so a raise here leaves the label as the
    // last piece.
    r.item(derivativeTimeSeconds(h.RecorderDerivativeTime));
    r.line("sec.");

    r.text(" Heating and Cooling Rate=");
    r.item(h.HeatingCoolingRate);
    unit(r, h.HeatingCoolingRateUnit, kRateUnits);

    // Tenths of a kelvin: 2981 becomes 298.1 K, and the Celsius figure is taken from this single,
    // not from the integer.
    const float kelvin = static_cast<float>(h.TargetTemperature) / 10.0f;
    r.text(" Target Temperature =");
    r.item(kelvin);
    r.text("K,  ");
    r.item(kelvin - kZeroCelsiusSingleK);
    r.line(
        "\xDF"
        "C.");

    r.text(" Hold Time =");
    r.item(h.HoldTime);
    unit(r, h.HoldTimeUnit, kHoldUnits);
}

void sampleAndFiles(ReportBuilder& r, const MeasurementHeader& h) {
    r.text(" MeasDataPoint=");
    r.item(h.MeasDataPoint);
    r.text("Points   ");
    r.text(" MeasMode= ");
    r.line(h.MeasMode);

    r.colour(kReportGreen);
    r.text(" SampleName=");
    r.text(h.SampleName);
    r.line("  ");
    r.colour(kReportWhite);

    r.text(" SampleSize=");
    r.line(printItem(h.SampleSize));

    r.text(" SamplePan=");
    r.text(h.SamplePan);
    r.text("  and");
    r.text(" Atmosphere=");
    r.line(h.Atmosphere);

    r.text(" HcRateNum!=");
    r.item(h.HcRateNum);
    r.text(" Sampling Interval=");
    r.line(printItem(h.SamplingInterval));

    r.text(" Meassured Date=");
    r.text(h.MeasuredDate);
    r.text("   and Measured Time=");
    r.line(h.MeasuredTime);

    r.text(" OperaterName=");
    r.line(h.OperaterName);

    r.colour(kReportGreen);
    r.text(" Meas.File.Name=");
    r.text(h.MeasFileName);
    // The colour changes in the middle of a row, so only the measurement file's label and name are
    // green.
    r.colour(kReportWhite);
    r.text("     Blunk.File.Name=");
    r.line(h.BlankFileName);

    r.text(" Standard Sample Name=");
    r.text(h.StandardSampleName);
    r.text(" comments=");
    r.line(h.comments);

    r.text(" TMAstandardSampleCODE!=");
    r.item(h.TMAstandardSampleCODE);
    r.text(" Data Disk Name = ");
    r.text(h.DataDiskName);
    r.text(" UsedSystemVer$=");
    r.line(h.UsedSystemVer);
}

}  // namespace

ParameterReport parameterReport(const MeasurementHeader& header) {
    ParameterReport report;
    ReportBuilder builder(report);
    try {
        modeAndScales(builder, header);
        timesAndTemperatures(builder, header);
        sampleAndFiles(builder, header);
    } catch (const Failure& failure) {
        // The sections after the failing one are skipped. Only a Failure is kept as data; other
        // exceptions pass to the caller.
        report.stop = failure;
    }
    return report;
}

ReportCapture captureParameterReport(const MeasurementHeader& header) {
    ParameterReport report = parameterReport(header);
    ReportCapture capture;
    for (ReportPiece& piece : report.pieces) {
        capture.unfinished += piece.text;
        if (!piece.endsLine) continue;
        // One line may come from many pieces, and the piece that ends it closes the entry. The
        // move leaves the string's content unspecified, hence the clear before the next line is
        // gathered.
        capture.lines.push_back(std::move(capture.unfinished));
        capture.unfinished.clear();
    }
    // On a stop in the derivative time, unfinished holds the whole row begun with the sampling
    // time.
    capture.failure = std::move(report.stop);
    return capture;
}

std::string reportText(const ReportCapture& capture) {
    std::string text;
    for (const std::string& line : capture.lines) text += reportLineText(line) + "\n";
    if (!capture.unfinished.empty()) text += reportLineText(capture.unfinished) + "\n";
    return text;
}

}  // namespace keldran
