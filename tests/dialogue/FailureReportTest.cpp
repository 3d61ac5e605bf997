// The failure report, its message table and the closing key prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "codepage/Cp932.h"
#include "dialogue/FailureReport.h"
#include "ground/Messages.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowColours;
using test::rowText;
using test::ScriptedPort;

TEST(FailureMessages, EveryNumberOfTheListHasItsText) {
    struct Entry {
        int number;
        const char* utf8;
    };
    // Full texts are compared only for these numbers. The loop over 0 to 256 further down checks
    // the other listed ones by their form.
    const Entry reachable[] = {
        {5, "引数が許される範囲ではありません(ERR=5)"},
        {6, "計算結果がオーバーフローしました(ERR=6)"},
        {7, "メモリが足りません(ERR=7)"},
        {14, "文字領域が足りません(ERR=14)"},
        {24, "デバイスから応答がありません(ERR=24)"},
        {25, "デバイスが異常です(ERR=25)"},
        {27, "用紙がありません(ERR=27)"},
        {53, "ファイルが見つかりません(ERR=53)"},
        {57, "I/O デバイス に異常があります(ERR=57)"},
        {61, "ディスクに書き込むスペースがありません(ERR=61)"},
        {67, "ファイルが多すぎます(ERR=67)"},
        {68, "デバイスが準備されていません(ERR=68)"},
        {70, "ファイル･ディスクが書き込み禁止です(ERR=70)"},
        {71, "ディスクが準備されていません(ERR=71)"},
        {72, "ディスクが異常です(ERR=72)"},
        {75, "パス名が不適切です(ERR=75)"},
        {76, "パス名が見つかりません(ERR=76)"},
    };
    // The expected texts are written in UTF-8 and converted, because the table holds bytes of the
    // code page.
    for (const Entry& e : reachable)
        EXPECT_EQ(failureMessage(e.number), utf8ToCp932(e.utf8)) << e.number;

    // Every number from 0 to 256 that is not in this set must give the undefined text, so a new
    // message in the table needs its number added here too.
    const std::set<int> listed = {2,  3,  4,  5,  6,  7,  9,  10, 11, 13, 14, 16, 19, 20, 24,
                                  25, 27, 39, 40, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 61,
                                  62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
    // The literal is split because two question marks followed by a closing parenthesis form a
    // trigraph, which some language modes turn into a bracket.
    const std::string undefined = utf8ToCp932(
        "未定義のエラーが発生しました(ERR=?"
        "?)");
    EXPECT_EQ(kUndefinedFailureMessage, undefined);
    for (int n = 0; n <= 256; ++n) {
        const std::string text(failureMessage(n));
        if (!listed.count(n)) {
            EXPECT_EQ(text, undefined) << n;
            continue;
        }
        const std::string tail = "(ERR=" + std::to_string(n) + ")";
        // This has to stop the test on failure: with a text shorter than its tail, the subtraction
        // below would wrap around. For 5 the tail is "(ERR=5)", 7 bytes.
        ASSERT_GT(text.size(), tail.size()) << n;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << n;
        // A Japanese text before it, every byte of it a character of the code page.
        const std::string japanese = text.substr(0, text.size() - tail.size());
        // In UTF-8, kana and the common kanji start with one of these bytes, so finding one proves
        // that the text is more than ASCII.
        EXPECT_NE(cp932ToUtf8(japanese, "?").find_first_of("\xE3\xE4\xE5\xE6\xE7\xE8\xE9"),
                  std::string::npos)
            << n;
        // A byte that does not convert is replaced by the second argument, so a \x01 in the result
        // would reveal it.
        EXPECT_EQ(cp932ToUtf8(japanese, "\x01").find('\x01'), std::string::npos) << n;
    }
    EXPECT_EQ(kExitKeyPrompt, utf8ToCp932("何かキーを押してください"));
}

TEST(FailureReportTexts, LocationAndLineLabel) {
    // The upper and lower 16 bits are printed as four upper-case hex digits each, with leading
    // zeros kept.
    EXPECT_EQ(locationText(0x00AB0C0Du), "00AB:0C0D");
    EXPECT_EQ(locationText(0xFFFFFFFFu), "FFFF:FFFF");
    EXPECT_EQ(locationText(0), "0000:0000");

    const Failure unlabelled{FailureNumber::argumentOutOfRange, 0, "", LineLabel::none};
    const Failure labelled{FailureNumber::argumentOutOfRange, 0, "",
                           LineLabel::afterDefaultDirectory};
    // The two trailing blanks belong to the label. They separate it from "module=" in the details
    // row.
    EXPECT_EQ(lineLabelText(labelled), "2852  ");
    EXPECT_EQ(lineLabelText(unlabelled), "[No line number]  ");
}

// The location tells the failing steps apart, whatever file they are in.
TEST(FailureReportTexts, TheLocationNamesTheStep) {
    EXPECT_NE(codeLocation(CodeSite{"openChannelFile", 12}),
              codeLocation(CodeSite{"createOutputFile", 12}));
    EXPECT_NE(codeLocation(CodeSite{"openChannelFile", 12}),
              codeLocation(CodeSite{"openChannelFile", 13}));
    EXPECT_EQ(codeLocation(CodeSite{"openChannelFile", 12}) & 0xFFFF, 12u);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own state, port and
// empty screen.
struct ReportFixture : ::testing::Test, test::ScriptedRun {
    const ScreenModel& screen() const { return state.console.screen; }

    // A conversion that stopped on a full disk while echoing in colour 2.
    void reportDiskFull() {
        // The colour is changed and the echo left without a line end, so the report itself has to
        // return to white and start a new row.
        setColor(state.console, 2);
        writeText(state.console, "     0.5  sec");
        showFailureReport(state, Failure{FailureNumber(61), 0x1234ABCDu, "disk full"});
    }
};

TEST_F(ReportFixture, AConversionFailureIsReportedInWhiteBelowTheEcho) {
    reportDiskFull();
    const std::string message = utf8ToCp932("ディスクに書き込むスペースがありません(ERR=61)");
    const std::string details = "line=[No line number]  module=KELDRAN  at address 1234:ABCD";
    EXPECT_EQ(rowText(screen(), 1), "     0.5  sec");
    EXPECT_EQ(rowText(screen(), 2), message);
    EXPECT_EQ(rowText(screen(), 3), details);
    // A double-byte character fills two columns, so the byte count of the message is also its
    // width in cells.
    EXPECT_EQ(rowColours(screen(), 2).substr(0, message.size()), std::string(message.size(), '7'));
    EXPECT_EQ(rowColours(screen(), 3).substr(0, details.size()), std::string(details.size(), '7'));
    EXPECT_EQ(screen().row(), 4);
    EXPECT_EQ(screen().column(), 1);
    // Not the terminal: no closing prompt, no wait.
    EXPECT_EQ(rowText(screen(), 5), "");
    EXPECT_EQ(port.briefPauses, 0);
    EXPECT_EQ(port.waits, 0);
}

TEST_F(ReportFixture, OnTheTerminalTheClosingPromptWaitsForAKeyTypedAfterThePause) {
    port.interactive_ = true;
    port.typeText("early");  // typed before the prompt: thrown away
    reportDiskFull();
    // On the terminal a blank row separates the details from the prompt, and the cursor ends below
    // the prompt.
    EXPECT_EQ(rowText(screen(), 4), "");
    EXPECT_EQ(rowText(screen(), 5), kExitKeyPrompt);
    EXPECT_EQ(screen().row(), 6);
    EXPECT_EQ(port.briefPauses, 1);
    EXPECT_EQ(port.waits, 1);  // nothing typed after the pause: it had to wait
}

// A key typed while the prompt waits ends it, and only that key is taken.
TEST_F(ReportFixture, TheKeyAfterThePauseEndsThePrompt) {
    // The "d" arrives during the pause and must be dropped: if it ended the prompt, waits would
    // stay 0. "kl" arrives only once the prompt waits, so "k" ends it and "l" stays in the queue.
    struct LateKeyPort : ScriptedPort {
        void pauseBriefly() override {
            ++briefPauses;
            typeText("d");  // during the pause
        }
        void waitForInput() override {
            ++waits;
            typeText("kl");
        }
    } late;
    late.interactive_ = true;
    // The console now reads from this local port, so the keys and counters of the fixture's own
    // port play no part in the test.
    state.console.port = &late;
    waitExitKey(state.console);
    EXPECT_EQ(late.waits, 1);
    std::string left;
    EXPECT_TRUE(late.takeKey(left));
    EXPECT_EQ(left, "l");
    EXPECT_EQ(rowText(screen(), 2), kExitKeyPrompt);
    EXPECT_EQ(screen().row(), 3);
}

TEST_F(ReportFixture, TheInterruptKeyAtThePromptEndsItQuietly) {
    // The interrupt arrives only when the prompt is already waiting for input.
    struct InterruptingPort : ScriptedPort {
        void waitForInput() override { type("\x03"); }
    } ctrlC;
    ctrlC.interactive_ = true;
    state.console.port = &ctrlC;
    waitExitKey(state.console);
    EXPECT_EQ(test::screenText(screen()).find("*Break*"), std::string::npos);
    // The interrupt must be consumed here, leaving no event pending after the prompt returns.
    EXPECT_EQ(ctrlC.events.load(), 0u);
    EXPECT_EQ(screen().row(), 3);
}

TEST_F(ReportFixture, UnlistedNumbersGetTheUndefinedText) {
    // 200 is not a listed number. Even with nothing echoed before it, the message is expected on
    // row 2.
    showFailureReport(state, Failure{FailureNumber(200), 1, ""});
    EXPECT_EQ(rowText(screen(), 2), kUndefinedFailureMessage);
    EXPECT_EQ(rowText(screen(), 3), "line=[No line number]  module=KELDRAN  at address 0000:0001");
}

}  // namespace
}  // namespace keldran
