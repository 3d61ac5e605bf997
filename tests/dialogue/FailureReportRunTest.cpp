// A whole run that ends with the failure report: the output file on a
// device that is always full.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "dialogue/RunState.h"
#include "ground/Messages.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::le16;
using test::rowText;
using test::screenText;
using test::ScriptedPort;
using test::TempDir;
using test::VelGuard;
using test::writeFile;

// The search resumes one byte after each hit, so overlapping occurrences count separately: "aa" is
// found twice in "aaa".
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(FailureReportRun, AFullDiskEndsTheConversionWithOneReport) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    std::string header(256, '\0');
    // Bytes 32 and 33 get the value 3, matching the three 16-bit values written to each sample
    // file.
    header.replace(32, 2, le16(3));
    writeFile(dir / "SAMPLE.DM", header);
    writeFile(dir / "SAMPLE.0", le16(1) + le16(2) + le16(3));
    writeFile(dir / "SAMPLE.1", le16(1) + le16(2) + le16(3));
    // Writes to this device fail for lack of space, so the link lets the output file open normally
    // and fail only once data reaches it.
    std::filesystem::create_symlink("/dev/full", dir / "SAMPLE.TMA");
    VelGuard vel(dir.str() + "/");

    for (bool interactive : {false, true}) {
        test::ScriptedRun dialogue;
        dialogue.port.interactive_ = interactive;
        dialogue.port.typeText(" YSAMPLE\rY1\r ");
        EXPECT_EQ(runProgram(dialogue.state), 1);

        const ScreenModel& s = dialogue.state.console.screen;
        const std::string all = screenText(s);
        const std::string message(failureMessage(61));
        EXPECT_EQ(countOf(all, message), 1) << all;  // the second close does not fail again
        EXPECT_EQ(all.find("All converts"), std::string::npos);
        // The bound keeps the scan on the screen: without a match, row stops at kTextRows and the
        // checks below fail.
        int row = 1;
        while (row < kTextRows && rowText(s, row) != message) ++row;
        EXPECT_EQ(rowText(s, row - 1), "") << all;
        EXPECT_EQ(rowText(s, row + 1).substr(0, 50),
                  "line=[No line number]  module=KELDRAN  at address ");
        // The fixed part takes 50 columns and the address 9, four hex digits on each side of a
        // colon.
        EXPECT_EQ(rowText(s, row + 1).size(), 59u);
        if (interactive) {
            // Below the message come the details, a blank row and the prompt, which leaves the
            // cursor at row + 4.
            EXPECT_EQ(rowText(s, row + 3), kExitKeyPrompt) << all;
            EXPECT_EQ(s.row(), row + 4);
        } else {
            EXPECT_EQ(s.row(), row + 2);
            EXPECT_EQ(dialogue.port.briefPauses, 0);
        }
    }
}

}  // namespace
}  // namespace keldran
