// The program on a real terminal: tmux at 80 x 25.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <thread>

#include "console/ScreenRows.h"
#include "dialogue/RunState.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/TestSupport.h"
#include "terminal/VtScreen.h"
#include "tmux/TmuxSession.h"

namespace keldran {
namespace {

using namespace std::chrono_literals;

// The start screen as the model has it when the program first waits for a key.
ScreenModel startScreenModel() {
    // Keeps the first screen presented and ignores the later ones, since runProgram() goes on to
    // the end of the program before the shot is read.
    struct FirstWait : test::ScriptedPort {
        void present(const ScreenModel& screen) override {
            if (!shot) shot = screen;
        }
        std::optional<ScreenModel> shot;
    };
    test::ScriptedRunOf<FirstWait> dialogue;
    runProgram(dialogue.state);
    // value() throws if no screen was ever presented, so a missing shot fails the test instead of
    // comparing with an empty model.
    return dialogue.port.shot.value();
}

// Runs the program under a shell that records the terminal's settings
// before and after it, and its exit status.
class ProgramInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
    // The shell writes "before" and "after" into the temporary directory around the run, for
    // comparing the terminal's settings. The limit of 0 keeps the crash signals from leaving core
    // files, and the final sleep keeps the pane alive so that its screen can still be read once
    // the program has ended.
    void start(const std::string& environment = "env -u NO_COLOR", int columns = 80,
               int rows = 25) {
        std::string command = "ulimit -c 0; cd " + test::shellQuote(dir.str()) +
                              " && stty -g > before; " + environment + " " +
                              test::shellQuote(KELDRAN_BINARY) +
                              "; echo status=$?; stty -g > after; exec sleep 600";
        session.emplace(command, columns, rows);
        // A failing ASSERT returns from this function only, which is also why it has to be void.
        ASSERT_TRUE(session->started());
        // The text to wait for depends on the size: at 60 x 20 the program shows its notice about
        // the window instead of the prompt.
        const bool large = columns >= 80 && rows >= 25;
        ASSERT_TRUE(session->waitForText(large ? "Push Any Key !!" : "KELDRAN needs a window"))
            << session->capture();
    }
    // Polls for up to ten seconds (200 times 50 ms) and returns an empty string after that. The
    // shell creates the file before stty has written to it, so an empty file counts as not there
    // yet.
    std::string fileOnceThere(const std::string& name) const {
        for (int i = 0; i < 200; ++i) {
            std::string text = test::readFile(dir / name);
            if (!text.empty()) return text;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // Members are destroyed in reverse order, so the session that works in this directory ends
    // before the directory object goes.
    test::TempDir dir;
    std::optional<test::TmuxSession> session;
};

TEST_F(ProgramInTmux, StartScreenShowsTheModelInTextAndColour) {
    start();
    ScreenModel expected = startScreenModel();
    std::istringstream rows(session->capture());
    for (int r = 1; r <= kScreenRows; ++r) {
        std::string shown, wanted = rowGlyphs(expected, r);
        std::getline(rows, shown);
        // capture() cuts trailing blanks, so the expected row must lose them too. For a row of
        // blanks find_last_not_of() gives npos, and npos + 1 wraps to 0, which erases the whole
        // string.
        wanted.erase(wanted.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, wanted) << "row " << r;
    }
    test::VtScreen vt;
    // The plain capture says nothing about colours, so a second one with attributes is replayed
    // and compared cell by cell.
    test::playCapture(vt, session->captureWithAttributes());
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenColumns; ++c)
            ASSERT_EQ(vt.cell(r, c), test::shownCell(expected, r, c, true)) << r << "," << c;
    // The prompt stands on row 23 and its line end leaves the cursor at the start of row 24.
    EXPECT_EQ(session->cursorRow(), 24);
    EXPECT_EQ(session->cursorColumn(), 1);

    std::string settings;
    test::runCommand("stty -a < " + test::shellQuote(session->paneTty()), &settings);
    // The blank after "-echo" matters: without it "-echoe" or "-echok" would match as well.
    for (const char* flag : {"-icanon", "-echo ", "-isig", "-ixon", "-icrnl"})
        EXPECT_NE(settings.find(flag), std::string::npos) << flag << " in " << settings;

    // Waiting at the prompt blocks: no CPU time to speak of.
    int pid = test::childProcessOf(session->panePid());
    ASSERT_GT(pid, 0);
    long before = test::cpuTicksOf(pid);
    std::this_thread::sleep_for(1s);
    EXPECT_LT(test::cpuTicksOf(pid) - before, 20);
}

TEST_F(ProgramInTmux, CtrlCAtThePromptWritesBreakWhereTheCursorStands) {
    start();
    session->sendKeys("C-c");
    ASSERT_TRUE(session->waitForText("*Break*")) << session->capture();
    // At column 1, where the prompt's line end left the cursor (a closing
    // prompt may have scrolled it up since).
    EXPECT_NE(("\n" + session->capture()).find("\n*Break*"), std::string::npos)
        << session->capture();
}

TEST_F(ProgramInTmux, StoppedFromOutsideGivesTheTerminalBackAndContinuesRaw) {
    start();
    int pid = test::childProcessOf(session->panePid());
    // The check has to come before kill(): childProcessOf() gives 0 when it finds no child, and
    // kill() with pid 0 signals the caller's whole process group, the test itself included.
    ASSERT_GT(pid, 0);
    std::string before = fileOnceThere("before");
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    // Tries for up to ten seconds, as the program reacts to a signal in its own time.
    auto settled = [&](auto pred) {
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(50ms))
            if (pred()) return true;
        return false;
    };
    // sttyOfPane() trims the line end that the file still has, so it is added back for the
    // comparison.
    EXPECT_TRUE(settled([&] { return session->sttyOfPane() + "\n" == before; }));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_TRUE(settled([&] { return session->sttyOfPane() + "\n" != before; })) << "raw again";
    // Redrawn whole: the rule is back on row 1 and the prompt on row 23.
    EXPECT_TRUE(settled([&] {
        std::string screen = session->capture();
        // rfind() with position 0 can match only at the start, so this asks whether the first row
        // begins with 40 "<" characters.
        return screen.rfind(std::string(40, '<'), 0) == 0 &&
               screen.find("Push Any Key !!") != std::string::npos;
    })) << session->capture();
}

TEST_F(ProgramInTmux, AWindowTooSmallIsReportedUntilItIsLargeEnough) {
    start();
    session->resize(70, 20);
    EXPECT_TRUE(session->waitForText("KELDRAN needs a window of at least 80 x 25 (now 70 x 20)"))
        << session->capture();
    session->resize(80, 25);
    EXPECT_TRUE(session->waitForText("File Converter")) << session->capture();
    EXPECT_TRUE(session->waitForText("Push Any Key !!"));
}

// Ctrl+C in a window too small: *Break* and the closing prompt below the
// start screen, as in a large window, shown once the window is large enough.
TEST_F(ProgramInTmux, CtrlCInAWindowTooSmallBreaksAsAnywhereElse) {
    start("env -u NO_COLOR", 60, 20);
    session->sendKeys("C-c");
    // A fixed pause, because the notice is already on the screen and waitForText() would succeed
    // before the key had any effect.
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(session->capture().find("(now 60 x 20)"), std::string::npos) << session->capture();
    session->resize(80, 25);
    ASSERT_TRUE(session->waitForText("*Break*")) << session->capture();
    const std::string shown = session->capture();
    EXPECT_NE(shown.find("File Converter"), std::string::npos) << shown;
    // Both line ends count: *Break* has to start the line right after the prompt and stand alone
    // on it.
    EXPECT_NE(shown.find("Push Any Key !!\n*Break*\n"), std::string::npos) << shown;
    // The closing prompt takes a key typed after its short pause.
    for (int i = 0; i < 20 && !session->waitForText("status=", 250ms); ++i) session->sendText("q");
    // 130 is 128 + 2, the shell's usual status for an end by SIGINT.
    EXPECT_NE(session->capture().find("status=130"), std::string::npos) << session->capture();
    EXPECT_EQ(fileOnceThere("after"), fileOnceThere("before"));
}

// SIGTERM in a window too small ends at once, the terminal put back.
TEST_F(ProgramInTmux, SigtermInAWindowTooSmallEndsAtOnce) {
    start("env -u NO_COLOR", 60, 20);
    const int pid = test::childProcessOf(session->panePid());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Two seconds instead of the default ten, since ending at once is what is being tested.
    ASSERT_TRUE(session->waitForText("status=", 2s)) << session->capture();
    // 143 is 128 + 15, for SIGTERM.
    EXPECT_NE(session->capture().find("status=143"), std::string::npos) << session->capture();
    EXPECT_EQ(fileOnceThere("after"), fileOnceThere("before"));
}

// A signal to send and the status the shell must then print, 128 plus the signal's number.
struct Ending {
    int signal;
    int status;
};

class EndingBySignal : public ProgramInTmux, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingBySignal, PutsTheTerminalBackAndLeavesTheScreen) {
    start();
    int pid = test::childProcessOf(session->panePid());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, GetParam().signal), 0);
    ASSERT_TRUE(session->waitForText("status=")) << session->capture();
    EXPECT_NE(session->capture().find("status=" + std::to_string(GetParam().status)),
              std::string::npos)
        << session->capture();
    // The shell prints the status before it writes "after", so seeing the status does not mean the
    // file is complete; fileOnceThere() waits for it.
    std::string before = fileOnceThere("before"), after = fileOnceThere("after");
    // Without this, two files that never came would compare as equal.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before);
    // The shell's own lines may scroll the top rows away, not the rest.
    EXPECT_NE(session->capture().find("in the same DIRECTORY!"), std::string::npos)
        << "the screen stays after the exit";
}

