// The interrupt and pause keys in whole runs: typed while the program runs
// (through the port's screen hook), with real files in a temporary directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "dialogue/RunState.h"
#include "ground/Messages.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::le16;
using test::readFile;
using test::rowText;
using test::screenText;
using test::ScriptedPort;
using test::TempDir;
using test::VelGuard;
using test::writeFile;

constexpr int kSamples = 40;

// SAMPLE.DM, .0 and .1 with kSamples samples of growing counts.
void writeDataSet(const TempDir& dir) {
    std::string header(256, '\0');
    header.replace(6, 2, le16(2));          // TMAmode
    header.replace(18, 2, le16(5));         // sampling time
    header.replace(32, 2, le16(kSamples));  // MeasDataPoint
    writeFile(dir / "SAMPLE.DM", header);
    std::string c0, c1;
    for (int n = 0; n < kSamples; ++n) {
        c0 += le16(3400 + 7 * n);
        c1 += le16(-50 + 11 * n);
    }
    writeFile(dir / "SAMPLE.0", c0);
    writeFile(dir / "SAMPLE.1", c1);
}

// The start screen, the directory from VEL, SAMPLE, layout 1, the final key.
const char* const kWholeRunKeys = " YSAMPLE\rY1\r ";

// Whether the row just finished is the echo of sample `n`.
bool echoedSample(const ScreenModel& s, int n) {
    const int row = s.row() > 1 && s.column() == 1 ? s.row() - 1 : s.row();
    return rowText(s, row).rfind("Nr.= " + std::to_string(n) + " ", 0) == 0;
}

struct KeysDuringARun : ::testing::Test, test::ScriptedRun {
    TempDir dir;
    std::optional<VelGuard> vel;
    int status = -1;

    KeysDuringARun() {
        writeDataSet(dir);
        vel.emplace(dir.str() + "/");
        port.typeText(kWholeRunKeys);
    }
    void run() { status = runProgram(state); }
    std::string output() const { return readFile(dir / "SAMPLE.TMA"); }
    const ScreenModel& screen() const { return state.console.screen; }
    // Types `key` once, as the echo of sample `n` appears.
    void typeAtSample(int n, const char* key) {
        port.onScreenChanged = [n, key, done = false](ScriptedPort& p,
                                                      const ScreenModel& s) mutable {
            if (!done && echoedSample(s, n)) {
                done = true;
                p.type(key);
            }
        };
    }
};

// The output of an undisturbed run, to compare with.
std::string fullOutput() {
    TempDir dir;
    writeDataSet(dir);
    VelGuard vel(dir.str() + "/");
    test::ScriptedRun dialogue;
    dialogue.port.typeText(kWholeRunKeys);
    EXPECT_EQ(runProgram(dialogue.state), 0);
    return readFile(dir / "SAMPLE.TMA");
}

// The first `lines` CR LF lines of a text.
std::string firstLines(const std::string& text, int lines) {
    std::size_t at = 0;
    for (int i = 0; i < lines; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(0, at);
}

int rowOf(const ScreenModel& s, const std::string& start) {
    for (int r = 1; r <= kTextRows; ++r)
        if (rowText(s, r).rfind(start, 0) == 0) return r;
    return 0;
}

TEST_F(KeysDuringARun, InterruptDuringTheConversionKeepsEveryLineWrittenBeforeIt) {
    typeAtSample(5, "\x03");
    run();
    EXPECT_EQ(status, 130);
    // The header line and samples 1 to 5: the file was closed with all of them.
    const std::string full = fullOutput();
    ASSERT_GT(full.size(), firstLines(full, 6).size());
    EXPECT_EQ(output(), firstLines(full, 6));
    // "*Break*" where the cursor stood: the row after the echo of sample 5.
    const int echo5 = rowOf(screen(), "Nr.= 5 ");
    ASSERT_GT(echo5, 0) << screenText(screen());
    EXPECT_EQ(rowText(screen(), echo5 + 1), "*Break*");
    EXPECT_EQ(rowOf(screen(), "Nr.= 6 "), 0);
    EXPECT_EQ(screenText(screen()).find("All converts"), std::string::npos);
    EXPECT_EQ(screen().row(), echo5 + 1);  // not the terminal: no closing prompt
}

TEST_F(KeysDuringARun, OnTheTerminalTheBreakIsFollowedByTheClosingPrompt) {
    port.interactive_ = true;
    typeAtSample(3, "\x03");
    run();
    EXPECT_EQ(status, 130);
    const int echo3 = rowOf(screen(), "Nr.= 3 ");
    ASSERT_GT(echo3, 0) << screenText(screen());
    EXPECT_EQ(rowText(screen(), echo3 + 1), "*Break*");
    EXPECT_EQ(rowText(screen(), echo3 + 2), kExitKeyPrompt);
    EXPECT_EQ(screen().row(), echo3 + 3);
    EXPECT_EQ(port.briefPauses, 1);
}

TEST_F(KeysDuringARun, APauseHoldsTheConversionAndLosesNothing) {
    typeAtSample(5, "\x13");
    std::string atPause;
    port.onPaused = [&](ScriptedPort& p) {
        atPause = screenText(screen());
        p.type("\x13");
    };
    run();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(port.pausesWaited, 1);
    // Held right after sample 5: nothing more was echoed until the second Ctrl+S.
    EXPECT_NE(atPause.find("Nr.= 5 "), std::string::npos) << atPause;
    EXPECT_EQ(atPause.find("Nr.= 6 "), std::string::npos) << atPause;
    EXPECT_EQ(output(), fullOutput());
}

TEST_F(KeysDuringARun, InterruptDuringAPauseEndsThePauseAndTheRun) {
    typeAtSample(4, "\x13");
    port.onPaused = [](ScriptedPort& p) { p.type("\x03"); };
    run();
    EXPECT_EQ(status, 130);
    EXPECT_EQ(port.pausesWaited, 1);
    EXPECT_EQ(output(), firstLines(fullOutput(), 5));
    EXPECT_EQ(rowText(screen(), rowOf(screen(), "Nr.= 4 ") + 1), "*Break*");
}

TEST_F(KeysDuringARun, InterruptDuringLineEntryBreaksAtTheTextCursor) {
    port.discardKeys();
    port.typeText(" Y");
    // SAMPL, the cursor back by two, and then, while the editor waits for
    // the next key, the interrupt (the port sets it when its keys run out).
    port.typeText("SAMPL\x1D\x1D");
    run();
    EXPECT_EQ(status, 130);
    const int row = rowOf(screen(), "   File.Name = ? ");
    ASSERT_GT(row, 0) << screenText(screen());
    EXPECT_EQ(rowText(screen(), row), "   File.Name = ? SAM*Break*");
    EXPECT_FALSE(std::filesystem::exists(dir / "SAMPLE.TMA"));
}

}  // namespace
}  // namespace keldran
