// The interrupt and pause keys of the real program in tmux, typed in the
// middle of a conversion and at a prompt of the dialogue, and SIGTERM at key
// waits inside the dialogue. The conversions write into a slowly read FIFO:
// into a plain file all 32767 samples take some 50 ms, too short to type into.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "acceptance/AcceptanceFixture.h"
#include "acceptance/ScreensOfTheDialogue.h"

namespace keldran::acceptance {
namespace {

constexpr int kLongPoints = 32767;
const char* const kExitPrompt = "何かキーを押してください";

// What the echo rows of a screen say: the last sample whose echo row is
// complete (each checked against the expected echo), and whether the row
// after it holds the start of the next one.
struct EchoProgress {
    int lastComplete = 0;
    bool nextStarted = false;
};

// Reads rows 1 to `lastRow`; the last of them may hold an echo cut short
// (by "*Break*" or a pause). Fails the test on a wrong echo row.
EchoProgress echoProgress(const Rows& rows, int lastRow, const std::string& layoutOne) {
    EchoProgress progress;
    for (int r = 1; r <= lastRow; ++r) {
        std::string row = rows[r - 1];
        const bool last = r == lastRow;
        if (last && row.size() >= 7 && row.compare(row.size() - 7, 7, "*Break*") == 0)
            row.resize(row.size() - 7);
        if (row.rfind("Nr.=", 0) != 0) {
            EXPECT_TRUE(row.empty() || progress.lastComplete == 0)
                << "row " << r << ": " << rows[r - 1];
            continue;
        }
        int n = 0;
        const bool numbered = std::sscanf(row.c_str(), "Nr.= %d", &n) == 1;
        if (numbered && row == echoRow(layoutOne, n, 1)) {
            EXPECT_TRUE(progress.lastComplete == 0 || n == progress.lastComplete + 1)
                << "row " << r;
            progress.lastComplete = n;
        } else if (last) {
            // Cut short: the start of the echo of the next sample.
            const std::string next = echoRow(layoutOne, progress.lastComplete + 1, 1);
            EXPECT_EQ(next.substr(0, row.size()), row) << "row " << r;
            progress.nextStarted = true;
        } else {
            ADD_FAILURE() << "row " << r << " is no echo row: " << row;
        }
    }
    return progress;
}

class AcceptanceKeys : public ProgramInTerminal {
  protected:
    void SetUp() override {
        ProgramInTerminal::SetUp();
        if (IsSkipped()) return;
        writeLongDataSet(data, "LONG");
        expected = expectedOutput(data, "LONG", 1);
    }

