// The data-set choice on scripted keys, real directories and the screen
// model read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <list>
#include <optional>

#include "dialogue/DataSetChoice.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/SysCallsGuard.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowColours;
using test::rowText;
using test::ScriptedPort;
using test::TempDir;
using test::VelGuard;
using test::writeFile;
namespace fs = std::filesystem;

// 79 columns, one short of the 80-column row.
const std::string kRule(79, '=');
const std::string kQuestion = "Your wanted TMA File is in this Directory ?  ";
const std::string kTellMe = "   Please tell me your file_name within the above list.";
const std::string kTypeOnly = "   You may type only file_name without DIRECTORY and <.DM>.";
const std::string kAskDirectory = "Please give me your directory which TMA DATA_files exist.";
// The free-space figure the fake statvfs below reports: past the 32-bit range.
const std::string kFreeLine = " 4096000000 " + std::string(kFreeSpaceText);

// Replaces the host's answer so that the listing shows a fixed figure: 4096 * 1000000 = 4096000000
// bytes. That is above 2147483647, the largest signed 32-bit value, and below 4294967296, the end
// of the unsigned range.
int fakeStatvfs(const char*, struct statvfs* info) {
    *info = {};
    info->f_frsize = 4096;
    info->f_bavail = 1000000;
    return 0;
}

// Expands runs into one colour digit per column, the form rowColours gives: {'4', 26}, {'3', 1}
// becomes 26 fours and a three.
std::string colours(std::initializer_list<std::pair<char, int>> runs) {
    std::string s;
    for (auto [colour, count] : runs) s.append(static_cast<size_t>(count), colour);
    return s;
}

// The current directory belongs to the whole process, so it is put back when the guard goes out of
// scope, also when a test stops early.
class CwdGuard {
  public:
    explicit CwdGuard(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
    ~CwdGuard() { fs::current_path(old_); }

  private:
    fs::path old_;
};

bool rowHas(const ScreenModel& s, int row, const std::string& text) {
    return rowText(s, row).find(text) != std::string::npos;
}

// Gives the topmost matching row. Rows count from 1, so 0 means not found and the result can serve
// as a condition.
int rowWith(const ScreenModel& s, const std::string& text) {
    for (int r = 1; r <= kTextRows; ++r)
        if (rowHas(s, r, text)) return r;
    return 0;
}

struct ChoiceFixture : ::testing::Test, test::ScriptedRun {
    TempDir dir;
    std::string root = dir.str() + "/";
    std::optional<Failure> failure;
    // Declared after dir, so on the way out the old current directory is restored before dir is
    // destroyed.
    CwdGuard cwd{dir.path()};
    // Read back after the change of directory, not copied from dir, because the program shows the
    // path as the system reports it, for instance with links resolved. It must stay below cwd.
    std::string cwdText = fs::current_path().string();
    test::SysCallsGuard sysCallsGuard;

    ChoiceFixture() { sysCallsGuard.calls().statvfs = fakeStatvfs; }

    // An empty file will do, as the choice needs nothing but the names to list and accept a data
    // set.
    void touch(const std::string& relative) {
        fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        writeFile(p, "");
    }
    void type(const std::string& keys) { port.typeText(keys); }
    const ScreenModel& screen() const { return state.console.screen; }

    // Keeps a copy of the screen the first time `seen` holds for it.
    std::optional<ScreenModel>& capture(std::function<bool(const ScreenModel&)> seen) {
        // A list keeps its elements in place as it grows. The callback and the caller both hold a
        // reference to the slot, and a vector would leave them dangling at the next capture.
        captures.emplace_back();
        auto& slot = captures.back();
        // The earlier callback is wrapped and still called, so several captures can watch the same
        // run.
        auto previous = port.onScreenChanged;
        port.onScreenChanged = [previous, seen, &slot](ScriptedPort& p, const ScreenModel& s) {
            if (previous) previous(p, s);
            // The first match is kept and later ones are ignored. The slot stays empty if the
            // condition is not met, which is why tests assert it before reading it.
            if (!slot && seen(s)) slot = s;
        };
        return slot;
    }

    // Keeps a Failure so that a test can print its detail; other exceptions pass through and fail
    // the test.
    void choose() {
        try {
            chooseDataSet(state);
        } catch (const Failure& f) {
            failure = f;
        }
    }

