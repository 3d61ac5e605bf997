// SIGTERM and SIGHUP reach the real program on a real terminal (tmux) while
// it waits for a key, while it is paused, and while a conversion is stuck in
// a write: it ends at once, the terminal's settings are as before the run,
// and what the conversion had written is on its way out, in order.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "faults/FaultFixture.h"
#include "tmux/TmuxSession.h"

namespace keldran {
namespace {

using namespace std::chrono_literals;

constexpr int kPoints = 32767;    // far more output than a pipe holds
constexpr int kPipeFull = 60000;  // near the 64 KiB of a Linux pipe

enum class Moment { fileNameEntry, paused, blockedWrite };

struct SignalCase {
    int signal;
    Moment moment;
    const char* name;
};

class SignalDuringRun : public ::testing::TestWithParam<SignalCase> {
  protected:
    void SetUp() override {
        if (!test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        test::writeFaultDataSet(dir.path(), "S", kPoints);
    }
    void TearDown() override {
        if (reader >= 0) close(reader);
    }

    void start() {
        const std::string at = test::shellQuote(dir.str());
        const std::string command = "ulimit -c 0; cd " + at + " && stty -g > before; VEL=" + at +
                                    "/ " + test::shellQuote(KELDRAN_BINARY) +
                                    "; echo status=$?; stty -g > after; exec sleep 600";
        session.emplace(command);
        ASSERT_TRUE(session->started());
        ASSERT_TRUE(session->waitForText("Push Any Key !!")) << session->capture();
        session->sendText(" ");
        ASSERT_TRUE(session->waitForText("Your wanted TMA File is in this Directory ?"))
            << session->capture();
        session->sendText("Y");
        ASSERT_TRUE(session->waitForText("File.Name = ?")) << session->capture();
    }

    // To the conversion, with the output a FIFO that is open for reading but
    // never read: the writes stop once the pipe is full, in mid-conversion.
    void convertIntoAStuckPipe() {
        ASSERT_EQ(mkfifo((dir / "S.TMA").c_str(), 0644), 0);
        reader = open((dir / "S.TMA").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        session->sendText("S");
        session->sendKeys("Enter");
        ASSERT_TRUE(session->waitForText("(Y/N)")) << session->capture();
        session->sendText("Y");
        ASSERT_TRUE(session->waitForText("Which type ?")) << session->capture();
        session->sendText("1");
        session->sendKeys("Enter");
        // The screen may not show the last samples yet: the full pipe is the sign.
        int queued = 0;
        for (int i = 0; i < 200 && queued < kPipeFull; ++i, std::this_thread::sleep_for(50ms))
            ASSERT_EQ(ioctl(reader, FIONREAD, &queued), 0);
        ASSERT_GE(queued, kPipeFull) << session->capture();
    }

    std::string fileOnceThere(const std::string& name) const {
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(50ms)) {
            std::string text = test::readFile(dir / name);
            if (!text.empty()) return text;
        }
        return {};
    }

    std::string drainReader() const {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(reader, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return bytes;  // end of file: every writer has gone
            }
        }
    }

    test::TempDir dir;
    std::optional<test::TmuxSession> session;
    int reader = -1;
};

TEST_P(SignalDuringRun, EndsAtOnceAndPutsTheTerminalBack) {
    const SignalCase c = GetParam();
    start();
    if (c.moment == Moment::paused) session->sendKeys("C-s");
    if (c.moment == Moment::blockedWrite) convertIntoAStuckPipe();
    if (HasFatalFailure()) return;
    std::this_thread::sleep_for(200ms);  // settled in its wait

    const int pid = test::childProcessOf(session->panePid());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal), 0);
    ASSERT_TRUE(session->waitForText("status=", 5s)) << "no exit\n" << session->capture();
    EXPECT_NE(session->capture().find("status=" + std::to_string(128 + c.signal)),
              std::string::npos)
        << session->capture();
    const std::string before = fileOnceThere("before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(fileOnceThere("after"), before) << "the terminal's settings changed";

    if (c.moment == Moment::blockedWrite) {
        // What reached the pipe is the start of the file a whole run writes.
        test::TempDir whole;
        test::writeFaultDataSet(whole.path(), "S", kPoints);
        {
            test::VelSetting vel(whole.str() + "/");
            ASSERT_EQ(test::runFaulty(test::conversionKeys("S")).status, 0);
        }
        const std::string complete = test::readFile(whole / "S.TMA");
        const std::string written = drainReader();
        EXPECT_GT(written.size(), 0u);
        EXPECT_LT(written.size(), complete.size());
        EXPECT_EQ(written, complete.substr(0, written.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SignalDuringRun,
    ::testing::Values(SignalCase{SIGTERM, Moment::fileNameEntry, "termAtTheFileName"},
                      SignalCase{SIGHUP, Moment::fileNameEntry, "hupAtTheFileName"},
                      SignalCase{SIGTERM, Moment::paused, "termWhilePaused"},
                      SignalCase{SIGTERM, Moment::blockedWrite, "termInAStuckWrite"},
                      SignalCase{SIGHUP, Moment::blockedWrite, "hupInAStuckWrite"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldran
