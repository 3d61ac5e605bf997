// What the dialogue does to the file already named NAME.TMA: it writes a new
// file under a temporary name and renames it into place at every ending, so
// no link target, hard-linked file or input file is ever written, and no
// temporary is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "dialogue/RunState.h"
#include "faults/FaultFixture.h"
#include "tmux/TmuxSession.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

constexpr int kPoints = 3000;
constexpr const char* kCompleted = "All converts were completed !!";

std::string completeText() {
    TempDir dir;
    test::writeFaultDataSet(dir.path(), "S", kPoints);
    test::VelSetting vel(dir.str() + "/");
    test::runFaulty(test::conversionKeys("S"));
    return readFile(dir / "S.TMA");
}

bool anyTemporaryIn(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".keldran-", 0) == 0) return true;
    return false;
}

struct ExistingOutput {
    const char* name;
    // Makes S.TMA in `dir` and returns the file that must stay as it is.
    std::function<fs::path(const fs::path& dir)> make;
};

const ExistingOutput kExisting[] = {
    {"symbolicLinkToTheChannelFile0",
     [](const fs::path& d) {
         fs::create_symlink("S.0", d / "S.TMA");
         return d / "S.0";
     }},
    {"hardLinkToTheChannelFile1",
     [](const fs::path& d) {
         fs::create_hard_link(d / "S.1", d / "S.TMA");
         return d / "S.1";
     }},
    {"symbolicLinkToTheHeader",
     [](const fs::path& d) {
         fs::create_symlink(d / "S.DM", d / "S.TMA");
         return d / "S.DM";
     }},
    {"symbolicLinkToAnUnrelatedFile",
     [](const fs::path& d) {
         test::writeFile(d / "notes.txt", "somebody's notes\n");
         fs::create_symlink("notes.txt", d / "S.TMA");
         return d / "notes.txt";
     }},
    {"hardLinkToAnUnrelatedFile",
     [](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         test::writeFile(d / "elsewhere" / "kept.txt", "another name of the same file\n");
         fs::create_hard_link(d / "elsewhere" / "kept.txt", d / "S.TMA");
         return d / "elsewhere" / "kept.txt";
     }},
};

class ExistingOutputOfTheDialogue : public ::testing::TestWithParam<ExistingOutput> {};

TEST_P(ExistingOutputOfTheDialogue, IsReplacedAndWhatItLeadsToStaysAsItWas) {
    static const std::string complete = completeText();
    TempDir dir;
    test::writeFaultDataSet(dir.path(), "S", kPoints);
    const fs::path kept = GetParam().make(dir.path());
    const std::string keptBytes = readFile(kept);
    test::VelSetting vel(dir.str() + "/");
    const test::FaultRun run = test::runFaulty(test::conversionKeys("S"));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.transcript.find(kCompleted), std::string::npos);
    EXPECT_EQ(readFile(kept), keptBytes) << kept;
    EXPECT_FALSE(fs::is_symlink(dir / "S.TMA"));
    EXPECT_EQ(fs::hard_link_count(dir / "S.TMA"), 1u);
    EXPECT_EQ(readFile(dir / "S.TMA"), complete);
    EXPECT_FALSE(anyTemporaryIn(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Links, ExistingOutputOfTheDialogue, ::testing::ValuesIn(kExisting),
                         [](const auto& info) { return std::string(info.param.name); });

// Every ending that runs code puts the partial file in place: whole lines,
// the start of the complete text, under the final name, and no temporary.
struct CutShort {
    const char* name;
    std::function<void(test::ScriptedPort&)> act;  // at the echo of sample 100
    int status;
};

const CutShort kCutShort[] = {
    {"interruptKey", [](test::ScriptedPort& p) { p.type("\x03"); }, 130},
    {"sigterm",
     [](test::ScriptedPort& p) {
         p.terminateSignal = SIGTERM;
         p.events |= kTerminateRequest;
     },
     128 + SIGTERM},
};

class CutShortConversion : public ::testing::TestWithParam<CutShort> {};

TEST_P(CutShortConversion, PutsWhatWasWrittenInPlaceOfTheOldFile) {
    static const std::string complete = completeText();
    TempDir dir;
    test::writeFaultDataSet(dir.path(), "S", kPoints);
    fs::create_symlink("S.0", dir / "S.TMA");
    const std::string channel0 = readFile(dir / "S.0");
    test::VelSetting vel(dir.str() + "/");
    test::ScriptedPort port(test::conversionKeys("S"));
    bool acted = false;
    port.onScreenChanged = [&](test::ScriptedPort& p, const ScreenModel& screen) {
        if (!acted && test::screenText(screen).find("Nr.= 100 ") != std::string::npos) {
            GetParam().act(p);
            acted = true;
        }
    };
    RunState state;
    state.console.port = &port;
    EXPECT_EQ(runProgram(state), GetParam().status);
    ASSERT_TRUE(acted);
    const std::string written = readFile(dir / "S.TMA");
    EXPECT_GT(written.size(), 0u);
    EXPECT_LT(written.size(), complete.size());
    EXPECT_EQ(written, complete.substr(0, written.size()));
    EXPECT_EQ(readFile(dir / "S.0"), channel0);
    EXPECT_FALSE(anyTemporaryIn(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Endings, CutShortConversion, ::testing::ValuesIn(kCutShort),
                         [](const auto& info) { return std::string(info.param.name); });

// A fatal signal (here SIGQUIT) in the middle of the conversion removes the
// temporary: the old file stays as it was and nothing else is left.
TEST(OutputInPlace, AFatalSignalRemovesTheTemporaryAndKeepsTheOldFile) {
    TempDir dir;
    test::writeFaultDataSet(dir.path(), "S", 32767);
    test::writeFile(dir / "S.TMA", "the file of an earlier run\r\n");
    // The screen goes into a FIFO nobody reads until the signal is sent, so
    // the echo of the samples fills it and holds the program in the middle
    // of its conversion, with its temporary there, however fast it runs.
    const std::string script =
        "cd " + test::shellQuote(dir.str()) +
        " || exit; ulimit -c 0; mkfifo keys screen; VEL=" + test::shellQuote(dir.str() + "/") +
        " env --default-signal " + test::shellQuote(KELDRAN_BINARY) +
        " < keys > screen 2>&1 & pid=$!; exec 3> keys 4< screen; printf ' YS\\rY1\\r' >&3; "
        "tmp() { ls -A | grep -q '^[.]keldran-'; }; i=0; while [ $i -lt 600 ]; do "
        "i=$((i+1)); tmp && break; sleep 0.1; done; sleep 0.2; tmp && echo paused; "
        "kill -QUIT $pid; cat <&4 > out.txt; wait $pid; echo $?";
    std::string output;
    test::runCommand("sh -c " + test::shellQuote(script), &output);
    EXPECT_EQ(output, "paused\n" + std::to_string(128 + SIGQUIT) + "\n")
        << readFile(dir / "out.txt");
    EXPECT_EQ(readFile(dir / "S.TMA"), "the file of an earlier run\r\n");
    EXPECT_FALSE(anyTemporaryIn(dir.path()));
}

}  // namespace
}  // namespace keldran