    std::list<std::optional<ScreenModel>> captures;
};

TEST_F(ChoiceFixture, WithVelSetItsDirectoryIsListedAtOnce) {
    touch("data/SAMPLE.DM");
    touch("data/OTHER.DM");
    VelGuard vel(root + "data/");
    // Waits for the answer's own Y after the question, so the copy holds the complete row 19.
    auto& atQuestion = capture([](const ScreenModel& s) { return rowHas(s, 19, "(Y/N)    Y"); });
    // The keys are queued before the run: Y accepts the listing, and the rest is the file name.
    type("YSAMPLE\r");
    choose();
    ASSERT_FALSE(failure) << failure->detail;
    ASSERT_TRUE(atQuestion);
    const ScreenModel& q = *atQuestion;
    EXPECT_EQ(rowText(q, 10), std::string(40, '<') + std::string(40, '>'));
    EXPECT_EQ(rowText(q, 11), "");
    EXPECT_EQ(rowText(q, 12), kRule);
    EXPECT_EQ(rowColours(q, 12).substr(0, 79), std::string(79, '5'));
    EXPECT_EQ(rowText(q, 13), "Path which you gave me is " + root + "data/");
    // The label with its trailing blank takes 26 columns in colour 4, and the path after it is in
    // colour 3.
    EXPECT_EQ(rowColours(q, 13).substr(0, 27), colours({{'4', 26}, {'3', 1}}));
    EXPECT_EQ(rowText(q, 14), "Current Path is " + cwdText);
    EXPECT_EQ(rowColours(q, 14).substr(0, 17), colours({{'4', 16}, {'7', 1}}));
    // Sorted by name, not in the order the files were made. A cell is the name padded to 8, the
    // extension and a gap of 7 columns, 18 in all.
    EXPECT_EQ(rowText(q, 15), "OTHER   .DM       SAMPLE  .DM");
    EXPECT_EQ(rowText(q, 16), kFreeLine);
    EXPECT_EQ(rowText(q, 17), kRule);
    EXPECT_EQ(rowText(q, 18), "");
    EXPECT_EQ(rowText(q, 19), kQuestion + " OK ?   (Y/N)    Y");
    EXPECT_EQ(rowColours(q, 19)[0], '7');
    EXPECT_EQ(q.bellCount(), 1u);

    // Two scrolls later: the question's row holds the first instruction alone.
    const ScreenModel& s = screen();
    EXPECT_EQ(rowText(s, 10), kRule);
    EXPECT_EQ(rowText(s, 16), "");
    EXPECT_EQ(rowText(s, 17), kTellMe);
    EXPECT_EQ(rowColours(s, 17).substr(0, 4), "3333");
    EXPECT_EQ(rowText(s, 18), kTypeOnly);
    EXPECT_EQ(rowText(s, 19), "");
    EXPECT_EQ(rowText(s, 20), "");
    EXPECT_EQ(rowText(s, 21), "     When RETURN is given, you can change DIRECTORY.");
    EXPECT_EQ(rowText(s, 22), "");
    EXPECT_EQ(rowText(s, 23), "   File.Name = ? SAMPLE");
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.colour(), 7);

    EXPECT_EQ(state.location.drive, "");
    EXPECT_EQ(state.location.directory, root + "data/");
    EXPECT_EQ(state.location.baseName, "SAMPLE");
    EXPECT_EQ(state.headerFileName, root + "data/SAMPLE.DM");
    EXPECT_EQ(state.choice.defaultDirectory, root + "data/");
    EXPECT_TRUE(state.trapArmed);
}

