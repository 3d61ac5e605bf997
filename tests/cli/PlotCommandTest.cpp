// keldran plot as a process: pictures of the size asked, text plots that
// fit the window, and no picture at all when a data set cannot be read.
#include <gtest/gtest.h>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using batchtest::entriesOf;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;

// A rising ramp: 320 K to 480 K, 0 to 160 um.
void writeRamp(const TempDir& dir, const std::string& base, int points = 400) {
    std::vector<int16_t> c0, c1;
    for (int i = 0; i < points; ++i) {
        // At the default 400 points the last sample is 4000 + 5 * 399 = 5995 here and 4 * 399 =
        // 1596 below. The counts fit int16_t up to 5754 points; with 0 points both channels are
        // empty, as the EMPTY data set needs.
        c0.push_back(static_cast<int16_t>(4000 + 5 * i));
        c1.push_back(static_cast<int16_t>(4 * i));
    }
    writeDataSet(dir.path(), base, simpleHeader(1, 5, static_cast<int16_t>(points)), c0, c1);
}

// The caller must make sure that four bytes follow `at`.
uint32_t bigEndian(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits: 00 00
    // 02 80 gives 2, then 2 * 256 + 128 = 640.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(PlotCommand, UsageErrorsExitWithTwoAndDrawNothing) {
    // The two large sizes have sides within 16 to 32767, so it is the product that refuses them;
    // 10001x10000 is only 10000 pixels over the limit.
    const char* kCases[][2] = {
        {"-o ramp.gif R", "the picture must be a .svg, .png or .pdf file, not 'ramp.gif'"},
        {"--size 10x10 R", "--size must be WIDTHxHEIGHT, each 16 to 32767, not '10x10'"},
        {"--size 32767x32767 R",
         "--size 32767x32767 is 1073676289 pixels, more than the 100000000 a picture may have"},
        {"--size 10001x10000 R",
         "--size 10001x10000 is 100010000 pixels, more than the 100000000 a picture may have"},
        {"--x heat R", "--x must be temperature or time, not 'heat'"},
        {"--x time --tg auto R", "--cte and --tg need --x temperature"},
        {"-o r.png", "no data set named"},
    };
    TempDir dir;
    writeRamp(dir, "R");
    // R is a readable data set, so the arguments alone cause the errors; the listing taken here is
    // compared after the last case and shows a picture or temporary left by one of them.
    const auto before = entriesOf(dir.path());
    for (const auto& c : kCases) {
        const ProgramRun run = runKeldran(std::string("plot ") + c[0], dir.path());
        EXPECT_EQ(run.status, 2) << c[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("keldran: ") + c[1] +
                               "\nTry 'keldran plot --help' for more information.\n");
    }
    EXPECT_EQ(entriesOf(dir.path()), before);
}

TEST(PlotCommand, APictureOfTheSizeAskedInEachFormat) {
    TempDir dir;
    writeRamp(dir, "R");
    writeRamp(dir, "S");
    ProgramRun run = runKeldran("plot -o ramp.png --size 640x480 --cte 340:400 R S", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string png = readFile(dir / "ramp.png");
    // The width and height are read from bytes 16 to 23, after the 8-byte signature and the length
    // and type of the first chunk, so a shorter file must stop the test here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(bigEndian(png, 16), 640u);
    EXPECT_EQ(bigEndian(png, 20), 480u);
    // Status 1 and not 2 shows that the upper-case .SVG passed as a picture name and the run got
    // as far as the data.
    run = runKeldran("plot -o ramp.SVG --celsius --y strain R", dir.path());
    EXPECT_EQ(run.status, 1);  // no initial length in this header: no strain
    EXPECT_NE(run.err.find("no initial length"), std::string::npos) << run.err;
    run = runKeldran("plot -o ramp.pdf --x time R", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir / "ramp.pdf").substr(0, 5), "%PDF-");
    // Temporary files have names that start with a dot; none may be left after the two good runs
    // or the failed one.
    for (const std::string& name : entriesOf(dir.path())) EXPECT_NE(name[0], '.') << name;
}

