// Whole conversions of the real program in tmux, screen by screen: with VEL
// set and both layouts, with a data set refused and another one chosen, the
// not-found ending, and a new user who types the directory.
#include <gtest/gtest.h>

#include "acceptance/AcceptanceFixture.h"
#include "acceptance/ScreensOfTheDialogue.h"
#include "terminal/VtScreen.h"

namespace keldran::acceptance {
namespace {

// ANSI colour numbers as the terminal shows the console's colours.
constexpr int kRed = 1, kMagenta = 5, kCyan = 6, kWhite = 7;

// A run of cells on one row, from column first to column last inclusive, counted from 1, that
// should share one foreground colour.
struct ColourSpan {
    int row, first, last, colour;
};

::testing::AssertionResult coloured(const test::VtScreen& vt,
                                    const std::vector<ColourSpan>& spans) {
    // Stops at the first cell that differs, so the failure names one row and column. Cells outside
    // the spans are not looked at.
    for (const ColourSpan& s : spans)
        for (int c = s.first; c <= s.last; ++c)
            if (vt.cell(s.row, c).fg != s.colour)
                return ::testing::AssertionFailure()
                       << "row " << s.row << " column " << c << " has colour "
                       << vt.cell(s.row, c).fg << ", not " << s.colour;
    return ::testing::AssertionSuccess();
}

// Columns of a UTF-8 text of narrow characters.
int columnsOf(const std::string& utf8) {
    // Continuation bytes have the form 10xxxxxx, so masking them with 0xC0 leaves 0x80 and they
    // add nothing: "¥" is the bytes C2 A5 and counts 1. A full-width character would also count 1
    // although it takes two columns.
    int columns = 0;
    for (unsigned char c : utf8) columns += (c & 0xC0) != 0x80;
    return columns;
}

class AcceptanceLayouts : public ProgramInTerminal, public ::testing::WithParamInterface<int> {};

// Each ASSERT_TRUE guards the next key: typed on another screen, the key would answer a different
// question, so the test ends at the first screen that differs.
TEST_P(AcceptanceLayouts, ConvertTheExampleFromVelScreenByScreen) {
    const int layout = GetParam();
    copyExample(data, "SAMPLE");
    // Layout 1 is needed in both runs, since finalLines takes the bytes of that layout for the
    // echo; the file itself is compared with the layout chosen.
    const std::string layoutOne = expectedOutput(data, "SAMPLE", 1);
    const std::string expected = layout == 1 ? layoutOne : expectedOutput(data, "SAMPLE", 2);
    startWithVel(data);

    type(" ");
    const Lines listing =
        withQuestion(listingAfterBanner(dataPath(), data.string(), {entryRow({"SAMPLE"})}));
    ASSERT_TRUE(shows(screenOf(listing)));

    type("Y");
    ASSERT_TRUE(shows(screenOf(withFileNamePrompt(listing))));

    typeLine("SAMPLE");
    ASSERT_TRUE(shows(screenOf(reportLines(3000))));

    type("Y");
    ASSERT_TRUE(shows(screenOf(menuLines())));

    typeLine(std::to_string(layout));
    // The echo is built from sample 2970 and not from the first one, because screenOf keeps just
    // the last 24 lines.
    ASSERT_TRUE(shows(withAnyKeyPrompt(
        screenOf(finalLines(layoutOne, layout, 2970, 3000, dataPath() + "SAMPLE.TMA")))));
    EXPECT_TRUE(sameBytes(test::readFile(data / "SAMPLE.TMA"), expected));

    leaveTheFinalScreen();
}

INSTANTIATE_TEST_SUITE_P(AcceptanceLayouts, AcceptanceLayouts, ::testing::Values(1, 2),
                         [](const auto& info) { return "layout" + std::to_string(info.param); });

class AcceptanceDialogue : public ProgramInTerminal {};

// The two data sets differ in length, 1500 points against 3000, so the report and the echo show
// which one was loaded.
TEST_F(AcceptanceDialogue, AnsweringNoChoosesAgainAndOnlyTheSecondChoiceIsConverted) {
    copyExample(data, "SAMPLE");
    copyExample(data, "OTHER", 1500);
    const std::string expected = expectedOutput(data, "OTHER", 1);
    startWithVel(data);

    type(" ");
    // The listing is sorted by name.
    const Rows listing = screenOf(withQuestion(
        listingAfterBanner(dataPath(), data.string(), {entryRow({"OTHER", "SAMPLE"})})));
    ASSERT_TRUE(shows(listing));
    type("Y");
    typeLine("SAMPLE");
    ASSERT_TRUE(shows(screenOf(reportLines(3000))));

    type("N");
    ASSERT_TRUE(shows(listing)) << "the banner and the listing come back, not the start screen";

    type("Y");
    typeLine("OTHER");
    ASSERT_TRUE(shows(screenOf(reportLines(1500))));
    type("Y");
    ASSERT_TRUE(shows(screenOf(menuLines())));
    typeLine("1");
    ASSERT_TRUE(shows(
        withAnyKeyPrompt(screenOf(finalLines(expected, 1, 1480, 1500, dataPath() + "OTHER.TMA")))));

    EXPECT_TRUE(sameBytes(test::readFile(data / "OTHER.TMA"), expected));
    // SAMPLE got as far as its report and was then refused, so a file here would mean that output
    // was written before the confirmation.
    EXPECT_FALSE(fs::exists(data / "SAMPLE.TMA"));
    leaveTheFinalScreen();
}

TEST_F(AcceptanceDialogue, ADirectoryWithoutDataSetsEndsNotFoundWithoutClaimingAConversion) {
    startWithVel(data);  // nothing in it
    type(" ");
    // With no entry to list, the frame stops after the two path rows and no question follows;
    // notFoundLines adds the ending's own rows.
    const Lines shownBefore =
        concat(bannerRows(), {"", std::string(79, '='), "Path which you gave me is " + dataPath(),
                              "Current Path is " + data.string()});
    ASSERT_TRUE(shows(withAnyKeyPrompt(screenOf(notFoundLines(shownBefore)))));
    leaveTheFinalScreen(1);
    EXPECT_TRUE(fs::is_empty(data)) << "nothing was written";
}

// A new user: no VEL, the program started in another directory, the data
// set's directory typed with "/" or with "!" for the separator, the name in
// lower case.
struct TypedDirectory {
    // Becomes the suffix of the test's name, where googletest allows only letters, digits and
    // underscores.
    const char* name;
    char separator;  // typed in place of each "/"
    // Text and not a char, because "¥" takes two bytes in UTF-8.
    const char* shownSeparator;
    int layout;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypedDirectory; without it a failure would print the struct's raw bytes.
void PrintTo(const TypedDirectory& typed, std::ostream* out) {
    *out << typed.name;
}

class AcceptanceNewUser : public ProgramInTerminal,
                          public ::testing::WithParamInterface<TypedDirectory> {
  protected:
    std::string spelt(const std::string& path, const std::string& separator) const {
        std::string out;
        for (char c : path) out += c == '/' ? separator : std::string(1, c);
        return out;
    }
};

TEST_P(AcceptanceNewUser, TypesTheDirectoryAndTheNameInLowerCase) {
    const TypedDirectory p = GetParam();
    copyExample(data, "SAMPLE");
    const std::string layoutOne = expectedOutput(data, "SAMPLE", 1);
    const std::string expected = p.layout == 1 ? layoutOne : expectedOutput(data, "SAMPLE", 2);
    // In the run with bangs, /a/b/ is typed as !a!b! and the prompt row keeps that spelling, while
    // the listing and the final screen show ¥a¥b¥.
    const std::string typed = spelt(dataPath(), std::string(1, p.separator));
    const std::string given = spelt(dataPath(), p.shownSeparator);
    // The program starts in root and not in the data directory, so the listing's current path and
    // its given path differ.
    start("-u VEL", root.path());

    type(" ");
    ASSERT_TRUE(shows(screenOf(directoryPromptLines())));
    {
        test::VtScreen vt;
        test::playCapture(vt, session->captureWithAttributes());
        EXPECT_TRUE(coloured(vt, {{13, 1, 20, kMagenta},
                                  {13, 21, 30, kCyan},
                                  {13, 31, 57, kMagenta},
                                  {15, 1, 51, kWhite},
                                  {17, 1, 35, kWhite},
                                  {19, 1, 20, kRed},
                                  {19, 21, 22, kCyan}}));
    }

    typeLine(typed);
    Lines asked = directoryPromptLines();
    // The typed text follows the prompt on the same row after one space, which puts its first
    // character in column 23.
    asked.back() += " " + typed;
    const Lines listing =
        withQuestion(concat(asked, listingLines(given, root.str(), {entryRow({"SAMPLE"})})));
    ASSERT_TRUE(shows(screenOf(listing)));
    {
        // The typed text in cyan; the frame of the listing in its colours.
        test::VtScreen vt;
        test::playCapture(vt, session->captureWithAttributes());
        // The prompt was on row 19 and is now on row 16, as the listing scrolled the screen up by
        // three. Widths come from columnsOf and not from size(): each "¥" would count one column
        // too many and the span would run past the path.
        EXPECT_TRUE(coloured(vt, {{16, 23, 22 + columnsOf(typed), kCyan},
                                  {17, 1, 79, kMagenta},
                                  {18, 1, 26, kRed},
                                  {18, 27, 26 + columnsOf(given), kCyan},
                                  {19, 1, 16, kRed},
                                  {19, 17, 16 + columnsOf(root.str()), kWhite},
                                  {20, 1, 11, kWhite},
                                  {22, 1, 79, kMagenta}}));
    }

    type("Y");
    ASSERT_TRUE(shows(screenOf(withFileNamePrompt(listing))));

    typeLine("sample");
    ASSERT_TRUE(shows(screenOf(reportLines(3000))));
    type("Y");
    ASSERT_TRUE(shows(screenOf(menuLines())));
    typeLine(std::to_string(p.layout));
    ASSERT_TRUE(shows(withAnyKeyPrompt(
        screenOf(finalLines(layoutOne, p.layout, 2970, 3000, given + "SAMPLE.TMA")))));

    // The output takes the header file's spelling, not the typed one.
    EXPECT_TRUE(sameBytes(test::readFile(data / "SAMPLE.TMA"), expected));
    EXPECT_FALSE(fs::exists(data / "sample.TMA"));
    leaveTheFinalScreen();
}

INSTANTIATE_TEST_SUITE_P(AcceptanceNewUser, AcceptanceNewUser,
                         ::testing::Values(TypedDirectory{"slashes", '/', "/", 1},
                                           TypedDirectory{"bangs", '!', "¥", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldran::acceptance