TEST_F(ChoiceFixture, WithoutVelTheDirectoryIsAsked) {
    touch("data/SAMPLE.DM");
    VelGuard vel(std::nullopt);
    // Three states: empty means the prompt was not seen, and the comparison with false below then
    // fails as well.
    std::optional<bool> trapAtPrompt;
    auto& atListing = capture([](const ScreenModel& s) { return rowHas(s, 23, "SAMPLE"); });
    // The initialiser copies the present callback before the assignment replaces it. Without the
    // call to previous, atListing would stay empty.
    port.onScreenChanged = [&, previous = port.onScreenChanged](ScriptedPort& p,
                                                                const ScreenModel& s) {
        previous(p, s);
        if (!trapAtPrompt && rowHas(s, 19, "Directory.Name")) trapAtPrompt = state.trapArmed;
    };
    state.trapArmed = true;  // as after an earlier listing: reading VEL turns it off
    // The ! is typed in place of a backslash. The prompt's row shows it as typed, while the path
    // and the header name below carry the backslash.
    type(root + "data!\rYSAMPLE\r");
    choose();
    ASSERT_FALSE(failure) << failure->detail;
    EXPECT_EQ(trapAtPrompt, false);
    ASSERT_TRUE(atListing);
    const ScreenModel& l = *atListing;
    EXPECT_EQ(rowText(l, 11), "");
    EXPECT_EQ(rowText(l, 12), "");
    EXPECT_EQ(rowText(l, 13), kAskDirectory);
    // 20 + 10 + 27 = 57 columns: the word directory and the blank after it stand out in colour 3.
    EXPECT_EQ(rowColours(l, 13).substr(0, 57), colours({{'5', 20}, {'3', 10}, {'5', 27}}));
    EXPECT_EQ(rowText(l, 14), "");
    EXPECT_EQ(rowText(l, 15), "       Please give me the PATH_ and/or DRIVE_name.");
    EXPECT_EQ(rowText(l, 17), "         please use !_key as \\_key.");
    EXPECT_EQ(rowText(l, 18), "");
    EXPECT_EQ(rowText(l, 19), "   Directory.Name = ? " + root + "data!");
    EXPECT_EQ(rowText(l, 20), kRule);
    EXPECT_EQ(rowText(l, 21), "Path which you gave me is " + root + "data\\");
    EXPECT_EQ(rowText(l, 22), "Current Path is " + cwdText);

    EXPECT_EQ(state.location.directory, root + "data\\");
    EXPECT_EQ(state.headerFileName, root + "data\\SAMPLE.DM");
    // The default comes from VEL alone; a typed directory is not kept as one.
    EXPECT_EQ(state.choice.defaultDirectory, "");
    EXPECT_TRUE(state.trapArmed);
    EXPECT_EQ(rowWith(screen(), kQuestion), 0);
}

TEST_F(ChoiceFixture, VelWithoutAFinalSeparatorListsItsParent) {
    touch("SAMPLE.DM");
    touch("data/OTHER.DM");
    struct Case {
        std::string vel;
        std::string listed;  // after "Path which you gave me is "
    };
    // Whatever follows the last separator of VEL is dropped, so root + "data" lists root, where
    // SAMPLE.DM lies. A value without a separator leaves an empty directory, which still counts as
    // given and must not bring up the prompt.
    const Case cases[] = {
        {root + "data", root},
        {"data", ""},  // no directory part: the current directory, and still no question
    };
    for (const Case& c : cases) {
        test::ScriptedRun run;
        VelGuard vel(c.vel);
        run.port.typeText("YSAMPLE\r");
        chooseDataSet(run.state);
        EXPECT_EQ(rowWith(run.state.console.screen, "Please give me your"), 0) << c.vel;
        EXPECT_EQ(run.state.location.directory, c.listed);
        EXPECT_EQ(run.state.headerFileName, c.listed + "SAMPLE.DM");
        EXPECT_EQ(run.state.choice.defaultDirectory, c.listed);
    }
}

TEST_F(ChoiceFixture, AnEmptyEntryListsTheCurrentDirectoryAndAsksAgainBelowIt) {
    touch("HERE.DM");
    touch("data/SAMPLE.DM");
    VelGuard vel(std::nullopt);
    // rowWith finds the topmost match, so this holds only when no Directory.Name row is left above
    // the first listing. The row found is then the second prompt.
    auto& second = capture([](const ScreenModel& s) {
        int first = rowWith(s, "HERE    .DM");
        return first > 0 && rowWith(s, "Directory.Name") > first;
    });
    // The bare RETURN lists the current directory and leads straight to the next prompt. The Y
    // therefore answers the question after data/, not one after the first listing.
    type("\rdata/\rYSAMPLE\r");
    choose();
    ASSERT_FALSE(failure) << failure->detail;
    ASSERT_TRUE(second);
    int path = rowWith(*second, "Path which you gave me is");
    ASSERT_GT(path, 0);
    EXPECT_EQ(rowText(*second, path), "Path which you gave me is");
    EXPECT_EQ(rowText(*second, path + 1), "Current Path is " + cwdText);
    // Below the path come the current directory, one row of files, the free space and the rule, so
    // the empty row is the fifth and the new request the sixth.
    EXPECT_EQ(rowText(*second, path + 5), "");
    EXPECT_EQ(rowText(*second, path + 6), kAskDirectory);
    EXPECT_EQ(state.location.directory, "data/");
    EXPECT_EQ(state.headerFileName, "data/SAMPLE.DM");
}

