/*
 * Drives the program in a tmux pane and compares what it shows and writes with expectations built
 * here. A test puts a data set into a directory, start() launches the program, and goToTheMenu()
 * answers its prompts one after another. Captured screens are cut into 25 rows for sameRows().
 * Expected output bytes come from expectedOutput(), which runs the same dialogue in this process;
 * upToSample() and echoRow() derive smaller expectations from such bytes. SlowReader stands in for
 * the output file and collects bytes on its own thread, sharing them under a mutex.
 */
#include "acceptance/AcceptanceFixture.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "console/Console.h"
#include "dialogue/RunState.h"
#include "dialogue/Screens.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"

namespace keldran::acceptance {

const std::string kFreeSpaceRow = "<the free-space line>";

namespace {

constexpr int kRows = 25;
constexpr int kPointsOffset = 32;  // MeasDataPoint in the header record

std::string exampleFile(const std::string& extension) {
    return test::readFile(fs::path(KELDRAN_SOURCE_DIR) / "examples" / ("SAMPLE" + extension));
}

// The two count bytes are overwritten in place, so the header keeps its length and its other
// fields. A header shorter than 32 bytes makes replace() throw.
std::string withPoints(std::string header, int points) {
    header.replace(kPointsOffset, 2, test::le16(points));
    return header;
}

// The number of unused bytes depends on the disk, so the placeholder accepts a whole row made of a
// blank or minus sign, digits and the fixed text. Other rows must be equal byte for byte.
bool rowMatches(const std::string& shown, const std::string& expected) {
    if (expected != kFreeSpaceRow) return shown == expected;
    static const std::regex freeSpace("[ -][0-9]+ バイトが未使用です");
    return std::regex_match(shown, freeSpace);
}

}  // namespace

// The result has exactly 25 rows: further lines are dropped and missing ones become empty, so
// callers may index rows 0 to 24 without a check.
Rows rowsOf(const std::string& capture) {
    Rows rows;
    std::istringstream in(capture);
    for (std::string row; rows.size() < kRows && std::getline(in, row);) rows.push_back(row);
    rows.resize(kRows);
    return rows;
}

std::string shownRows(const Rows& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r)
        text += (r < 9 ? " " : "") + std::to_string(r + 1) + "|" + rows[r] + "\n";
    return text;
}