// Each case is named after its signal's number, SIGTERM's ending in "15", so the numbers listed
// must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Signals, EndingBySignal,
    ::testing::Values(Ending{SIGTERM, 128 + SIGTERM}, Ending{SIGHUP, 128 + SIGHUP},
                      Ending{SIGSEGV, 128 + SIGSEGV}, Ending{SIGABRT, 128 + SIGABRT},
                      // Outside any list of favourites.
                      Ending{SIGPWR, 128 + SIGPWR}, Ending{SIGVTALRM, 128 + SIGVTALRM},
                      Ending{SIGPROF, 128 + SIGPROF}, Ending{SIGRTMIN + 3, 128 + SIGRTMIN + 3},
                      Ending{SIGRTMAX, 128 + SIGRTMAX}),
    [](const auto& info) { return std::to_string(info.param.signal); });

TEST_F(ProgramInTmux, NoColorKeepsReverseVideoAndDumbTerminalsGetPlainText) {
    start("env NO_COLOR=1");
    test::VtScreen vt;
    test::playCapture(vt, session->captureWithAttributes());
    // Without colour the foreground stays at the terminal's default, -1, while reverse video must
    // survive because it is no colour.
    EXPECT_TRUE(vt.cell(1, 1).reverse);
    EXPECT_EQ(vt.cell(1, 1).fg, -1);
    EXPECT_EQ(vt.cell(3, 5).fg, -1);
    // Ends the first session before the second one writes "before" and "after" in the same
    // directory.
    session.reset();

    start("env -u NO_COLOR TERM=dumb");
    std::string screen = session->capture();
    EXPECT_NE(screen.find("    File Converter     <<KELDRAN>>  Ver.3.01    08 Apr.1998."),
              std::string::npos)
        << screen;
    test::VtScreen plain;
    test::playCapture(plain, session->captureWithAttributes());
    EXPECT_FALSE(plain.cell(1, 1).reverse);
}

}  // namespace
}  // namespace keldran