    std::string expected;
};

TEST_F(AcceptanceKeys, CtrlCDuringTheConversionBreaksWhereTheEchoStoppedAndClosesTheOutput) {
    SlowReader output(data / "LONG.TMA");
    startWithVel(data);
    goToTheMenu("LONG");
    typeLine("1");
    ASSERT_TRUE(waitFor("Nr.="));
    session->sendKeys("C-c");
    output.goFullSpeed();
    ASSERT_TRUE(waitFor(kExitPrompt));
    ASSERT_TRUE(output.waitForEnd(10s)) << "the output was not closed";

    const Rows rows = screen();
    int breakRow = 0;
    for (int r = 1; r <= 24; ++r)
        if (rows[r - 1].find("*Break*") != std::string::npos) breakRow = r;
    ASSERT_GT(breakRow, 1) << shownRows(rows);
    EXPECT_EQ(rows[breakRow], kExitPrompt) << "the closing prompt on the row after *Break*\n"
                                           << shownRows(rows);
    const EchoProgress progress = echoProgress(rows, breakRow, expected);
    ASSERT_GT(progress.lastComplete, 0) << shownRows(rows);
    EXPECT_LT(progress.lastComplete, kLongPoints);

    // Every line before the sample where the echo stopped, perhaps part of the next.
    const std::string written = output.bytes();
    EXPECT_TRUE(isStartOf(written, expected));
    const std::size_t atLeast =
        upToSample(expected, 1, progress.lastComplete - (progress.nextStarted ? 0 : 1)).size();
    const std::size_t atMost = upToSample(expected, 1, progress.lastComplete).size();
    EXPECT_GE(written.size(), atLeast);
    EXPECT_LE(written.size(), atMost);

    pressKeysUntilEnded();
    expectEndedWithTerminalBack(130);
}

TEST_F(AcceptanceKeys, CtrlSPausesTheConversionAndCtrlSResumesItWithNoSampleLost) {
    SlowReader output(data / "LONG.TMA");
    startWithVel(data);
    goToTheMenu("LONG");
    typeLine("1");
    ASSERT_TRUE(waitFor("Nr.="));
    session->sendKeys("C-s");

    // The screen stops changing once the pause begins.
    std::string before = session->capture(), after;
    bool still = false;
    for (int i = 0; i < 20 && !still; ++i) {
        std::this_thread::sleep_for(300ms);
        after = session->capture();
        still = after == before;
        before = after;
    }
    ASSERT_TRUE(still) << "the screen kept changing\n" << after;
    // Nothing more reaches the output either, however fast it is read.
    output.goFullSpeed();
    std::this_thread::sleep_for(100ms);
    const std::size_t drained = output.size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(output.size(), drained) << "written while paused";
    EXPECT_EQ(session->capture(), before);

    const Rows paused = rowsOf(before);
    int lastEcho = 0;
    for (int r = 1; r <= 24; ++r)
        if (paused[r - 1].rfind("Nr.=", 0) == 0) lastEcho = r;
    ASSERT_GT(lastEcho, 0) << shownRows(paused);
    const EchoProgress progress = echoProgress(paused, lastEcho, expected);
    EXPECT_LT(progress.lastComplete, kLongPoints) << "paused before the end";
    const std::string sofar = output.bytes();
    EXPECT_TRUE(isStartOf(sofar, expected));
    EXPECT_LE(sofar.size(), upToSample(expected, 1, progress.lastComplete).size());

    session->sendKeys("C-s");
    ASSERT_TRUE(shows(withAnyKeyPrompt(screenOf(
        finalLines(expected, 1, kLongPoints - 30, kLongPoints, dataPath() + "LONG.TMA")))));
    ASSERT_TRUE(output.waitForEnd(10s));
    EXPECT_TRUE(sameBytes(output.bytes(), expected)) << "samples lost or changed";
    leaveTheFinalScreen();
}

class AcceptanceBreak : public ProgramInTerminal {};

TEST_F(AcceptanceBreak, CtrlCAtTheFileNameBreaksAfterTheTypedTextAndDropsKeysTypedWithIt) {
    copyExample(data, "SAMPLE");
    startWithVel(data);
    type(" ");
    ASSERT_TRUE(waitFor("Your wanted TMA File is in this Directory ?"));
    type("Y");
    ASSERT_TRUE(waitFor("File.Name = ?"));
    type("SAM");
    ASSERT_TRUE(waitFor("File.Name = ? SAM"));
    session->sendKeys("C-c x");  // the x comes before the closing prompt's wait: not a key for it

    Lines lines = withFileNamePrompt(
        withQuestion(listingAfterBanner(dataPath(), data.string(), {entryRow({"SAMPLE"})})));
    lines.back() += " SAM*Break*";
    lines.push_back(kExitPrompt);
    ASSERT_TRUE(shows(screenOf(lines)));
    std::this_thread::sleep_for(400ms);  // well past the prompt's short pause
    EXPECT_EQ(session->capture().find("status="), std::string::npos)
        << "ended by a key typed before the prompt";

    type("q");
    expectEndedWithTerminalBack(130);
    EXPECT_NE(session->capture().find("   File.Name = ? SAM*Break*"), std::string::npos)
        << "the screen stays";
    EXPECT_FALSE(fs::exists(data / "SAMPLE.TMA"));
    EXPECT_FALSE(fs::exists(data / "SAM.TMA"));
}

// SIGTERM at key waits of the dialogue other than line entry and the pause.
struct TermMoment {
    const char* name;
    bool atTheClosingPrompt;  // else at the confirmation of the data set
    const char* stays;        // still on the screen afterwards
};

void PrintTo(const TermMoment& moment, std::ostream* out) {
    *out << moment.name;
}

class AcceptanceTerminate : public ProgramInTerminal,
                            public ::testing::WithParamInterface<TermMoment> {};

TEST_P(AcceptanceTerminate, EndsAtOnceWithTheTerminalBack) {
    const TermMoment moment = GetParam();
    copyExample(data, "SAMPLE");
    startWithVel(data);
    type(" ");
    ASSERT_TRUE(waitFor("Your wanted TMA File is in this Directory ?"));
    if (moment.atTheClosingPrompt) {
        session->sendKeys("C-c");
        ASSERT_TRUE(waitFor(kExitPrompt));
    } else {
        type("Y");
        ASSERT_TRUE(waitFor("File.Name = ?"));
        typeLine("SAMPLE");
        ASSERT_TRUE(waitFor("you want to convert to ASCII ?"));
    }
    std::this_thread::sleep_for(300ms);  // in the key wait itself
    const int pid = test::childProcessOf(session->panePid());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    expectEndedWithTerminalBack(128 + SIGTERM);
    EXPECT_NE(session->capture().find(moment.stays), std::string::npos) << shownRows(screen());
}

INSTANTIATE_TEST_SUITE_P(AcceptanceTerminate, AcceptanceTerminate,
                         ::testing::Values(TermMoment{"atTheDataSetConfirmation", false,
                                                      "you want to convert to ASCII ? OK ?"},
                                           TermMoment{"atTheClosingPromptAfterABreak", true,
                                                      kExitPrompt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldran::acceptance
