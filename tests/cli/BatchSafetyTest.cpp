// The command line's care with the files around it: temporary names that
// fit any legal output name, and no file of another process ever touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/SysCalls.h"
#include "platform/TemporaryFile.h"
#include "support/CommandFixture.h"
#include "support/SysCallsGuard.h"

namespace keldran {
namespace {

using batchtest::entriesOf;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;

namespace fs = std::filesystem;

TEST(BatchSafety, LongestBaseNamesConvertThroughTheirTemporary) {
    // NAME.TMA of a 251-byte base name is 255 bytes, the longest name allowed.
    for (size_t length : {240u, 251u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string base(length, 'n');
        writeDataSet(dir.path(), base, simpleHeader(2, 5, 2), {1, 2}, {3, 4});
        const ProgramRun run = runKeldran("-l 2 " + base, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(readFile(dir / (base + ".TMA")), ".08\t.006\r\n.16\t.008\r\n");
        EXPECT_EQ(entriesOf(dir.path()).size(), 4u) << "no temporary is left";
    }
}

// An existing NAME.TMA is replaced by the new file: whatever it links to,
// the data set's own files included, stays as it was.
TEST(BatchSafety, AnExistingOutputIsReplacedAndWhatItLinksToIsKept) {
    struct Link {
        const char* name;
        const char* target;
        bool hard;
    };
    for (const Link& link : {Link{"symbolic to .0", "S.0", false}, Link{"hard to .1", "S.1", true},
                             Link{"symbolic to another file", "notes.txt", false},
                             Link{"hard to another file", "notes.txt", true}}) {
        SCOPED_TRACE(link.name);
        TempDir dir;
        writeDataSet(dir.path(), "S", simpleHeader(2, 5, 2), {1, 2}, {3, 4});
        test::writeFile(dir / "notes.txt", "somebody's notes\n");
        const std::string kept = readFile(dir / link.target);
        if (link.hard)
            fs::create_hard_link(dir / link.target, dir / "S.TMA");
        else
            fs::create_symlink(link.target, dir / "S.TMA");
        const ProgramRun run = runKeldran("-l 2 S", dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(dir / link.target), kept);
        EXPECT_FALSE(fs::is_symlink(dir / "S.TMA"));
        EXPECT_EQ(fs::hard_link_count(dir / "S.TMA"), 1u);
        EXPECT_EQ(readFile(dir / "S.TMA"), ".08\t.006\r\n.16\t.008\r\n");
    }
}

TEST(BatchSafety, NoByteOfANameReachesStandardErrorRaw) {
    TempDir dir;
    const ProgramRun run = runKeldran(
        "$(printf 'x\\233y') $(printf 'x\\302\\233y') $(printf '\\377\\376')", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "keldran: cannot open header file x\\x9by.DM: no such file or directory\n"
              "keldran: cannot open header file x\\xc2\\x9by.DM: no such file or directory\n"
              "keldran: cannot open header file \\xff\\xfe.DM: no such file or directory\n");
}

// Another process holds the first temporary name tried; a signal that comes
// while the name is tried must not remove that process's file.
std::string takenName;
int openTakenBySomeoneElse(const char* path, int flags, mode_t mode) {
    if (takenName.empty() && std::string(path).find("/.keldran-") != std::string::npos) {
        takenName = path;
        test::writeFile(takenName, "another process's file");
        removeRememberedTemporary();  // what a signal's handler does at this moment
        errno = EEXIST;
        return -1;
    }
    return realSysCalls().open(path, flags, mode);
}

TEST(BatchSafety, ATemporaryNameTakenByAnotherProcessIsNeverRemoved) {
    TempDir dir;
    takenName.clear();
    test::SysCallsGuard guard;
    guard.calls().open = openTakenBySomeoneElse;
    const HostResult<NamedTemporary> created = createTemporaryBeside((dir / "OUT.TMA").string());
    guard.restore();
    ASSERT_TRUE(created.ok());
    const std::string& temporary = created.value().path;
    const int fd = created.value().fd;
    EXPECT_NE(temporary, takenName);
    EXPECT_EQ(readFile(takenName), "another process's file");
    ::close(fd);
    // Once the file is ours, the handler's removal does reach it.
    removeRememberedTemporary();
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(takenName));
}

// Enough data sets that a run outlasts the watcher's first look at it.
constexpr int kDataSets = 300;

// Data sets of 32767 samples, so that most of the run is spent with a
// temporary in flight; the others are links to the first, cheap to make.
void writeLongDataSets(const fs::path& dir) {
    writeDataSet(dir, "D0", simpleHeader(1, 5, 32767), batchtest::spreadCounts(32767, 1),
                 batchtest::spreadCounts(32767, 2));
    for (int i = 1; i < kDataSets; ++i)
        for (const char* extension : {".DM", ".0", ".1"})
            fs::create_hard_link(dir / (std::string("D0") + extension),
                                 dir / ("D" + std::to_string(i) + extension));
}

// The outputs already there (so each is replaced through a named temporary)
// or not yet (new ones have no name until they are whole).
enum class Outputs { replaced, new_ };

std::string outputsName(Outputs outputs) {
    return outputs == Outputs::replaced ? "Replaced" : "New";
}

const char kOldOutput[] = "the last run's output";

void writeOldOutputs(const fs::path& dir) {
    for (int i = 0; i < kDataSets; ++i)
        test::writeFile(dir / ("D" + std::to_string(i) + ".TMA"), kOldOutput);
}

// A script that starts keldran on all the data sets and sends it the signal
// while a data set is in flight. The program stops itself at once and goes
// on when the watcher starts looking, so however the machine schedules the
// two, it is not done before the first look. It is stopped once `ready`
// holds and gets the signal then. With named temporaries, ready is a
// temporary being there; new outputs give no sign of the one in flight, so
// it is an output being done, with many more to come.
std::string signalScript(const fs::path& dir, const std::string& options, int signalNumber,
                         Outputs outputs, int atLeast) {
    std::string names;
    for (int i = 0; i < kDataSets; ++i) names += " D" + std::to_string(i);
    const std::string pattern =
        outputs == Outputs::replaced ? "-A | grep -c '^[.]'" : "| grep -c 'TMA$'";
    const std::string ready = "[ $(ls " + pattern + ") -ge " + std::to_string(atLeast) + " ]";
    // A background job of a script would otherwise start with SIGQUIT ignored.
    const std::string program =
        "exec env --default-signal " + batchtest::quoted(KELDRAN_BINARY) + options + names;
    return "cd " + batchtest::quoted(dir.string()) +
           " || exit; ulimit -c 0; "
           "sh -c " +
           batchtest::quoted("kill -STOP $$; " + program) + " & pid=$!; ready() { " + ready +
           "; }; i=0; "
           "while [ $i -lt 5000 ]; do i=$((i+1)); kill -CONT $pid; ready || continue; "
           "kill -STOP $pid; sleep 0.05; ready && break; done; kill -" +
           std::to_string(signalNumber) + " $pid; kill -CONT $pid; wait $pid; echo $?";
}

// No temporary is left, and every output is whole: the new one or the old.
void expectNoTemporaryAndWholeOutputs(const fs::path& dir) {
    const ProgramRun reference = runKeldran("-o - D0", dir);
    ASSERT_EQ(reference.status, 0);
    for (const std::string& name : entriesOf(dir)) {
        EXPECT_NE(name[0], '.') << name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".TMA") {
            const std::string bytes = readFile(dir / name);
            EXPECT_TRUE(bytes == reference.out || bytes == kOldOutput) << name << " is not whole";
        }
    }
}

using SignalCase = std::tuple<int, Outputs>;

std::string signalCaseName(const ::testing::TestParamInfo<SignalCase>& info) {
    return std::to_string(std::get<0>(info.param)) + outputsName(std::get<1>(info.param));
}

// The signal ends the run with its status, leaving no temporary and no
// partial output.
void expectSignalEndsTheRun(const std::string& options, int atLeast, const SignalCase& signal) {
    const auto [signalNumber, outputs] = signal;
    TempDir dir;
    writeLongDataSets(dir.path());
    if (outputs == Outputs::replaced) writeOldOutputs(dir.path());
    std::string output;
    test::runCommand("sh -c " + batchtest::quoted(signalScript(dir.path(), options, signalNumber,
                                                               outputs, atLeast)),
                     &output);
    EXPECT_EQ(output, std::to_string(128 + signalNumber) + "\n");
    expectNoTemporaryAndWholeOutputs(dir.path());
}

class SignalMidBatch : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalMidBatch, EndsTheRunAndLeavesNoTemporary) {
    expectSignalEndsTheRun("", 1, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidBatch,
                         ::testing::Combine(::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                                              SIGPWR, SIGRTMIN + 1),
                                            ::testing::Values(Outputs::replaced, Outputs::new_)),
                         signalCaseName);

// SIGINT and SIGTERM while four workers each have a data set in flight.
class SignalMidParallelBatch : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalMidParallelBatch, LeavesNoTemporaryAndNoPartialOutput) {
    expectSignalEndsTheRun(" -j 4", 2, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidParallelBatch,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM),
                                            ::testing::Values(Outputs::replaced, Outputs::new_)),
                         signalCaseName);

}  // namespace
}  // namespace keldran