TEST_F(ChoiceFixture, ARelativeEntryListsThatDirectoryUnderTheCurrentOne) {
    touch("Data/SAMPLE.DM");
    touch("TOP.DM");
    VelGuard vel(std::nullopt);
    auto& listing = capture([](const ScreenModel& s) { return rowWith(s, "SAMPLE  .DM") > 0; });
    // The entry differs from the directory on disk in case and in its separator, and is still
    // found. The names kept in the state stay as typed: data\sample.DM, not the spelling on disk.
    type("data!\rYsample\r");
    choose();
    ASSERT_FALSE(failure) << failure->detail;
    ASSERT_TRUE(listing);
    int path = rowWith(*listing, "Path which you gave me is");
    EXPECT_EQ(rowText(*listing, path), "Path which you gave me is data\\");
    EXPECT_EQ(rowText(*listing, path + 1), "Current Path is " + cwdText);
    EXPECT_EQ(rowText(*listing, path + 2), "SAMPLE  .DM");
    EXPECT_EQ(state.headerFileName, "data\\sample.DM");
}

TEST_F(ChoiceFixture, AnsweringNoClearsTheScreenAndAsksForADirectory) {
    touch("first/ONE.DM");
    touch("second/TWO.DM");
    VelGuard vel(root + "first/");
    auto& asked =
        capture([](const ScreenModel& s) { return rowHas(s, 13, "Please give me your"); });
    // Two refusals, one for the VEL listing and one for the typed directory, before y accepts.
    // Both cases of each letter are used, since either must count.
    type("n" + root + "second/\rN" + root + "second/\ryTWO\r");
    choose();
    ASSERT_FALSE(failure) << failure->detail;
    ASSERT_TRUE(asked);
    // Rows 1 and 10 are the banner's matching border, so the banner is back, and the empty rows
    // from 14 on show that the old listing is gone.
    EXPECT_EQ(rowText(*asked, 1), rowText(*asked, 10));
    EXPECT_EQ(rowText(*asked, 11), "");
    EXPECT_EQ(rowText(*asked, 12), "");
    for (int r = 14; r <= kTextRows; ++r) EXPECT_EQ(rowText(*asked, r), "") << r;
    EXPECT_EQ(state.location.directory, root + "second/");
    EXPECT_EQ(state.headerFileName, root + "second/TWO.DM");
}

TEST_F(ChoiceFixture, OnlyTheBaseNameOfTheFileEntryIsKept) {
    touch("data/SAMPLE.DM");
    struct Case {
        const char* typed;
        const char* baseName;
    };
    // Extension and quotes are dropped and the rest is cut to 8 characters: NOTLISTED becomes
    // NOTLISTE. That name is accepted although no such file is listed, so existence is not checked
    // at this point. The .DM is added afresh to the header name.
    const Case cases[] = {
        {"sample.dm", "sample"},   {"SAMPLE.XYZ", "SAMPLE"},   {"ABCDEFGHIJ", "ABCDEFGH"},
        {"NOTLISTED", "NOTLISTE"}, {"\"my file\"", "my file"},
    };
    VelGuard vel(root + "data/");
    for (const Case& c : cases) {
        test::ScriptedRun run;
        run.port.typeText("Y" + std::string(c.typed) + "\r");
        chooseDataSet(run.state);
        EXPECT_EQ(run.state.location.baseName, c.baseName) << c.typed;
        EXPECT_EQ(run.state.headerFileName, root + "data/" + c.baseName + ".DM") << c.typed;
    }
}

