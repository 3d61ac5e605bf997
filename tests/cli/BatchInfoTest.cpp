// keldran --info: the parameter report as UTF-8 text, from the bytes the
// report writes; control bytes shown as pictures, Shift-JIS as characters.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

using batchtest::HeaderBytes;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using test::TempDir;
using test::writeFile;

// A header whose text fields hold escape sequences, a bell, CR and LF, DEL,
// the yen byte, half-width katakana, Shift-JIS pairs, a pair without a
// character and lead bytes that end a field.
std::string awkwardHeader(int16_t derivativeCode) {
    return HeaderBytes()
        .integer(6, 2)      // TMAmode
        .integer(8, 1)      // Ch0RecSCALE
        .integer(10, -2)    // Ch1RecSCALE
        .integer(12, 300)   // Ch2RecSCALE
        .integer(16, 5000)  // TMAinitialLength
        .integer(18, 5)     // SamplingTime
        .integer(20, derivativeCode)
        .integer(22, 10)    // HeatingCoolingRate
        .integer(24, 3)     // HeatingCoolingRateUnit: no text, no line end
        .integer(26, 2981)  // TargetTemperature
        .integer(28, 30)    // HoldTime
        .integer(30, 1)     // HoldTimeUnit: hours
        .integer(32, 3)     // MeasDataPoint
        .text(34, std::string("TMA\0\0\0", 6))
        .text(40,
              "\x8E\x8E\x97\xBF"
              "\x1B[31m"
              "\x07\x5C\xB1\x80\x0A\x0D\x7F"
              "AAA\x82")
        .real(60, 10.0f)
        .text(64, "Al pan          ")
        .text(80, "\x92\x82\x91\x66\x85\x40          ")
        .real(96, 1.5f)
        .real(100, 0.5f)
        .text(104, "26-11-03")
        .text(112, "14:32:05")
        .real(120, 2.5f)
        .text(128, "\xD4\xCF\xC0\xDE            ")
        .text(144, "CTRL.DM     ")
        .text(156, "BLANK.DM    ")
        .text(168, "QUARTZ      ")
        .text(180, "a\tb                 ")
        .text(204, "DISK        ")
        .text(216, "V3.0 \x81")
        .bytes();
}

const char* const kAwkwardFirstLines =
    " TMAmode%= 2  = High :MICRO     Resolution= .002  um\n"
    " Ch0RecSCALE= 1  Ch1RecSCALE=-2  Ch2RecSCALE= 300  Ch3RecSCALE= 0 \n"
    "                 Ch1ExpRange= 2.5  Ch2ExpRange= 0 \n"
    " TMA initial length= 5000  um\n";

const char* const kAwkwardReport =
    " Sampling Time= .5 sec.   RecorderDerivativeTime= 8 sec.\n"
    " Heating and Cooling Rate= 10  Target Temperature = 298.1 K,   24.95001 ﾟC.\n"
    " Hold Time = 30  hr.\n"
    " MeasDataPoint= 3 Points    MeasMode= TMA␀␀␀\n"
    " SampleName=試料␛[31m␇¥ｱ\uFFFD␊␍␡AAA〓 \n"
    " SampleSize= 10 \n"
    " SamplePan=Al pan            and Atmosphere=窒素〓          \n"
    " HcRateNum!= 1.5  Sampling Interval= .5 \n"
    " Meassured Date=26-11-03   and Measured Time=14:32:05\n"
    " OperaterName=ﾔﾏﾀﾞ            \n"
    " Meas.File.Name=CTRL.DM          Blunk.File.Name=BLANK.DM    \n"
    " Standard Sample Name=QUARTZ       comments=a␉b                 \n"
    " TMAstandardSampleCODE!= 0  Data Disk Name = DISK         UsedSystemVer$=V3.0 \uFFFD\n";

TEST(BatchInfo, ShowsControlBytesAndShiftJisFieldsAsText) {
    TempDir dir;
    writeFile(dir / "CTRL.DM", awkwardHeader(1));
    const ProgramRun run = runKeldran("--info ctrl", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(kAwkwardFirstLines) + kAwkwardReport);
    EXPECT_EQ(run.err, "");
}

// As `head` does: a blank line before every title but the first.
TEST(BatchInfo, SeveralDataSetsEachGetATitle) {
    TempDir dir;
    writeFile(dir / "A.DM", simpleHeader(1, 10, 7));
    writeFile(dir / "B.dm", simpleHeader(2, 10, 7));
    const ProgramRun run = runKeldran("--info A.DM b", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string titleB = "\n\n==> B.dm <==\n";
    ASSERT_EQ(run.out.rfind("==> A.DM <==\n", 0), 0u) << run.out;
    const size_t atB = run.out.find(titleB);
    ASSERT_NE(atB, std::string::npos) << run.out;
    const std::string firstOfA = " TMAmode%= 1  = Low  :MACRO     Resolution= .1  um\n";
    const std::string firstOfB = " TMAmode%= 2  = High :MICRO     Resolution= .002  um\n";
    EXPECT_EQ(run.out.substr(13, firstOfA.size()), firstOfA);
    EXPECT_EQ(run.out.substr(atB + titleB.size(), firstOfB.size()), firstOfB);
    // 18 lines each: the titles and the blank line aside, nothing else is written.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 + 1 + 2 * 18);
}

TEST(BatchInfo, AReportThatCannotBeCompletedStopsWhereItStoppedAndFails) {
    TempDir dir;
    writeFile(dir / "CTRL.DM", awkwardHeader(126));  // 2^128 is beyond the single range
    writeFile(dir / "GOOD.DM", simpleHeader(1, 10, 7));
    const ProgramRun run = runKeldran("--info CTRL.DM NONE GOOD", dir.path());
    EXPECT_EQ(run.status, 1);
    const std::string expectedStart = std::string("==> CTRL.DM <==\n") + kAwkwardFirstLines +
                                      " Sampling Time= .5 sec.   RecorderDerivativeTime=\n"
                                      "\n==> GOOD.DM <==\n";
    EXPECT_EQ(run.out.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 + 1 + 4 + 1 + 18);
    ASSERT_NE(run.err.find("\n"), std::string::npos);
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first.rfind("keldran: the parameter report of CTRL.DM stops: ", 0), 0u) << first;
    EXPECT_EQ(run.err.substr(first.size() + 1),
              "keldran: cannot open header file NONE.DM: no such file or directory\n");
}

}  // namespace
}  // namespace keldran