::testing::AssertionResult sameRows(const Rows& shown, const Rows& expected) {
    std::string differences;
    // A list shorter than 25 rows counts as ending in empty rows. The loop goes on after a
    // mismatch, so one failure names every differing row.
    for (int r = 0; r < kRows; ++r) {
        const std::string& want = r < static_cast<int>(expected.size()) ? expected[r] : "";
        const std::string& got = r < static_cast<int>(shown.size()) ? shown[r] : "";
        if (!rowMatches(got, want))
            differences +=
                "row " + std::to_string(r + 1) + ": shown [" + got + "], expected [" + want + "]\n";
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << "the screen:\n" << shownRows(shown);
}

Rows bannerRows() {
    const std::string rule = std::string(40, '<') + std::string(40, '>');
    // Blanks on the left make the credit end in column 79. The subtraction is unsigned, so the
    // text must not exceed 79 bytes.
    const std::string credit(kCreditText);
    return {rule,
            "",
            "    File Converter     <<KELDRAN>>  Ver.3.01    08 Apr.1998.",
            std::string(79 - credit.size(), ' ') + credit,
            "",
            "",
            "    This program works to read <.DM>+<.0>+<.1> file in TMA PROGRAM,",
            "    and to create a new ASCII file <.TMA> in the same DIRECTORY!",
            "",
            rule};
}

// Each channel file holds two bytes per sample, so 3000 points keep 6000 bytes. The header's count
// and the file lengths must change together.
void copyExample(const fs::path& dir, const std::string& base, int points) {
    test::writeFile(dir / (base + ".DM"), withPoints(exampleFile(".DM"), points));
    for (const char* extension : {".0", ".1"})
        test::writeFile(dir / (base + extension), exampleFile(extension).substr(0, 2u * points));
}

void writeLongDataSet(const fs::path& dir, const std::string& base) {
    constexpr int kPoints = 32767;
    std::string temperature, length;
    // Temperatures are stored as 3727 to 7822 (32766 / 8 = 4095), one step every eight samples,
    // and lengths as -2000 to 2000, so both fit in 16 bits.
    for (int i = 0; i < kPoints; ++i) {
        temperature += test::le16(3727 + i / 8);       // 298 K rising to 626 K
        length += test::le16((i * 37) % 4001 - 2000);  // both signs
    }
    test::writeFile(dir / (base + ".DM"), withPoints(exampleFile(".DM"), kPoints));
    test::writeFile(dir / (base + ".0"), temperature);
    test::writeFile(dir / (base + ".1"), length);
}

std::string expectedOutput(const fs::path& dir, const std::string& base, int layout) {
    // The run writes its .TMA beside its inputs. Without the copy it would write into the test's
    // own directory, where a FIFO may already have that name.
    test::TempDir copy;
    for (const char* extension : {".DM", ".0", ".1"})
        fs::copy_file(dir / (base + extension), copy / (base + extension));
    test::VelGuard vel(copy.str() + "/");
    test::ScriptedRun dialogue;
    // The whole dialogue is scripted before the run: a key for the start screen, Y for the
    // directory, the name, Y for the data set, the layout number, and a last key for the final
    // screen.
    dialogue.port.typeText(" Y" + base + "\rY" + std::to_string(layout) + "\r ");
    runProgram(dialogue.state);
    std::string bytes = test::readFile(copy / (base + ".TMA"));
    if (bytes.empty()) ADD_FAILURE() << "the run in this process wrote no " << base << ".TMA";
    return bytes;
}

::testing::AssertionResult isStartOf(const std::string& part, const std::string& whole) {
    // The common start is measured first. If `part` is longer than `whole`, `at` stops at the end
    // of `whole` and the check fails.
    std::size_t at = 0;
    while (at < part.size() && at < whole.size() && part[at] == whole[at]) ++at;
    if (at == part.size()) return ::testing::AssertionSuccess();
    // The excerpts begin up to 40 bytes before the difference: one at byte 100 shows bytes 60 to
    // 139. `from` never exceeds `at`, so both substr() calls stay in range.
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << part.size() << " bytes that differ from the " << whole.size()
           << " expected from byte " << at << ": [" << part.substr(from, 80) << "] where ["
           << whole.substr(from, 80) << "] was expected";
}

::testing::AssertionResult sameBytes(const std::string& shown, const std::string& expected) {
    // A text cut short would pass isStartOf(), so the length is checked first; extra bytes are
    // caught by isStartOf() itself.
    if (shown.size() < expected.size())
        return ::testing::AssertionFailure() << shown.size() << " bytes, not " << expected.size()
                                             << ": " << isStartOf(shown, expected).message();
    return isStartOf(shown, expected);
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find("\r\n", at);
        // A last line without CR LF is still kept, while a final CR LF adds no empty line: "a CR
        // LF b" and "a CR LF b CR LF" both give two lines.
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string upToSample(const std::string& bytes, int layout, int samples) {
    // Layout 1 begins with a header line, so sample 3 ends at the fourth line end there and at the
    // third in layout 2. A text with too few line ends is returned whole.
    int lineEnds = samples + (layout == 1 ? 1 : 0);
    std::size_t at = 0;
    for (int i = 0; i < lineEnds; ++i) {
        std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) return bytes;
        at = end + 2;
    }
    return bytes.substr(0, at);
}

std::string echoRow(const std::string& layoutOneBytes, int n, int layout) {
    // A file line is time (8), ",", temperature (7), ",", length change (10);
    // the echo widens the last two by one column.
    const std::string line = linesOf(layoutOneBytes).at(n);
    // Index 0 is the header line, so sample n is at index n. The commas at offsets 8 and 16 are
    // skipped.
    const std::string time = line.substr(0, 8), kelvin = line.substr(9, 7),
                      length = line.substr(17);
    std::string row = layout == 1 ? "Nr.= " + std::to_string(n) + " " : "";
    return row + time + "  sec  " + kelvin + "  K  " + length + " um";
}

SlowReader::SlowReader(const fs::path& path) {
    if (mkfifo(path.c_str(), 0644) != 0) return;
    // Without O_NONBLOCK this open would wait for a writer, and the test could not go on to start
    // the program. If the FIFO cannot be made or opened, no thread runs and waitForEnd() times
    // out.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { run(); });
}

SlowReader::~SlowReader() {
    // The order matters: the thread must have stopped before its descriptor is closed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
}

// read() gives 0 both before a writer opens the FIFO and after the last one closes it; bytes
// already collected tell the two apart. An open but empty pipe gives -1 and is tried again after
// the sleep.
void SlowReader::run() {
    char buffer[1 << 16];
    while (!stop_) {
        // One copy of the flag serves the whole round, so a goFullSpeed() in between cannot mix
        // the two paces.
        const bool fast = fast_;
        const ssize_t n = read(fd_, buffer, fast ? sizeof buffer : 4096);
        if (n > 0) {
            std::lock_guard<std::mutex> guard(lock_);
            bytes_.append(buffer, static_cast<std::size_t>(n));
            if (fast) continue;
        } else if (n == 0 && size() > 0) {
            ended_ = true;  // the writer came, wrote and closed
            return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        }
        // Nothing yet (no writer, or an empty pipe), or the slow pace.
        std::this_thread::sleep_for(fast ? 1ms : 10ms);
    }
}

std::string SlowReader::bytes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bytes_;
}

