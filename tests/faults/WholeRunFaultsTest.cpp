// Whole runs that meet broken disks and odd files: each must end with the
// right report, close every file it opened, and never hang.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

#include "dialogue/RunState.h"
#include "faults/FaultFixture.h"
#include "ground/Messages.h"
#include "support/ScriptedRun.h"
#include "support/SysCallsGuard.h"

namespace keldran {
namespace {

using namespace std::chrono_literals;
using test::FaultRun;
using test::occurrences;
using test::runFaulty;
using test::SysCallsGuard;
using test::TempDir;
using test::writeFaultDataSet;

constexpr std::string_view kNoLineReport = "line=[No line number]  module=KELDRAN  at address ";
constexpr std::string_view kCompleted = "All converts were completed !!";
constexpr std::string_view kNotFound = "  Sorry! Files cannot be found!";

bool endsWith(const char* text, std::string_view end) {
    const std::string_view s(text);
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The conversion ended with the report of `number` and nothing after it.
void expectFailureReport(const FaultRun& run, int number) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(occurrences(run.transcript, failureMessage(number)), 1) << run.transcript;
    EXPECT_EQ(occurrences(run.transcript, kNoLineReport), 1) << run.transcript;
    EXPECT_EQ(run.transcript.find(kCompleted), std::string::npos) << "no final screen";
    EXPECT_EQ(run.openedFds, 0) << "every file closed";
}

// ---- The data set's directory goes away after it was listed ----

class DirectoryRemoved : public ::testing::TestWithParam<const char*> {};

TEST_P(DirectoryRemoved, EndsThePathNotFound) {
    TempDir parent;
    const std::filesystem::path dir = parent / "DATA";
    std::filesystem::create_directory(dir);
    writeFaultDataSet(dir, "S", 3);
    test::VelSetting vel(dir.string() + "/");
    const std::string shownWhen = GetParam();
    bool removed = false;
    FaultRun run = runFaulty(test::conversionKeys("S"), [&](const ScreenModel& screen) {
        if (!removed && test::screenText(screen).find(shownWhen) != std::string::npos) {
            std::filesystem::remove_all(dir);
            removed = true;
        }
    });
    ASSERT_TRUE(removed);
    expectFailureReport(run, 76);
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing is created in its place";
}

INSTANTIATE_TEST_SUITE_P(WhenShown, DirectoryRemoved, ::testing::Values(" TMAmode%=", "Which type"),
                         [](const auto& info) {
                             return info.index == 0 ? "atTheReport" : "atTheMenu";
                         });

// ---- The output cannot be created ----

int gRefusal = 0;

// The output is the only file the dialogue creates (under a temporary name).
int openRefusingOutput(const char* path, int flags, mode_t mode) {
    if (flags & O_CREAT) {
        errno = gRefusal;
        return -1;
    }
    return realSysCalls().open(path, flags, mode);
}

class OutputRefused : public ::testing::TestWithParam<int> {};

TEST_P(OutputRefused, IsReportedAsWriteProtected) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    test::VelSetting vel(dir.str() + "/");
    SysCallsGuard guard;
    gRefusal = GetParam();
    guard.calls().open = openRefusingOutput;
    FaultRun run = runFaulty(test::conversionKeys("S"));
    expectFailureReport(run, 70);
    EXPECT_FALSE(std::filesystem::exists(dir / "S.TMA"));
}

INSTANTIATE_TEST_SUITE_P(Errors, OutputRefused, ::testing::Values(EROFS, EACCES, EPERM),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(OutputRefused, AReadOnlyDirectoryOnTheRealDisk) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    test::VelSetting vel(dir.str() + "/");
    ASSERT_EQ(chmod(dir.str().c_str(), 0555), 0);
    FaultRun run = runFaulty(test::conversionKeys("S"));
    chmod(dir.str().c_str(), 0755);
    expectFailureReport(run, 70);
}

// ---- The disk fills during the conversion ----

TEST(DiskFull, AnOutputOnAFullDeviceIsReportedOnce) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    std::filesystem::create_symlink("/dev/full", dir / "S.TMA");
    test::VelSetting vel(dir.str() + "/");
    expectFailureReport(runFaulty(test::conversionKeys("S")), 61);
}

std::atomic<long> gRoom{0};
std::atomic<int> gWritesAfterFull{0};

ssize_t writeUntilFull(int fd, const void* buffer, size_t count) {
    const long room = gRoom.load();
    if (room <= 0) {
        ++gWritesAfterFull;
        errno = ENOSPC;
        return -1;
    }
    const size_t n = count < static_cast<size_t>(room) ? count : static_cast<size_t>(room);
    const ssize_t written = realSysCalls().write(fd, buffer, n);
    if (written > 0) gRoom -= written;
    return written;
}

