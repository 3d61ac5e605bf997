// Whole runs of the dialogue on scripted keys, real files in a temporary
// directory, and the screen model read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <optional>

#include "dialogue/RunState.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::headerBytes;
using test::keysOf;
using test::le16;
using test::readFile;
using test::rowText;
using test::ScriptedPort;
using test::TempDir;
using test::VelGuard;
using test::writeFile;

// Makes the three files of a data set: the header, and one file per channel with each count as two
// bytes, low byte first. An empty list gives an empty channel file.
void writeDataSet(const TempDir& dir, const std::string& base, const std::string& header,
                  const std::vector<int>& c0, const std::vector<int>& c1) {
    writeFile(dir / (base + ".DM"), header);
    std::string b0, b1;
    for (int v : c0) b0 += le16(v);
    for (int v : c1) b1 += le16(v);
    writeFile(dir / (base + ".0"), b0);
    writeFile(dir / (base + ".1"), b1);
}

struct RunResult {
    // Stays -1 unless runProgram returns, so it can't be mistaken for one of the statuses the
    // tests expect.
    int status = -1;
    std::string finalScreen;  // the screen while the closing prompt waits
    std::string lastScreen;
    ScreenModel screen;
};

// Runs the program on the keys; the final screen is caught as the last
// "Push Any Key !!" prompt appears.
RunResult runWith(const std::vector<std::string>& keys) {
    test::ScriptedRun dialogue(keys);
    RunResult run;
    // Must be set before the run starts. Each screen with the prompt in row 23 overwrites the one
    // caught before, so the last such screen remains. It has to be caught on the way because the
    // screen is blank again when a conversion run ends.
    dialogue.port.onScreenChanged = [&run](ScriptedPort&, const ScreenModel& s) {
        if (rowText(s, 23).find("Push Any Key !!") != std::string::npos)
            run.finalScreen = test::screenText(s);
    };
    run.status = runProgram(dialogue.state);
    run.screen = dialogue.state.console.screen;
    run.lastScreen = test::screenText(dialogue.state.console.screen);
    return run;
}

TEST(WholeRun, ConvertsTheChosenDataSetInLayoutOne) {
    TempDir dir;
    // Mode 2 gives 0.002 per length count and sampling time 5 gives 0.5 s per sample; temperatures
    // take 0.08 K per count. So 3413 becomes 273.04 K, 1234 becomes 2.468, and the third sample is
    // at 1.0 s.
    writeDataSet(dir, "SAMPLE", headerBytes(2, 5, 3), {3413, 3601, 3601}, {0, 1234, 1234});
    VelGuard vel(dir.str() + "/");
    // The keys name only SAMPLE, so the directory has to come from here; the guard must live until
    // the run is over.
    RunResult run = runWith(keysOf(" YSAMPLE\rY1\r "));
    // The keys in order: a blank for the start screen, Y before the name, the name with return, Y
    // to accept it, 1 with return for the layout, and a blank for the closing prompt.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir / "SAMPLE.TMA"),
              "    sec,       K,    miro m\r\n"
              "     0.0, 273.04,     0.000\r\n"
              "     0.5, 288.08,     2.468\r\n"
              "     1.0, 288.08,     2.468\r\n");
    EXPECT_NE(run.finalScreen.find("               All converts were completed !!\n\n\n\n"
                                   "  ======= Your ASCII file =======  " +
                                   dir.str() +
                                   "/SAMPLE.TMA\n\n"
                                   "          Have a good luck !    See you again !"),
              std::string::npos)
        << run.finalScreen;
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(rowText(run.screen, r), "") << r;
}

TEST(WholeRun, LayoutTwoAndTheEchoLines) {
    TempDir dir;
    writeDataSet(dir, "SAMPLE", headerBytes(2, 5, 3), {3413, 3601, 3601}, {0, 1, 1234});
    VelGuard vel(dir.str() + "/");
    RunResult run = runWith(keysOf(" YSAMPLE\rY2\r "));
    // Layout two has no heading and no time column, separates with tabs, and writes a count of 1
    // as .002 without the leading zero.
    EXPECT_EQ(readFile(dir / "SAMPLE.TMA"), "273.04\t0\r\n288.08\t.002\r\n288.08\t2.468\r\n");
    // The echo on the screen still shows the time, here 1.0 s for the third sample.
    EXPECT_NE(run.finalScreen.find("     1.0  sec   288.08  K       2.468 um"), std::string::npos)
        << run.finalScreen;
}