TEST(PlotCommand, AMissingDataSetMeansNoPicture) {
    TempDir dir;
    writeRamp(dir, "R");
    // R comes first and can be read, so a program that drew what it had so far would leave a
    // picture here.
    const ProgramRun run = runKeldran("plot -o ramp.png R MISSING", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldran: cannot open header file MISSING.DM: no such file or directory\n");
    EXPECT_FALSE(fs::exists(dir / "ramp.png"));
}

// An SVG the disk cannot hold, written as it is made, keeps the old file,
// of one data set or of curves read twice.
TEST(PlotCommand, APictureTheDiskCannotHoldKeepsTheOldFile) {
    TempDir dir;
    // 2000 samples make the picture outgrow the one block that ulimit allows.
    writeRamp(dir, "R", 2000);
    writeRamp(dir, "S", 2000);
    for (const std::string arguments : {"x.svg R", "x.svg R S"}) {
        const std::string name = arguments.substr(0, 5);
        test::writeFile(dir / name, "an earlier picture\n");
        const ProgramRun run = runKeldran("plot -o " + arguments, dir.path(), "ulimit -f 1; ");
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.err, "keldran: cannot write output file " + name + ": file too large\n")
            << arguments;
        EXPECT_EQ(readFile(dir / name), "an earlier picture\n") << arguments;
        // With the old file gone, the listing after the loop holds only the data sets, and a
        // partly written temporary would show up in it.
        fs::remove(dir / name);
    }
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{"R.0", "R.1", "R.DM", "S.0", "S.1", "S.DM"}));
}

TEST(PlotCommand, ATextPlotFillsTheWindowItIsTold) {
    TempDir dir;
    writeRamp(dir, "R");
    writeRamp(dir, "EMPTY", 0);
    // A Tg that is not found sets the status to 1 but does not stop the plot, whose text is still
    // checked below.
    const ProgramRun run =
        runKeldran("plot --tg auto R", dir.path(), "export COLUMNS=70 LINES=20; ");
    EXPECT_EQ(run.status, 1) << run.err;  // a straight ramp has no transition
    EXPECT_NE(run.err.find("no transition found"), std::string::npos) << run.err;
    std::vector<std::string> lines;
    // Only text ended by a newline counts as a line; the loop stops at the last newline.
    for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(run.out.substr(at, end - at));
    EXPECT_EQ(lines.size(), 19u);  // the last row is the shell's
    // These are the first two UTF-8 bytes of U+2800 to U+283F, the braille patterns without dots
    // in their bottom row.
    EXPECT_NE(run.out.find("\xE2\xA0"), std::string::npos) << "braille dots";
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "no colour on a plain stream";
    const ProgramRun empty = runKeldran("plot EMPTY", dir.path());
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "keldran: warning: EMPTY.DM has no samples: its curve is empty\n");
}

TEST(PlotCommand, AShortChannelFileIsDrawnAsFarAsBothFilesGo) {
    // A heating and cooling ramp whose length channel ends after 250 of
    // 400 samples: drawn as the 250 samples both files hold, with a warning.
    std::vector<int16_t> c0, c1;
    // The peak is at sample 200, with counts 6000 and 1600. Sample 249, the last one kept, has
    // 5510 and 1208, so the cut falls in the cooling leg, well above zero length, where a curve
    // filled up with zeros would look different.
    for (int i = 0; i < 400; ++i) {
        c0.push_back(static_cast<int16_t>(i < 200 ? 4000 + 10 * i : 8000 - 10 * i));
        c1.push_back(static_cast<int16_t>(i < 200 ? 8 * i : 3200 - 8 * i));
    }
    // Two directories let both data sets be called S, so that a name in the plot cannot make the
    // outputs differ.
    TempDir shortDir, wholeDir;
    writeDataSet(shortDir.path(), "S", simpleHeader(1, 5, 400), c0,
                 std::vector<int16_t>(c1.begin(), c1.begin() + 250));
    // Cut only now, because the short data set above needs the full 400 temperature samples beside
    // its 250 lengths.
    c0.resize(250);
    c1.resize(250);
    writeDataSet(wholeDir.path(), "S", simpleHeader(1, 5, 250), c0, c1);
    // Both runs get the same window, since the plot is laid out to its size and the outputs are
    // compared byte for byte.
    const std::string window = "export COLUMNS=70 LINES=20; ";
    const ProgramRun cut = runKeldran("plot S", shortDir.path(), window);
    const ProgramRun whole = runKeldran("plot S", wholeDir.path(), window);
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.err,
              "keldran: warning: channel file S.1 holds 250 records of the 400 samples of its "
              "header; only the samples in both channel files are used\n");
    EXPECT_EQ(whole.err, "");
    EXPECT_EQ(cut.out, whole.out);  // no curve down to 0 um for the missing records
}

}  // namespace
}  // namespace keldran