// The layout-1 file a fault-free run makes of the same data set.
void convertWithoutFaults(int points, std::string& complete) {
    TempDir whole;
    writeFaultDataSet(whole.path(), "S", points);
    test::VelSetting vel(whole.str() + "/");
    ASSERT_EQ(runFaulty(test::conversionKeys("S")).status, 0);
    complete = test::readFile(whole / "S.TMA");
}

// The disk fills in the middle of a buffer: the bytes that fitted stay, in
// order, and the failure is reported once, with no retry on the way out.
TEST(DiskFull, KeepsWhatWasWrittenBeforeTheDiskFilled) {
    constexpr int kPoints = 6000;  // more than one buffer of output
    std::string complete;
    ASSERT_NO_FATAL_FAILURE(convertWithoutFaults(kPoints, complete));
    constexpr long kFits = 70001;
    ASSERT_GT(static_cast<long>(complete.size()), kFits);

    TempDir dir;
    writeFaultDataSet(dir.path(), "S", kPoints);
    test::VelSetting vel(dir.str() + "/");
    SysCallsGuard guard;
    gRoom = kFits;
    gWritesAfterFull = 0;
    guard.calls().write = writeUntilFull;
    FaultRun run = runFaulty(test::conversionKeys("S"));
    expectFailureReport(run, 61);
    EXPECT_EQ(test::readFile(dir / "S.TMA"), complete.substr(0, kFits));
    EXPECT_EQ(gWritesAfterFull.load(), 1);
}

// ---- Channel files that cannot be read ----

int gChannelError = 0;

int openRefusingChannel1(const char* path, int flags, mode_t mode) {
    if (!(flags & O_CREAT) && endsWith(path, ".1")) {
        errno = gChannelError;
        return -1;
    }
    return realSysCalls().open(path, flags, mode);
}

// EIO for reads of the ".1" file only; the header and ".0" read as usual.
ssize_t preadFailingOnChannel1(int fd, void* buffer, size_t count, off_t offset) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
        if (endsWith(path, ".1")) {
            errno = EIO;
            return -1;
        }
    }
    return realSysCalls().pread(fd, buffer, count, offset);
}

TEST(ChannelFile, ThatIsADirectoryEndsInAReport) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    std::filesystem::remove(dir / "S.0");
    std::filesystem::create_directory(dir / "S.0");
    test::VelSetting vel(dir.str() + "/");
    expectFailureReport(runFaulty(test::conversionKeys("S")), 75);
    EXPECT_FALSE(std::filesystem::exists(dir / "S.TMA")) << "the channels open first";
}

TEST(ChannelFile, ThatRefusesReadingEndsInAReport) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    test::VelSetting vel(dir.str() + "/");
    SysCallsGuard guard;
    gChannelError = EACCES;
    guard.calls().open = openRefusingChannel1;
    FaultRun run = runFaulty(test::conversionKeys("S"));
    EXPECT_EQ(occurrences(run.transcript, "(ERR="), 1) << run.transcript;
    expectFailureReport(run, 70);
}

TEST(ChannelFile, ThatIsUnreadableOnTheRealDisk) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000";
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    ASSERT_EQ(chmod((dir / "S.1").c_str(), 0), 0);
    test::VelSetting vel(dir.str() + "/");
    FaultRun run = runFaulty(test::conversionKeys("S"));
    EXPECT_EQ(occurrences(run.transcript, "(ERR="), 1) << run.transcript;
    EXPECT_EQ(run.transcript.find(kCompleted), std::string::npos);
}

TEST(ChannelFile, ADeviceErrorWhileReadingIsADiskFault) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    test::VelSetting vel(dir.str() + "/");
    SysCallsGuard guard;
    guard.calls().pread = preadFailingOnChannel1;
    expectFailureReport(runFaulty(test::conversionKeys("S")), 72);
}

// ---- Headers and outputs that are no regular files ----

// Runs the program in a thread; if it is still running after the limit, the
// test fails and `release` is called to let it go on.
FaultRun runWithin(std::chrono::seconds limit, const std::vector<std::string>& keys,
                   const std::function<void()>& release, bool& hung) {
    std::packaged_task<FaultRun()> task([&keys] { return runFaulty(keys); });
    std::future<FaultRun> done = task.get_future();
    std::thread runner(std::move(task));
    hung = done.wait_for(limit) != std::future_status::ready;
    if (hung) release();
    runner.join();
    return done.get();
}