TEST(WholeRun, AnsweringNoChoosesAgainWithoutTheStartScreen) {
    TempDir dir;
    writeDataSet(dir, "FIRST", headerBytes(1, 10, 1), {1}, {1});
    writeDataSet(dir, "SECOND", headerBytes(1, 10, 1), {2}, {2});
    VelGuard vel(dir.str() + "/");
    // The n after FIRST rejects that data set and leads back to the Y before a name, with no
    // second blank for the start screen. The counts differ so that the output shows which set was
    // converted: 2 gives 0.16 K and, in mode 1, 0.200.
    RunResult run = runWith(keysOf(" YFIRST\rnYSECOND\rY1\r "));
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "FIRST.TMA"));
    EXPECT_EQ(readFile(dir / "SECOND.TMA"),
              "    sec,       K,    miro m\r\n     0.0,   0.16,     0.200\r\n");
}

TEST(WholeRun, NoDataPointsStillCompletes) {
    TempDir dir;
    writeDataSet(dir, "EMPTY", headerBytes(1, 10, 0), {}, {});
    VelGuard vel(dir.str() + "/");
    RunResult run = runWith(keysOf(" YEMPTY\rY1\r "));
    EXPECT_EQ(readFile(dir / "EMPTY.TMA"), "    sec,       K,    miro m\r\n");
    EXPECT_NE(run.finalScreen.find("All converts were completed !!"), std::string::npos);
}

TEST(WholeRun, NotFoundEndingClaimsNoConversion) {
    TempDir dir;  // no ".DM" files at all
    VelGuard vel(dir.str() + "/");
    // Two blanks are enough, one for the start screen and one for the closing prompt: with no
    // header files the run ends before it asks for a name.
    RunResult run = runWith(keysOf("  "));
    EXPECT_EQ(run.status, 1);
    const std::string& f = run.finalScreen;
    EXPECT_NE(f.find("  Sorry! Files cannot be found!"), std::string::npos) << f;
    EXPECT_EQ(f.find("All converts were completed"), std::string::npos) << f;
    EXPECT_EQ(f.find("Your ASCII file"), std::string::npos) << f;
    // The same rows as after a conversion, with the two claims left empty.
    EXPECT_NE(f.find("  Sorry! Files cannot be found!\n\n\n\n\n\n\n\n\n\n\n"
                     "          Have a good luck !    See you again !"),
              std::string::npos)
        << f;
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(rowText(run.screen, r), "") << r;
}

TEST(WholeRun, MissingHeaderFileIsNotFoundAndLeavesNoFile) {
    TempDir dir;
    // A data set must exist for the run to reach the question for a name; in an empty directory it
    // would end earlier, as in the test above.
    writeDataSet(dir, "REAL", headerBytes(1, 10, 1), {1}, {1});
    VelGuard vel(dir.str() + "/");
    RunResult run = runWith(keysOf(" YGHOST\r "));
    EXPECT_NE(run.finalScreen.find("  Sorry! Files cannot be found!"), std::string::npos);
    // Neither the header that was looked for nor an output file may appear after the failed open.
    EXPECT_FALSE(std::filesystem::exists(dir / "GHOST.DM"));
    EXPECT_FALSE(std::filesystem::exists(dir / "GHOST.TMA"));
}

TEST(WholeRun, EndOfKeysEndsLikeTheInterruptKey) {
    TempDir dir;
    VelGuard vel(dir.str() + "/");
    // With no keys at all, the input ends at the first prompt.
    RunResult run = runWith({});
    // 130 is the shell's usual status for a program ended by the interrupt signal, 128 + 2.
    EXPECT_EQ(run.status, 130);
    // The start screen's prompt leaves the cursor at row 24.
    EXPECT_EQ(rowText(run.screen, 24), "*Break*") << run.lastScreen;
}

}  // namespace
}  // namespace keldran
