// One whole dialogue of keldran.exe under wine in tmux at 80 x 25: wine's
// console draws the classic console API on the terminal. The start screen,
// the listing with the drive in both paths, the report, the menu, a
// conversion and the final screen, each read back and compared with the
// dialogue's own screens; the .TMA bytes are the Linux build's. Skipped
// without build-win/keldran.exe (make windows) or wine.
#include <gtest/gtest.h>

#include "acceptance/AcceptanceFixture.h"
#include "acceptance/ScreensOfTheDialogue.h"

namespace keldran::acceptance {
namespace {

// The directory as the Windows program names it: wine's drive Z: is "/".
std::string windowsPath(const fs::path& directory) {
    std::string path = "Z:" + directory.string() + "/";
    for (char& ch : path)
        if (ch == '/') ch = '\\';
    return path;
}

// As the screen shows it: 0x5C is the yen sign.
std::string shownPath(const std::string& path) {
    std::string shown;
    for (char ch : path) shown += ch == '\\' ? std::string("\xC2\xA5") : std::string(1, ch);
    return shown;
}

class WindowsDialogue : public ProgramInTerminal {
  protected:
    void SetUp() override {
        ProgramInTerminal::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists(KELDRAN_WINDOWS_BINARY) || test::runCommand("command -v wine >/dev/null"))
            GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    }

    void startUnderWine(const std::string& vel, int columns = 80) {
        const std::string command =
            "cd " + test::shellQuote(data.string()) +
            " && env -u NO_COLOR WINEDEBUG=-all WINEPREFIX=" +
            test::shellQuote(KELDRAN_WINEPREFIX) + " VEL=" + test::shellQuote(vel) + " wine " +
            test::shellQuote(KELDRAN_WINDOWS_BINARY) + "; echo status=$?; exec sleep 600";
        session.emplace(command, columns, 25);
        ASSERT_TRUE(session->started());
        ASSERT_TRUE(waitFor("Push Any Key !!", 60s));  // a fresh WINEPREFIX takes a while
    }
};

TEST_F(WindowsDialogue, ConvertsTheExampleScreenByScreen) {
    copyExample(data, "SAMPLE");
    const std::string layoutOne = expectedOutput(data, "SAMPLE", 1);
    const std::string vel = windowsPath(data);
    startUnderWine(vel);
    ASSERT_TRUE(shows(withAnyKeyPrompt(screenOf(bannerRows()))));

    type(" ");
    std::string current = vel.substr(0, vel.size() - 1);
    const Lines listing = withQuestion(
        listingAfterBanner(shownPath(vel), shownPath(current), {entryRow({"SAMPLE"})}));
    ASSERT_TRUE(shows(screenOf(listing)));

    type("Y");
    ASSERT_TRUE(shows(screenOf(withFileNamePrompt(listing))));
    typeLine("SAMPLE");
    ASSERT_TRUE(shows(screenOf(reportLines(3000))));
    type("Y");
    ASSERT_TRUE(shows(screenOf(menuLines())));
    typeLine("1");
    ASSERT_TRUE(shows(withAnyKeyPrompt(screenOf(
                          finalLines(layoutOne, 1, 2970, 3000, shownPath(vel) + "SAMPLE.TMA"))),
                      30s));
    EXPECT_TRUE(sameBytes(test::readFile(data / "SAMPLE.TMA"), layoutOne));

    type("q");
    ASSERT_TRUE(waitFor("status=0", 20s));
    for (const std::string& row : screen())
        EXPECT_TRUE(row.empty() || row == "status=0") << "not cleared:\n" << shownRows(screen());
}

// A full-width sample name on the report row, in a window wider than the
// screen: wine's console moves one cell for a wide glyph that the terminal
// shows two columns wide, so the name shows whole only when what follows
// each glyph is placed where the console's cursor went, and nothing of the
// screen before may show after the row's end.
TEST_F(WindowsDialogue, AFullWidthSampleNameLeavesNoStaleCellOnTheReportRow) {
    copyExample(data, "SAMPLE");
    std::string header = test::readFile(data / "SAMPLE.DM");
    // 試料ポリマー in CP932, in the 20 bytes of the sample's name.
    header.replace(40, 20, std::string("\x8E\x8E\x97\xBF\x83\x7C\x83\x8A\x83\x7D\x81\x5B") +
                               std::string(8, ' '));
    test::writeFile(data / "SAMPLE.DM", header);
    startUnderWine(windowsPath(data), 100);
    type(" ");
    ASSERT_TRUE(waitFor("OK ?   (Y/N)"));
    type("Y");
    ASSERT_TRUE(waitFor("File.Name = ?"));
    typeLine("SAMPLE");
    Lines report = reportLines(3000);
    report[9] = " SampleName=試料ポリマー";
    EXPECT_TRUE(shows(screenOf(report)));
}

// Too small a console shows the one line in place of the screen. (Wine's
// console takes the terminal's size once, at its start, so a resize later
// is not seen under wine; the size is watched for the consoles that have it.)
TEST_F(WindowsDialogue, AConsoleTooSmallShowsTheOneLine) {
    const std::string command =
        "cd " + test::shellQuote(data.string()) +
        " && env WINEDEBUG=-all WINEPREFIX=" + test::shellQuote(KELDRAN_WINEPREFIX) + " wine " +
        test::shellQuote(KELDRAN_WINDOWS_BINARY) + "; exec sleep 600";
    session.emplace(command, 70, 20);
    ASSERT_TRUE(session->started());
    EXPECT_TRUE(waitFor("needs a window of at least 80 x 25 (now 70 x 20)", 60s));
}

// Ctrl+C reaches the program through the console's control handler.
TEST_F(WindowsDialogue, CtrlCAtTheListingBreaksAndAKeyEndsTheProgram) {
    copyExample(data, "SAMPLE");
    startUnderWine(windowsPath(data));
    type(" ");
    ASSERT_TRUE(waitFor("OK ?   (Y/N)"));
    session->sendKeys("C-c");
    ASSERT_TRUE(waitFor("*Break*"));
    pressKeysUntilEnded();
    EXPECT_TRUE(waitFor("status=130"));  // *Break*, as on Linux
    EXPECT_FALSE(fs::exists(data / "SAMPLE.TMA"));
}

}  // namespace
}  // namespace keldran::acceptance
