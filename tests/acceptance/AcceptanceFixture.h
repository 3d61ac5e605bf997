// Whole runs of the real program on a real terminal: tmux at 80 x 25, data
// sets copied into a temporary directory, the screen read row by row, and
// the terminal's settings read before the program starts and after it ends.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "tmux/TmuxSession.h"

namespace keldran::acceptance {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The 25 rows of a screen as tmux shows them (UTF-8, trailing blanks cut).
using Rows = std::vector<std::string>;

// In an expected screen: the row that only a listing's free-space line matches.
extern const std::string kFreeSpaceRow;

Rows rowsOf(const std::string& capture);
std::string shownRows(const Rows& rows);  // numbered, for failure messages

// Every row of `shown` equals the row of `expected`.
::testing::AssertionResult sameRows(const Rows& shown, const Rows& expected);

// The ten banner rows, as the start of every data-set choice shows them.
Rows bannerRows();

// The example data set examples/SAMPLE.* copied into `dir` as `base`,
// keeping its first `points` samples (MeasDataPoint changed to match).
void copyExample(const fs::path& dir, const std::string& base, int points = 3000);
// A data set with the example's header and 32767 samples (65534-byte channel files).
void writeLongDataSet(const fs::path& dir, const std::string& base);

// The ".TMA" bytes that the dialogue writes for <dir>/<base> in `layout`,
// from a whole run in this process on a copy of the data set.
std::string expectedOutput(const fs::path& dir, const std::string& base, int layout);

// `part` is the start of `whole` (or all of it); else where they first differ.
::testing::AssertionResult isStartOf(const std::string& part, const std::string& whole);
// `shown` is `expected`; else where they first differ.
::testing::AssertionResult sameBytes(const std::string& shown, const std::string& expected);

// The lines of a ".TMA" text, CR LF removed.
std::vector<std::string> linesOf(const std::string& bytes);
// The start of a layout-1 or layout-2 text up to the line end of sample
// `samples` (0: nothing but the header line of layout 1).
std::string upToSample(const std::string& bytes, int layout, int samples);
// The echo row of sample n (from 1), built from the layout-1 text of the same data set.
std::string echoRow(const std::string& layoutOneBytes, int n, int layout);

// A FIFO in place of an output file, read by a thread at the pace of a slow
// disk (4 KiB every 10 ms) until its writer closes it. A conversion into it
// lasts seconds instead of milliseconds, so keys can be typed in the middle.
class SlowReader {
  public:
    explicit SlowReader(const fs::path& path);
    ~SlowReader();
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    void goFullSpeed() { fast_ = true; }
    std::string bytes() const;
    std::size_t size() const;
    // Waits until the writer has closed the FIFO after writing to it.
    bool waitForEnd(std::chrono::milliseconds limit) const;

  private:
    void run();

    int fd_ = -1;
    std::atomic<bool> fast_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    mutable std::mutex lock_;
    std::string bytes_;
    std::thread thread_;
};

// A test with the program in tmux. The data sets go to `data`; the shell in
// the pane records `stty -g` into `root` before and after the program.
class ProgramInTerminal : public ::testing::Test {
  protected:
    void SetUp() override;

    // Starts build/keldran in `workDir` with the environment changes `environment`
    // (words for env, for example "VEL=/x/" or "-u VEL").
    void start(const std::string& environment, const fs::path& workDir);
    void startWithVel(const fs::path& vel) {
        start("VEL=" + test::shellQuote(vel.string() + "/"), data);
    }

    Rows screen() const { return rowsOf(session->capture()); }
    ::testing::AssertionResult waitFor(const std::string& text,
                                       std::chrono::milliseconds limit = 10s) const;
    void type(const std::string& text) const { session->sendText(text); }
    void typeLine(const std::string& text) const;  // the text, then Enter
    // Polls until the screen shows `expected` (a frame may reach the terminal in parts).
    ::testing::AssertionResult shows(const Rows& expected,
                                     std::chrono::milliseconds limit = 10s) const;
    // From the start screen to the output-kind menu, for data set `base` in VEL's directory.
    void goToTheMenu(const std::string& base) const;

    // The program has ended with `status`, and the terminal's settings are
    // those from before it started.
    void expectEndedWithTerminalBack(int status = 0);
    // Any key at the final screen: the screen is cleared and the program ends with `status`.
    void leaveTheFinalScreen(int status = 0);
    // Keys until the program ends (the closing prompt after "*Break*" drops
    // the keys typed during its short pause).
    void pressKeysUntilEnded() const;
    std::string dataPath() const { return data.string() + "/"; }

    test::TempDir root;
    fs::path data;
    std::optional<test::TmuxSession> session;
};

}  // namespace keldran::acceptance
