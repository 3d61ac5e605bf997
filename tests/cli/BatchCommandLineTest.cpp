// The command line of build/keldran: usage errors, --help and --version, and
// the progress line that a batch shows only on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>

#include "cli/BuildFeatures.h"
#include "cli/Commands.h"
#include "cli/Usage.h"
#include "support/CommandFixture.h"

namespace keldran {
namespace {

using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::writeDataSet;
using test::TempDir;

// Starts the built program as a child process and compares its exit status, standard output and
// standard error with exact text. Each test works in a fresh TempDir, filled by writeDataSet when
// data sets are needed. Expected help and version texts come from functions linked into the test,
// so most wording can change without edits here. runKeldran collects both streams, while
// stderrOnTerminal gives the child a pseudo-terminal as standard error and returns the raw bytes,
// escape sequences included.
TEST(BatchCommandLine, UsageErrorsExitWithTwoAndSayWhy) {
    struct Case {
        const char* arguments;
        const char* reason;
    };
    // The directory stays empty, so a data set such as A does not exist; the complaint must still
    // be about the arguments and not about a file that cannot be opened. The layout is matched as
    // text: '01' is refused although it equals 1 as a number.
    const Case kCases[] = {
        {"-q", "no data set named"},
        {"-l 3 A", "the layout must be 1 or 2, not '3'"},
        {"--layout=01 A", "the layout must be 1 or 2, not '01'"},
        {"-l", "the option -l needs a value"},
        {"A --output-dir", "the option --output-dir needs a value"},
        {"-x A", "unknown option -x"},
        {"--colour=yes A", "unknown option --colour"},
        {"-o - A B", "-o - writes one data set to standard output, not 2"},
        {"-o '' A", "the output directory is an empty name"},
        {"--info -l 2 A", "--info writes no file: it takes neither -l nor -o"},
        {"--info -o out A", "--info writes no file: it takes neither -l nor -o"},
        {"exprot A", "unknown command 'exprot' (did you mean 'export'?)"},
        {"halp", "unknown command 'halp' (did you mean 'help'?)"},
        {"inof A", "unknown command 'inof' (did you mean 'info'?)"},
        {"analyse A", "unknown command 'analyse' (did you mean 'analyze'?)"},
        {"help exprot", "no command named 'exprot'"},
        {"help info plot", "help takes one command name"},
    };
    TempDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runKeldran(c.arguments, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("keldran: ") + c.reason +
                               "\nTry 'keldran --help' for more information.\n");
    }
    // Checked once after the loop, because all cases share the directory and none may leave a file
    // in it.
    EXPECT_TRUE(batchtest::entriesOf(dir.path()).empty());
}

TEST(BatchCommandLine, HelpAndVersionGoToStandardOutput) {
    TempDir dir;
    ProgramRun run = runKeldran("--help", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, usageText());
    // The comparison above has usageText() on one side, so it would still pass if a synopsis line
    // were lost; these literals would not.
    EXPECT_NE(run.out.find("keldran [-l 1|2] [-o DIR] FILE.DM..."), std::string::npos);
    EXPECT_NE(run.out.find("keldran --info FILE.DM..."), std::string::npos);
    EXPECT_EQ(run.err, "");
    // --help wins over everything else on the line, even an error.
    EXPECT_EQ(runKeldran("-l 1 NONE --help", dir.path()).out, usageText());
    run = runKeldran("--version", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, versionText());
    EXPECT_EQ(run.out.rfind("keldran ", 0), 0u);
}

// A mistyped command runs nothing; a data set of a name near a command's is
// still a data set.
TEST(BatchCommandLine, AMistypedCommandIsRefusedUnlessItNamesADataSet) {
    TempDir dir;
    writeDataSet(dir.path(), "SAMPLE", simpleHeader(1, 5, 1), {1}, {1});
    // One letter away from the command plot, but its files exist, so it must be taken as a data
    // set.
    writeDataSet(dir.path(), "plots", simpleHeader(1, 5, 1), {1}, {1});
    ProgramRun run = runKeldran("exprot SAMPLE", dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "keldran: unknown command 'exprot' (did you mean 'export'?)\n"
              "Try 'keldran --help' for more information.\n");
    // SAMPLE itself is convertible, so the absent output shows that the refused first word stopped
    // the whole line.
    EXPECT_FALSE(std::filesystem::exists(dir / "SAMPLE.TMA"));
    run = runKeldran("plots SAMPLE", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "plots.TMA"));
}

TEST(BatchCommandLine, HelpHasAHelpOfItsOwn) {
    TempDir dir;
    for (const char* arguments : {"help --help", "help -h", "help help"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = runKeldran(arguments, dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, helpUsage());
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(runKeldran("help", dir.path()).out, usageText());
    EXPECT_EQ(runKeldran("help plot", dir.path()).out, plotUsage());
}

// Columns of a line of UTF-8 text: one per character.
size_t columnsOf(std::string_view line) {
    size_t columns = 0;
    // Continuation bytes of UTF-8 have the form 10xxxxxx and are skipped. The bytes EF BE 9F 43 (a
    // half-width mark and C) add 1+0+0+1 = 2. A double-width character would also count as one.
    for (const char byte : line) columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return columns;
}

TEST(BatchCommandLine, EveryHelpLineFitsEightyColumns) {
    std::vector<std::pair<std::string, std::string>> texts = {
        {"keldran --help", lineWithoutCommand().usage()}, {"--version", versionText()}};
    // Taken from the command table, so a command added there is checked without a change here.
    for (const Command& command : commands())
        texts.emplace_back(std::string(command.name) + " --help", command.usage());
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            // This has to be an ASSERT: with end at npos, end + 1 wraps to 0 and the loop would
            // start over on the same text without end.
            ASSERT_NE(end, std::string::npos) << "the text ends in a line end";
            const std::string_view line = std::string_view(text).substr(start, end - start);
            EXPECT_LE(columnsOf(line), 80u) << line;
            start = end + 1;
        }
    }
}

// The version of each library as another tool reports it.
std::string reportedVersion(const std::string& command) {
    std::string output;
    // The returned text matches no version, so the caller's check fails and a missing tool does
    // not pass unnoticed.
    if (test::runCommand(command, &output) != 0) return "(" + command + " failed)";
    return output.substr(0, output.find_first_of(" \n"));
}

TEST(BatchCommandLine, VersionNamesEveryLibraryAndTheSourceOfTheCodePageTables) {
    // The temporary TempDir lives until the end of this statement, so the directory exists while
    // the program runs.
    const std::string text = runKeldran("--version", TempDir().path()).out;
    ASSERT_TRUE(kBuildHasPictures && kBuildHasXlsx) << "the Linux build has every library";
    // The comma belongs to the search text; without it a reported 1.1 would also match 1.18.
    EXPECT_NE(text.find("cairo " + reportedVersion("pkg-config --modversion cairo") + ","),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Pango " + reportedVersion("pkg-config --modversion pango") + ","),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("libxlsxwriter " +
                        reportedVersion("sed -n 's/^#define LXW_VERSION \"\\(.*\\)\"/\\1/p' "
                                        "/usr/include/xlsxwriter.h") +
                        ","),
              std::string::npos)
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("nlohmann-json [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << text;
    EXPECT_NE(
        text.find("code page tables: from glibc " +
                  reportedVersion("getconf GNU_LIBC_VERSION | cut -d' ' -f2") + " iconv CP932\n"),
        std::string::npos)
        << text;
}

TEST(BatchCommandLine, AFileNamedLikeAnOptionFollowsDoubleDash) {
    TempDir dir;
    writeDataSet(dir.path(), "-l", simpleHeader(1, 5, 1), {1}, {1});
    // The first -l is the option with its value 2; after the double dash the same two characters
    // are a name.
    const ProgramRun run = runKeldran("-l 2 -- -l", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::readFile(dir / "-l.TMA"), ".08\t.1\r\n");
}

// Runs the program with standard error on a pseudo-terminal of 80 columns;
// returns everything the terminal received.
std::string stderrOnTerminal(const std::string& arguments, const TempDir& dir, int& status) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "openpty failed";
    // exec puts the program in the shell's place, so waitpid sees its own end. Only standard error
    // stays on the terminal. The arguments go through the shell unquoted, so callers quote unusual
    // names themselves.
    const std::string command =
        "exec " + batchtest::quoted(KELDRAN_BINARY) + " " + arguments + " </dev/null >/dev/null";
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        dup2(slave, STDERR_FILENO);
        close(slave);
        if (chdir(dir.str().c_str()) != 0) _exit(127);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers that the child inherited from the test
        // process.
        _exit(127);
    }
    // The parent must give up its copy of the slave: while one is open, the read below would wait
    // for more output after the child has ended.
    close(slave);
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            seen.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;  // EIO once the child has gone
    }
    close(master);
    int raw = 0;
    // Waiting comes after the reading; the other way round, a child with more output than the
    // terminal buffers would block and both would hang.
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return seen;
}

TEST(BatchCommandLine, ABatchOnATerminalShowsProgressAndASummary) {
    TempDir dir;
    writeDataSet(dir.path(), "ONE", simpleHeader(1, 5, 1), {1}, {1});
    writeDataSet(dir.path(), "TWO", simpleHeader(1, 5, 1), {2}, {2});
    int status = -1;
    // Each progress line starts with a carriage return and an erase-to-end-of-line and has no line
    // end, so the next line or message replaces it. The terminal turns the program's "\n" into
    // "\r\n", hence the "\r" in the messages.
    EXPECT_EQ(stderrOnTerminal("ONE MISSING TWO", dir, status),
              "\r\x1b[K[1/3] ONE"
              "\r\x1b[K[2/3] MISSING"
              "\r\x1b[Kkeldran: cannot open header file MISSING.DM: no such file or directory\r\n"
              "\r\x1b[K[3/3] TWO"
              "\r\x1b[Kkeldran: 3 data sets: 2 converted, 1 failed\r\n");
    EXPECT_EQ(status, 1);
    // Quiet, or a single data set: only the messages.
    EXPECT_EQ(stderrOnTerminal("-q ONE MISSING TWO", dir, status),
              "keldran: cannot open header file MISSING.DM: no such file or directory\r\n");
    EXPECT_EQ(stderrOnTerminal("ONE", dir, status), "");
    EXPECT_EQ(status, 0);
}

TEST(BatchCommandLine, AProgressLineNeverWrapsNorCarriesControlBytes) {
    TempDir dir;
    const std::string longName(100, 'n');
    writeDataSet(dir.path(), longName, simpleHeader(1, 5, 1), {1}, {1});
    writeDataSet(dir.path(), "A\x1b[2J", simpleHeader(1, 5, 1), {1}, {1});
    int status = -1;
    const std::string seen = stderrOnTerminal(
        batchtest::quoted(longName) + " " + batchtest::quoted("A\x1b[2J"), dir, status);
    EXPECT_EQ(status, 0);
    // "[1/2] " and 100 letters make 106 columns; 79 are kept, one less than the width set in
    // stderrOnTerminal, which leaves 73 letters. The escape byte in the second name must arrive as
    // the four characters \x1b, or it would clear the screen.
    EXPECT_EQ(seen, "\r\x1b[K" + ("[1/2] " + longName).substr(0, 79) +
                        "\r\x1b[K[2/2] A\\x1b[2J"
                        "\r\x1b[Kkeldran: 2 data sets: 2 converted, 0 failed\r\n");
}

}  // namespace
}  // namespace keldran