std::size_t SlowReader::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bytes_.size();
}

bool SlowReader::waitForEnd(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // `ended_` is set after the last append, so once this returns true, bytes() is complete.
    while (!ended_) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

void ProgramInTerminal::SetUp() {
    // The skip leaves only this function, so a derived SetUp() must check IsSkipped() before it
    // uses `data`.
    if (!test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    data = root / "data";
    fs::create_directory(data);
}

void ProgramInTerminal::start(const std::string& environment, const fs::path& workDir) {
    // `environment` goes in unquoted so that it can hold several words; callers quote the values.
    // The final sleep keeps the pane open, so the screen can be read after the program has ended.
    const std::string command = "ulimit -c 0; cd " + test::shellQuote(workDir.string()) +
                                " && stty -g > " + test::shellQuote((root / "before").string()) +
                                "; env -u NO_COLOR " + environment + " " +
                                test::shellQuote(KELDRAN_BINARY) + "; echo status=$?; stty -g > " +
                                test::shellQuote((root / "after").string()) + "; exec sleep 600";
    session.emplace(command);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(waitFor("Push Any Key !!"));
}

::testing::AssertionResult ProgramInTerminal::waitFor(const std::string& text,
                                                      std::chrono::milliseconds limit) const {
    if (session->waitForText(text, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << text << "] did not appear; the screen:\n"
                                         << shownRows(screen());
}

void ProgramInTerminal::typeLine(const std::string& text) const {
    if (!text.empty()) session->sendText(text);
    session->sendKeys("Enter");
}

::testing::AssertionResult ProgramInTerminal::shows(const Rows& expected,
                                                    std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        ::testing::AssertionResult same = sameRows(screen(), expected);
        // The screen is compared before the clock is checked, so even a limit of zero gets one
        // comparison, and a timeout returns the latest differences.
        if (same || std::chrono::steady_clock::now() > end) return same;
        std::this_thread::sleep_for(50ms);
    }
}

void ProgramInTerminal::goToTheMenu(const std::string& base) const {
    // Each key waits for its prompt, since keys sent early could be dropped. The menu itself is
    // left unanswered.
    type(" ");
    ASSERT_TRUE(waitFor("Your wanted TMA File is in this Directory ?"));
    type("Y");
    ASSERT_TRUE(waitFor("File.Name = ?"));
    typeLine(base);
    ASSERT_TRUE(waitFor("you want to convert to ASCII ?"));
    type("Y");
    ASSERT_TRUE(waitFor("Which type ?"));
}

void ProgramInTerminal::leaveTheFinalScreen(int status) {
    type("q");
    expectEndedWithTerminalBack(status);
    for (const std::string& row : screen())
        EXPECT_TRUE(row.empty() || row == "status=" + std::to_string(status))
            << "not cleared:\n"
            << shownRows(screen());
}

void ProgramInTerminal::pressKeysUntilEnded() const {
    // Up to 40 tries of 250 ms make about 10 seconds. Running out reports nothing here;
    // expectEndedWithTerminalBack() must follow to check the end.
    for (int i = 0; i < 40; ++i) {
        type("q");
        if (session->waitForText("status=", 250ms)) return;
    }
}

void ProgramInTerminal::expectEndedWithTerminalBack(int status) {
    ASSERT_TRUE(waitFor("status=")) << "the program did not end";
    EXPECT_NE(session->capture().find("status=" + std::to_string(status)), std::string::npos)
        << shownRows(screen());
    std::string before, after;
    // The shell writes "after" only once the status line is out, so the file may still be missing
    // or empty; it is polled for about 4 seconds.
    for (int i = 0; i < 200 && after.empty(); ++i, std::this_thread::sleep_for(20ms)) {
        before = test::readFile(root / "before");
        after = test::readFile(root / "after");
    }
    // Two unreadable files would compare equal as empty strings, so "before" must have content.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before) << "the terminal's settings after the run differ from those before it";
}

}  // namespace keldran::acceptance