TEST_F(ChoiceFixture, ANameWithADirectoryPartOrNoNameStartsTheChoiceAgain) {
    touch("data/SAMPLE.DM");
    VelGuard vel(root + "data/");
    // A drive, any of the three separators, or nothing left as a base name: .DM alone is an
    // extension without a name.
    for (const char* typed : {"A:SAMPLE", "\\SAMPLE", "SAMPLE!", "x/SAMPLE", "", "   ", ".DM"}) {
        test::ScriptedRun run;
        std::optional<ScreenModel> again;
        int questions = 0;
        run.port.onScreenChanged = [&](ScriptedPort&, const ScreenModel& m) {
            // The whole row is compared, so it no longer matches once the answer stands after
            // (Y/N). The second match is taken as the question of the second attempt.
            if (rowText(m, 19) == kQuestion + " OK ?   (Y/N)") {
                ++questions;
                if (questions == 2) again = m;
            }
        };
        // The second Y and SAMPLE are for the repeated choice; without them the script would run
        // out of keys at its question.
        run.port.typeText("Y" + std::string(typed) + "\rYSAMPLE\r");
        chooseDataSet(run.state);
        // The second attempt stands on a cleared screen: the banner and the VEL listing again.
        ASSERT_TRUE(again) << typed;
        EXPECT_EQ(rowText(*again, 12), kRule) << typed;
        EXPECT_EQ(rowText(*again, 13), "Path which you gave me is " + root + "data/");
        EXPECT_EQ(rowText(*again, 15), "SAMPLE  .DM");
        EXPECT_EQ(rowText(*again, 20), "") << typed;
        EXPECT_EQ(run.state.location.baseName, "SAMPLE") << typed;
        EXPECT_EQ(run.state.headerFileName, root + "data/SAMPLE.DM") << typed;
    }
}

TEST_F(ChoiceFixture, CellsFillRowsOfFourAndAFullLastRowLeavesAnEmptyRow) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> rows;  // from the row below "Current Path is"
    };
    // Four cells fill a row, and ending it leaves an empty row before the free space; with a fifth
    // file that row is used. In the third case the extension matches in any case, <DIR> takes the
    // place of the gap, and .hid.DM is left out. In the last, the first three cells with their
    // gaps would need 28 + 18 + 35 = 81 columns, more than 80, so the third moves down.
    const Case cases[] = {
        {{"A.DM", "B.DM", "C.DM", "D.DM"},
         {"A       .DM       B       .DM       C       .DM       D       .DM", "", kFreeLine,
          kRule}},
        {{"A.DM", "B.DM", "C.DM", "D.DM", "E.DM"},
         {"A       .DM       B       .DM       C       .DM       D       .DM", "E       .DM",
          kFreeLine, kRule}},
        {{"X.DM/", "y.dm", "Z.TXT", ".hid.DM", "SAMPLE01.Dm"},
         {"SAMPLE01.Dm       X       .DM <DIR> y       .dm", kFreeLine, kRule}},
        // Longer host names are shown whole; a cell that would not fit starts a new row.
        {{"a-much-longer-name.dm", "b.DM", "c-another-much-longer-one.dm", "d.dm"},
         {"a-much-longer-name.dm       b       .DM",
          "c-another-much-longer-one.dm       d       .dm", kFreeLine, kRule}},
    };
    VelGuard vel(std::nullopt);
    int n = 0;
    for (const Case& c : cases) {
        std::string sub = "list" + std::to_string(n++);
        fs::create_directories(dir / sub);
        for (const std::string& f : c.files) {
            // A trailing slash in the table asks for a directory of that name instead of a file.
            if (f.back() == '/')
                fs::create_directories(dir / sub / f);
            else
                writeFile(dir / sub / f, "");
        }
        test::ScriptedRun run;
        std::optional<ScreenModel> atQuestion;
        run.port.onScreenChanged = [&](ScriptedPort&, const ScreenModel& m) {
            if (!atQuestion && rowWith(m, "(Y/N)")) atQuestion = m;
        };
        // The entry is relative to the temporary directory, which the fixture made the current
        // one. The S is a name from no listing, typed just to let the choice finish.
        run.port.typeText(sub + "/\rYS\r");
        chooseDataSet(run.state);
        ASSERT_TRUE(atQuestion);
        int current = rowWith(*atQuestion, "Current Path is");
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(rowText(*atQuestion, current + 1 + static_cast<int>(i)), c.rows[i])
                << sub << " row " << i;
        EXPECT_EQ(rowColours(*atQuestion, current + 1)[0], '7');
    }
}

TEST_F(ChoiceFixture, AListingThatFindsNothingFailsWithTheTrapArmed) {
    touch("empty/NOTES.TXT");
    touch("file");
    struct Case {
        std::optional<std::string> vel;
        std::string typed;
        int number;
        bool currentLineShown;  // a missing drive fails before the current directory is shown
    };
    // 53 means the directory exists but holds no .DM file, 76 that it is missing or is a plain
    // file, and 68 that the drive does not exist. With VEL set nothing is typed, as the listing
    // fails before a key is needed.
    const Case cases[] = {
        {root + "empty/", "", 53, true},
        {std::nullopt, root + "empty/\r", 53, true},
        {std::nullopt, root + "missing/\r", 76, true},
        {std::nullopt, root + "file/\r", 76, true},
        {std::nullopt, "A:\r", 68, false},
        {std::nullopt, "b:!data!\r", 68, false},
        {root + "missing/deeper/", "", 76, true},
    };
    for (const Case& c : cases) {
        test::ScriptedRun run;
        VelGuard vel(c.vel);
        run.port.typeText(c.typed);
        std::optional<Failure> f;
        try {
            chooseDataSet(run.state);
        } catch (const Failure& caught) {
            f = caught;
        }
        ASSERT_TRUE(f) << c.typed;
        EXPECT_EQ(numberOf(f->number), c.number) << c.typed << " " << f->detail;
        // The trap has to be armed before the listing can fail, and must still be so when the
        // failure reaches the caller.
        EXPECT_TRUE(run.state.trapArmed) << c.typed;
        const ScreenModel& m = run.state.console.screen;
        int current = rowWith(m, "Current Path is");
        ASSERT_GT(current, 0);
        if (c.currentLineShown) {
            EXPECT_EQ(rowText(m, current), "Current Path is " + cwdText) << c.typed;
            EXPECT_EQ(m.nextRow(), current + 1);
            EXPECT_EQ(m.nextColumn(), 1);
        } else {
            // The label was written with its trailing blank, 16 columns, and the line was not
            // ended, so the cursor waits in column 17 of the same row.
            EXPECT_EQ(rowText(m, current), "Current Path is") << c.typed;
            EXPECT_EQ(m.nextRow(), current);
            EXPECT_EQ(m.nextColumn(), 17);
        }
        EXPECT_EQ(rowWith(m, kQuestion), 0);
    }
}

TEST_F(ChoiceFixture, ThroughTheRunTheEmptyDirectoryGivesTheNotFoundEnding) {
    touch("empty/NOTES.TXT");
    struct Case {
        std::string typed;
        std::vector<std::string> rows;  // from "Current Path is" on
    };
    // The ending starts with a line end. After a finished line that gives an empty row, while
    // after A: it merely ends the open Current Path row, so the message follows directly.
    const Case cases[] = {
        {root + "empty/",
         {"Current Path is " + cwdText, "", "  Sorry! Files cannot be found!", ""}},
        {"A:", {"Current Path is", "  Sorry! Files cannot be found!", ""}},
    };
    VelGuard vel(std::nullopt);
    for (const Case& c : cases) {
        test::ScriptedRun run;
        std::optional<ScreenModel> atEnding;
        // Copies the screen as soon as the message appears, before the last key lets the program
        // go on.
        run.port.onScreenChanged = [&](ScriptedPort&, const ScreenModel& m) {
            if (!atEnding && rowWith(m, "Sorry!")) atEnding = m;
        };
        // The first blank is a key the run takes before the choice, and the last one is for the
        // ending.
        run.port.typeText(" " + c.typed + "\r ");
        EXPECT_EQ(runProgram(run.state), 1);
        ASSERT_TRUE(atEnding) << c.typed;
        int current = rowWith(*atEnding, "Current Path is");
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(rowText(*atEnding, current + static_cast<int>(i)), c.rows[i])
                << c.typed << " " << i;
        // Index 2 is the third column, the S after the message's two leading blanks.
        EXPECT_EQ(rowColours(*atEnding, rowWith(*atEnding, "Sorry!"))[2], '4');
    }
}

}  // namespace
}  // namespace keldran
