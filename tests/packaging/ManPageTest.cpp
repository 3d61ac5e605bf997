// The man page renders cleanly and carries what the dialogue shows: every
// failure text of the program's table, the prompts, the exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "codepage/Cp932.h"
#include "dialogue/DataSetChoice.h"
#include "dialogue/LineEntry.h"
#include "ground/Messages.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

const std::string kManPage = std::string(KELDRAN_SOURCE_DIR) + "/docs/keldran.1";

bool groffPresent() {
    return test::runCommand("command -v groff >/dev/null && command -v preconv >/dev/null") == 0;
}

// groff as man(1) runs it on a UTF-8 page (-k: preconv), at a line length in
// ens; what it says on standard error goes to `warnings`.
int renderPage(int lineLength, std::string& text, std::string* warnings = nullptr) {
    const std::string groff =
        "groff -k -man -ww -Tutf8 -P-cbou -rLL=" + std::to_string(lineLength) + "n '" + kManPage +
        "'";
    if (warnings) return test::runCommand(groff + " 2>&1 >/dev/null", warnings);
    return test::runCommand(groff + " 2>/dev/null", &text);
}

TEST(ManPage, RendersWithoutAWarningAtTheUsualWidths) {
    if (!groffPresent()) GTEST_SKIP() << "groff is not installed";
    for (int width : {78, 100, 132}) {
        std::string unused, warnings;
        EXPECT_EQ(renderPage(width, unused, &warnings), 0) << "width " << width;
        EXPECT_EQ(warnings, "") << "width " << width;
    }
}

// As a reader's man(1) shows it, at the widths of the usual terminals.
TEST(ManPage, ManShowsItWithoutAWarning) {
    if (test::runCommand("command -v man >/dev/null") != 0) GTEST_SKIP() << "man is not installed";
    for (int width : {60, 80, 132}) {
        std::string warnings;
        const int status = test::runCommand("MANWIDTH=" + std::to_string(width) +
                                                " man --warnings -E UTF-8 -l -Tutf8 -Z '" +
                                                kManPage + "' 2>&1 >/dev/null",
                                            &warnings);
        EXPECT_EQ(status, 0) << "width " << width;
        EXPECT_EQ(warnings, "") << "width " << width;
    }
}

TEST(ManPage, HasTheSectionsOfAGnuPage) {
    if (!groffPresent()) GTEST_SKIP() << "groff is not installed";
    std::string page;
    ASSERT_EQ(renderPage(78, page), 0);
    for (const char* heading :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "THE DIALOGUE", "KEYS OF THE DIALOGUE",
          "JAPANESE TEXTS OF THE DIALOGUE", "CONVERT", "INFO", "EXPORT", "ANALYZE", "PLOT",
          "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"})
        EXPECT_NE(page.find("\n" + std::string(heading) + "\n"), std::string::npos) << heading;
    for (const char* name : {"VEL", "NO_COLOR", "TERM", "COLUMNS, LINES", "130", "128+N"})
        EXPECT_NE(page.find(name), std::string::npos) << name;
}

// A text added to the program's table must reach the page too; the page is
// UTF-8 and the program keeps its texts in the code page.
TEST(ManPage, NamesEveryJapaneseTextOfTheDialogue) {
    if (!groffPresent()) GTEST_SKIP() << "groff is not installed";
    std::string page;
    ASSERT_EQ(renderPage(200, page), 0);  // wide: no message is broken over two lines
    auto expectOnPage = [&](std::string_view cp932) {
        const std::string text = cp932ToUtf8(cp932);
        EXPECT_NE(page.find(text), std::string::npos) << text;
    };
    for (int number = 0; number < 256; ++number)
        if (failureMessage(number) != kUndefinedFailureMessage)
            expectOnPage(failureMessage(number));
    expectOnPage(kUndefinedFailureMessage);
    expectOnPage(kExitKeyPrompt);
    expectOnPage(kFreeSpaceText);
    expectOnPage(kReentryMessage);
    expectOnPage(
        "\xDF"
        "C/min.");  // the degree mark as the screen shows it
    EXPECT_NE(page.find("*Break*"), std::string::npos);
}

}  // namespace
}  // namespace keldran