TEST(HeaderFile, ThatIsAFifoDoesNotHang) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    std::filesystem::remove(dir / "S.DM");
    ASSERT_EQ(mkfifo((dir / "S.DM").c_str(), 0644), 0);
    test::VelSetting vel(dir.str() + "/");
    int writer = -1;
    bool hung = false;
    FaultRun run = runWithin(
        10s, test::conversionKeys("S"),
        [&] {
            writer = open((dir / "S.DM").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
        },
        hung);
    EXPECT_FALSE(hung) << "the header read waited for a writer";
    EXPECT_NE(run.transcript.find(kNotFound), std::string::npos) << run.transcript;
    EXPECT_EQ(run.openedFds, 0);
}

TEST(HeaderFile, ThatIsADirectoryIsNotFound) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    std::filesystem::remove(dir / "S.DM");
    std::filesystem::create_directory(dir / "S.DM");
    test::VelSetting vel(dir.str() + "/");
    FaultRun run = runFaulty(test::conversionKeys("S"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.transcript.find(kNotFound), std::string::npos) << run.transcript;
    EXPECT_EQ(run.openedFds, 0);
}

// An output name taken by a FIFO with no reader: the conversion must end
// with a report, not wait for a reader that never comes.
TEST(OutputFile, ThatIsAFifoDoesNotHang) {
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", 3);
    ASSERT_EQ(mkfifo((dir / "S.TMA").c_str(), 0644), 0);
    test::VelSetting vel(dir.str() + "/");
    int reader = -1;
    bool hung = false;
    FaultRun run = runWithin(
        10s, test::conversionKeys("S"),
        [&] {
            reader = open((dir / "S.TMA").c_str(), O_RDONLY | O_NONBLOCK);  // lets the open go on
        },
        hung);
    if (reader >= 0) close(reader);
    ASSERT_FALSE(hung) << "the output open waited for a reader";
    EXPECT_EQ(run.transcript.find(kCompleted), std::string::npos) << run.transcript;
    EXPECT_EQ(occurrences(run.transcript, "(ERR="), 1) << run.transcript;
    EXPECT_EQ(run.openedFds, 0);
}

// ---- SIGTERM and SIGHUP as the key watch reports them ----

struct Termination {
    int signal;
    const char* shownWhen;  // the screen text at which the signal arrives
    const char* name;
};

class TerminatedRun : public ::testing::TestWithParam<Termination> {};

// Ends with 128 + the signal, every file closed, and what the conversion had
// made so far written out: whole lines, the start of the complete file.
TEST_P(TerminatedRun, ClosesTheFilesWithWhatWasConverted) {
    constexpr int kPoints = 3000;
    std::string complete;
    ASSERT_NO_FATAL_FAILURE(convertWithoutFaults(kPoints, complete));
    TempDir dir;
    writeFaultDataSet(dir.path(), "S", kPoints);
    test::VelSetting vel(dir.str() + "/");
    const Termination t = GetParam();
    test::ScriptedRun dialogue(test::conversionKeys("S"));
    bool sent = false;
    dialogue.port.onScreenChanged = [&](test::ScriptedPort& p, const ScreenModel& screen) {
        if (!sent && test::screenText(screen).find(t.shownWhen) != std::string::npos) {
            p.terminateSignal = t.signal;  // as the signal handler records it
            p.events |= kTerminateRequest;
            sent = true;
        }
    };
    FaultRun run;
    const int fdsBefore = test::openFdCount();
    run.status = runProgram(dialogue.state);
    run.openedFds = test::openFdCount() - fdsBefore;
    ASSERT_TRUE(sent);
    EXPECT_EQ(run.status, 128 + t.signal);
    EXPECT_EQ(run.openedFds, 0);
    if (std::string_view(t.shownWhen) == "Nr.=") {
        const std::string written = test::readFile(dir / "S.TMA");
        EXPECT_GT(written.size(), 0u);
        EXPECT_LT(written.size(), complete.size());
        EXPECT_EQ(written, complete.substr(0, written.size()));
        EXPECT_EQ(written.substr(written.size() - 2), "\r\n") << "ends between two samples";
    } else {
        EXPECT_FALSE(std::filesystem::exists(dir / "S.TMA"));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatedRun,
                         ::testing::Values(Termination{SIGTERM, "(Y/N)", "termAtTheConfirmation"},
                                           Termination{SIGHUP, "Which type", "hupAtTheMenu"},
                                           Termination{SIGTERM, "Nr.=", "termDuringTheConversion"},
                                           Termination{SIGHUP, "Nr.=", "hupDuringTheConversion"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldran
