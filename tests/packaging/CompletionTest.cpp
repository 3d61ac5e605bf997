// The bash completion, sourced into a plain bash and asked as readline would:
// COMP_WORDS and COMP_CWORD set, the registered function called, COMPREPLY read.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace keldran {
namespace {

// The script is taken from the source tree, so the tests need no installed completion.
const std::string kCompletion = std::string(KELDRAN_SOURCE_DIR) + "/completion/keldran";

// The words offered for the command line `words`, whose last word is the one
// being completed, in `directory`; sorted.
std::vector<std::string> offered(const test::TempDir& directory,
                                 const std::vector<std::string>& words) {
    // Runs inside the directory because the file names offered are relative to the current one.
    // Paths and words are wrapped in single quotes, which preserves blanks and empty words; none
    // of them may contain a single quote itself.
    std::string command =
        "cd '" + directory.str() + "' && bash '" + (directory / "complete.sh").string() + "'";
    for (const std::string& word : words) command += " '" + word + "'";
    std::string output;
    // EXPECT rather than ASSERT, as googletest's ASSERT macros can only return from void
    // functions.
    EXPECT_EQ(test::runCommand(command, &output), 0) << command;
    std::vector<std::string> found;
    std::istringstream lines(output);
    // One offer per line, so a name with a blank such as "my data.DM" stays whole.
    for (std::string line; std::getline(lines, line);) found.push_back(line);
    // Byte order puts capitals before small letters; the expected lists must be written in that
    // order.
    std::sort(found.begin(), found.end());
    return found;
}

// Gives each test a fresh directory with a driver script and files that should and should not be
// offered.
class Completion : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (test::runCommand("command -v bash >/dev/null") != 0)
            GTEST_SKIP() << "bash is not installed";
        // The driver's arguments become COMP_WORDS, and the last one is the word to complete. The
        // function name is read from the registration, so renaming it needs no change here. The
        // final guard matters: printf without arguments would still print an empty line, which
        // would count as an offer.
        test::writeFile(dir / "complete.sh",
                        "source '" + kCompletion +
                            "'\n"
                            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
                            "fn=$(complete -p keldran | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')\n"
                            "\"$fn\"\n"
                            "((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\"\n");
        // The endings differ in case, and RUN1.0 and notes.txt must stay out of the header file
        // lists.
        for (const char* name : {"RUN1.DM", "run2.dm", "Mixed.Dm", "RUN1.0", "notes.txt",
                                 "curve.png", "curve.SVG", "my data.DM"})
            test::writeFile(dir / name, "");
        std::filesystem::create_directory(dir / "disk");
    }
    test::TempDir dir;
    using Words = std::vector<std::string>;
};

// With no command typed yet, commands and header files are offered together. After "help" only
// command names follow, without "help" itself.
TEST_F(Completion, OffersTheCommandsAndTheDataSetsFirst) {
    EXPECT_EQ(offered(dir, {"keldran", ""}),
              (Words{"Mixed.Dm", "RUN1.DM", "analyze", "convert", "disk", "export", "help", "info",
                     "my data.DM", "plot", "run2.dm", "view"}));
    EXPECT_EQ(offered(dir, {"keldran", "ex"}), (Words{"export"}));
    EXPECT_EQ(offered(dir, {"keldran", "help", ""}),
              (Words{"analyze", "convert", "export", "info", "plot", "view"}));
}

TEST_F(Completion, FileArgumentsAreHeaderFilesInAnyCaseAndDirectories) {
    for (const char* command : {"convert", "info", "export", "analyze", "plot"})
        EXPECT_EQ(offered(dir, {"keldran", command, ""}),
                  (Words{"Mixed.Dm", "RUN1.DM", "disk", "my data.DM", "run2.dm"}))
            << command;
    // Case is ignored for the ending only: "r" finds run2.dm but not RUN1.DM.
    EXPECT_EQ(offered(dir, {"keldran", "convert", "-q", "r"}), (Words{"run2.dm"}));
    EXPECT_EQ(offered(dir, {"keldran", "-l", "2", "R"}), (Words{"RUN1.DM"}));
}

// These lists are spelled out by hand; a new option has to be added here too.
TEST_F(Completion, EachCommandOffersItsOwnOptions) {
    EXPECT_EQ(offered(dir, {"keldran", "convert", "--"}),
              (Words{"--help", "--jobs", "--layout", "--output-dir", "--quiet"}));
    EXPECT_EQ(offered(dir, {"keldran", "info", "--"}), (Words{"--help", "--json"}));
    EXPECT_EQ(offered(dir, {"keldran", "export", "--"}),
              (Words{"--csv-dialect", "--format", "--help", "--jobs", "--no-metadata",
                     "--output-dir", "--quiet"}));
    EXPECT_EQ(
        offered(dir, {"keldran", "analyze", "--"}),
        (Words{"--alpha", "--blank", "--cte", "--help", "--jobs", "--json", "--length", "--range",
               "--reference", "--report", "--segment", "--skip", "--tg", "--window"}));
    EXPECT_EQ(offered(dir, {"keldran", "plot", "--"}),
              (Words{"--celsius", "--cte", "--help", "--length", "--output", "--size", "--tg",
                     "--x", "--y"}));
    EXPECT_EQ(offered(dir, {"keldran", "--v"}), (Words{"--version"}));
}

TEST_F(Completion, OptionValues) {
    struct Case {
        Words words;
        Words expected;
    };
    // Readline treats "=" as a word of its own, so "--layout=" arrives as two words followed by an
    // empty one. The "-o" rows show that the same option depends on its command: convert offers
    // "-" and directories, plot offers image files and directories. The "--cte" row expects no
    // offer at all.
    const Case cases[] = {
        {{"keldran", "convert", "-l", ""}, {"1", "2"}},
        {{"keldran", "convert", "--layout", "=", ""}, {"1", "2"}},
        {{"keldran", "export", "-f", ""}, {"csv", "xlsx"}},
        {{"keldran", "export", "--csv-dialect", "e"}, {"excel-semicolon"}},
        {{"keldran", "convert", "-o", ""}, {"-", "disk"}},
        {{"keldran", "export", "--output-dir", "d"}, {"disk"}},
        {{"keldran", "plot", "-o", ""}, {"curve.SVG", "curve.png", "disk"}},
        {{"keldran", "plot", "--x", ""}, {"temperature", "time"}},
        {{"keldran", "plot", "--y", "s"}, {"strain"}},
        {{"keldran", "analyze", "--tg", ""}, {"auto"}},
        {{"keldran", "analyze", "--cte", ""}, {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(offered(dir, c.words), c.expected) << line;
    }
}

}  // namespace
}  // namespace keldran

namespace keldran {
namespace {

// The long options a command's --help names, sorted.
std::vector<std::string> optionsInHelp(const std::string& command) {
    std::string help;
    // The exit status is not examined here; the caller checks that the list is not empty.
    test::runCommand(std::string("'") + KELDRAN_BINARY + "' " + command + " --help", &help);
    std::vector<std::string> found;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Option lines start with blanks and then "-x, --name" or "--name".
        const size_t start = line.find_first_not_of(' ');
        // Skips blank lines and text at the left margin.
        if (start == std::string::npos || start == 0) continue;
        std::string rest = line.substr(start);
        // Removes a short form, as the four characters of "-o, " before "--output".
        if (rest.size() > 4 && rest[0] == '-' && rest[1] != '-' && rest.substr(2, 2) == ", ")
            rest = rest.substr(4);
        // Lines that do not start with a long option at this point, such as indented descriptions,
        // are passed over.
        if (rest.rfind("--", 0) != 0) continue;
        // Cuts off a value placeholder after a blank or "="; with neither, the whole rest is the
        // name.
        found.push_back(rest.substr(0, rest.find_first_of(" =")));
    }
    std::sort(found.begin(), found.end());
    // unique removes only neighbouring duplicates and so depends on the sort above, which also
    // matches the order of offered().
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The completion offers each command's options as its --help lists them, so
// a new option cannot be forgotten in one of the two.
TEST_F(Completion, OffersWhatEachCommandsHelpLists) {
    for (const char* command : {"convert", "info", "export", "analyze", "plot"}) {
        SCOPED_TRACE(command);
        const std::vector<std::string> help = optionsInHelp(command);
        // Without this check, two empty lists would compare equal and the test would pass having
        // compared nothing.
        EXPECT_FALSE(help.empty());
        EXPECT_EQ(offered(dir, {"keldran", command, "--"}), help);
    }
}

}  // namespace
}  // namespace keldran
