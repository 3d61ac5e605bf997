// The fault endings of the real program on a real terminal (tmux): the
// report or the not-found ending, the closing key prompt in raw mode, exit
// status 1, and the terminal's settings as they were before the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "codepage/Cp932.h"
#include "faults/FaultFixture.h"
#include "ground/Messages.h"
#include "tmux/TmuxSession.h"

namespace keldran {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Selects the closing prompt the test waits for: report expects the text of kExitKeyPrompt,
// notFound expects "Push Any Key !!".
enum class Ending { report, notFound };

struct TmuxFault {
    const char* name;
    std::function<void(const fs::path& dataDir)> prepare;  // before the run
    bool headerFails;                                      // no report or menu follows
    std::function<void(const fs::path& dataDir)> atMenu;   // while the menu waits
    Ending ending;
    const char* shown;  // on the screen at the end
};

// Fills the hooks of cases that need no action, because the test calls prepare without a check and
// calling an empty std::function would throw.
void noChange(const fs::path&) {}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores. S.TMA as a link to /dev/full lets the file open while writes to it fail with
// ENOSPC.
const TmuxFault kFaults[] = {
    {"directoryRemovedAtTheMenu", noChange, false, [](const fs::path& d) { fs::remove_all(d); },
     Ending::report, "(ERR=76)"},
    {"outputOnAFullDevice", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "S.TMA"); },
     false, noChange, Ending::report, "(ERR=61)"},
    {"channelFileIsADirectory",
     [](const fs::path& d) {
         // The regular file from SetUp must go first, as a directory cannot be made under a name
         // already taken.
         fs::remove(d / "S.0");
         fs::create_directory(d / "S.0");
     },
     false, noChange, Ending::report, "(ERR=75)"},
    {"outputIsAFifoWithoutReader",
     [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "S.TMA").c_str(), 0644), 0); }, false, noChange,
     Ending::report, "(ERR=75)"},
    {"headerIsAFifo",
     [](const fs::path& d) {
         // mkfifo fails with EEXIST while the data set's S.DM is still there.
         fs::remove(d / "S.DM");
         ASSERT_EQ(mkfifo((d / "S.DM").c_str(), 0644), 0);
     },
     true, noChange, Ending::notFound, "Sorry! Files cannot be found!"},
    {"headerIsADirectory",
     [](const fs::path& d) {
         fs::remove(d / "S.DM");
         fs::create_directory(d / "S.DM");
     },
     true, noChange, Ending::notFound, "Sorry! Files cannot be found!"},
};

class FaultEndingInTmux : public ::testing::TestWithParam<TmuxFault> {
  protected:
    void SetUp() override {
        if (!test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        dataDir = dir / "DATA";
        fs::create_directory(dataDir);
        test::writeFaultDataSet(dataDir, "S", 3);
    }

    // Polls for up to about 10 seconds (200 times 50 ms). Empty text counts as not ready, because
    // the shell's redirection creates the file before stty has written to it; a timeout returns an
    // empty string.
    std::string fileOnceThere(const std::string& name) const {
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(50ms)) {
            std::string text = test::readFile(dir / name);
            if (!text.empty()) return text;
        }
        return {};
    }

    // Presses a key until the program has gone: a key typed during the short
    // pause of the closing prompt does not count.
    bool pressUntilExit() {
        // Twenty presses with a wait of up to 500 ms each give the program about 10 seconds to
        // end; "status=" comes from the shell's echo once it has.
        for (int i = 0; i < 20; ++i) {
            session->sendText(" ");
            if (session->waitForText("status=", 500ms)) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the session goes before the directory its shell
    // works in.
    test::TempDir dir;
    fs::path dataDir;
    std::optional<test::TmuxSession> session;
};

TEST_P(FaultEndingInTmux, EndsWithItsMessageAndPutsTheTerminalBack) {
    const TmuxFault& f = GetParam();
    f.prepare(dataDir);
    // An ASSERT inside a prepare lambda leaves only the lambda, so the test has to stop here
    // itself.
    if (HasFatalFailure()) return;
    const std::string at = test::shellQuote(dir.str());
    const std::string vel = test::shellQuote(dataDir.string() + "/");
    // The two stty files go into dir, not DATA, so they survive the case that removes DATA. The
    // echo must directly follow the program, before another command replaces $?, and the final
    // sleep keeps the pane open for capture.
    session.emplace("ulimit -c 0; cd " + at + " && stty -g > before; VEL=" + vel + " " +
                    test::shellQuote(KELDRAN_BINARY) +
                    "; echo status=$?; stty -g > after; exec sleep 600");
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->waitForText("Push Any Key !!")) << session->capture();
    session->sendText(" ");
    ASSERT_TRUE(session->waitForText("Your wanted TMA File is in this Directory ?"))
        << session->capture();
    session->sendText("Y");
    ASSERT_TRUE(session->waitForText("File.Name = ?")) << session->capture();
    session->sendText("S");
    session->sendKeys("Enter");
    if (!f.headerFails) {
        ASSERT_TRUE(session->waitForText("(Y/N)")) << session->capture();
        session->sendText("Y");
        ASSERT_TRUE(session->waitForText("Which type ?")) << session->capture();
        // By now the header has been accepted and the layout is not yet chosen, so the fault
        // strikes in mid-dialogue.
        f.atMenu(dataDir);
        session->sendText("1");
        session->sendKeys("Enter");
    }

    ASSERT_TRUE(session->waitForText(f.shown)) << session->capture();
    // The prompt constant holds CP932 bytes and is converted to match the UTF-8 text of the
    // screen.
    if (f.ending == Ending::report)
        ASSERT_TRUE(session->waitForText(cp932ToUtf8(kExitKeyPrompt))) << session->capture();
    else
        ASSERT_TRUE(session->waitForText("Push Any Key !!")) << session->capture();
    ASSERT_TRUE(pressUntilExit()) << session->capture();
    EXPECT_NE(session->capture().find("status=1"), std::string::npos) << session->capture();
    const std::string before = fileOnceThere("before");
    EXPECT_FALSE(before.empty());
    // The shell writes "after" only after the status line that ended pressUntilExit, so it may
    // need polling.
    EXPECT_EQ(fileOnceThere("after"), before) << "the terminal's settings changed";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultEndingInTmux, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldran
