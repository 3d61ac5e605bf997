// The real port on pipes and on a pseudo-terminal, in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <thread>

#include "console/Console.h"
#include "console/KeyCodes.h"
#include "dialogue/RunProgram.h"
#include "dialogue/Screens.h"
#include "ground/Failure.h"
#include "support/ScriptedPort.h"
#include "terminal/RealTerminal.h"

namespace keldran {
namespace {

using namespace std::chrono_literals;

template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    // The condition is tried before the time is looked at, so one that already holds succeeds even
    // with no time left. It runs on the caller's thread; what it reads from other threads must be
    // atomic or locked.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Owns both ends, with -1 for one that is not open. The tests declare their pipes before the port,
// so the port is destroyed first, while its descriptors are still open.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) == 0) read = fds[0], write = fds[1];
    }
    ~Pipe() {
        closeWrite();
        if (read >= 0) close(read);
    }
    void send(std::string_view bytes) const {
        ASSERT_EQ(::write(write, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Closing the write end is what gives the reader its end of input. The -1 keeps the destructor
    // from closing the same number twice.
    void closeWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
    // Reads until the end of input or an error. While the write end is open, the read end must be
    // non-blocking, or the last read would wait for ever.
    std::string drain() const {
        std::string s;
        char b[4096];
        ssize_t n;
        while ((n = ::read(read, b, sizeof b)) > 0) s.append(b, static_cast<size_t>(n));
        return s;
    }
};

// A pseudo-terminal whose master side is read all the time, as a terminal would.
struct Pty {
    int master = -1, slave = -1;
    std::thread reader;
    // Guards shown and stop, which the reader thread shares with the test.
    std::mutex lock;
    std::string shown;
    bool stop = false;

    explicit Pty(int columns = 80, int rows = 25) {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        // On failure master stays -1 and no thread starts; tests must check ok() before they go
        // on.
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        // The output has to be taken away all the time: once the pseudo-terminal's buffer is full,
        // a write by the port would block.
        reader = std::thread([this] {
            for (;;) {
                pollfd fd{master, POLLIN, 0};
                // The timeout lets the thread see stop within about 20 ms even when nothing is
                // written.
                poll(&fd, 1, 20);
                {
                    std::lock_guard<std::mutex> g(lock);
                    if (stop) return;
                }
                if (!(fd.revents & POLLIN)) continue;
                char b[4096];
                ssize_t n = read(master, b, sizeof b);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> g(lock);
                shown.append(b, static_cast<size_t>(n));
            }
        });
    }
    ~Pty() {
        {
            std::lock_guard<std::mutex> g(lock);
            stop = true;
        }
        // The thread must have ended before the descriptors it polls and reads are closed.
        if (reader.joinable()) reader.join();
        close(slave);
        close(master);
    }
    bool ok() const { return master >= 0; }
    std::string output() {
        std::lock_guard<std::mutex> g(lock);
        return shown;
    }
    bool waitFor(const std::string& text) {
        return waitUntil([&] { return output().find(text) != std::string::npos; });
    }
    void resize(int columns, int rows) const {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        ioctl(master, TIOCSWINSZ, &size);
    }
};

// A test that raises a signal at its own process passes signals as true. SIGINT, for one, would by
// default end the whole test program.
TerminalSetup onFds(int in, int out, bool signals = false) {
    TerminalSetup s;
    s.inputFd = in;
    s.outputFd = out;
    s.signals = signals;
    s.tooSmallText = windowTooSmallText;
    return s;
}

// All keys the port gives until it reports an event.
std::vector<std::string> keysUntilEvent(TerminalPort& port) {
    std::vector<std::string> keys;
    for (;;) {
        std::string key;
        if (port.takeKey(key)) {
            keys.push_back(key);
            continue;
        }
        // The event is left set, so that the caller can check which one it was.
        if (port.events.load() != 0) return keys;
        port.waitForInput();
    }
}

TEST(RealTerminal, PipedInputGivesItsKeysThenTheInterruptAtItsEnd) {
    Pipe in, out;
    auto port = openTerminal(onFds(in.read, out.write));
    EXPECT_FALSE(port->interactive());
    // The last ESC has nothing after it; the end of the input, not a further byte, makes it a key.
    in.send("ab\x1b[A\r\x1b");
    in.closeWrite();
    EXPECT_EQ(keysUntilEvent(*port),
              (std::vector<std::string>{"a", "b", std::string(keys::kUp),
                                        std::string(keys::kReturn), std::string(keys::kEscape)}));
    EXPECT_EQ(port->events.load(), kInterruptPending);
    // The event is cleared to show that the end of input is reported again on the next wait, not
    // just once.
    port->events = 0;
    port->waitForInput();  // at the end it never blocks
    EXPECT_EQ(port->events.load(), kInterruptPending);
}

TEST(RealTerminal, InterruptAndPauseKeysSetEventsAndAreNeverQueued) {
    Pipe in, out;
    auto port = openTerminal(onFds(in.read, out.write));
    in.send("x\x13y");
    // No method of the port is called while this waits, so the event has to come from input the
    // port reads on its own.
    ASSERT_TRUE(waitUntil([&] { return port->events.load() == kPauseRequested; }));
    std::thread resume([&] {
        // The delay lets the main thread get into waitWhilePaused first, so that the key ends a
        // wait already going on.
        std::this_thread::sleep_for(30ms);
        in.send("\x13");
    });
    port->waitWhilePaused();  // the second Ctrl+S ends the pause
    resume.join();
    EXPECT_EQ(port->events.load(), 0u);

    in.send("\x13");
    ASSERT_TRUE(waitUntil([&] { return port->events.load() == kPauseRequested; }));
    std::thread interrupt([&] {
        std::this_thread::sleep_for(30ms);
        in.send("\x03");
    });
    port->waitWhilePaused();  // Ctrl+C during a pause ends it too
    interrupt.join();
    EXPECT_TRUE(port->events.load() & kInterruptPending);
    std::string key;
    std::vector<std::string> queued;
    while (port->takeKey(key)) queued.push_back(key);
    // The y typed during the pause is kept, while the Ctrl+S and Ctrl+C bytes never reach the
    // queue.
    EXPECT_EQ(queued, (std::vector<std::string>{"x", "y"}));
    port->discardKeys();
}

TEST(RealTerminal, EndOfInputEndsAPauseThatCannotBeResumed) {
    Pipe in, out;
    auto port = openTerminal(onFds(in.read, out.write));
    in.send("\x13");
    in.closeWrite();
    ASSERT_TRUE(waitUntil([&] { return port->events.load() & kPauseRequested; }));
    // With the input at its end no second Ctrl+S can come, so the pause must give way to the
    // interrupt or this call would never return.
    port->waitWhilePaused();
    EXPECT_TRUE(port->events.load() & kInterruptPending);
}

TEST(RealTerminal, AResizeOnPlainOutputLeavesTheWaitsBlocking) {
    Pipe in, out;
    auto port = openTerminal(onFds(in.read, out.write, true));
    Console console;
    console.port = port.get();
    writeText(console, "?");
    port->present(console.screen);
    raise(SIGWINCH);
    std::thread typist([&] {
        std::this_thread::sleep_for(50ms);
        in.send("k");
    });
    port->waitForInput();  // with a redraw stuck pending this would spin for ever
    typist.join();
    std::string key;
    EXPECT_TRUE(port->takeKey(key));
    EXPECT_EQ(key, "k");
    console.screen.setListener(nullptr);
}

TEST(RealTerminal, SigintFromOutsideIsTheInterruptKey) {
    Pipe in, out;
    auto port = openTerminal(onFds(in.read, out.write, true));
    raise(SIGINT);
    // Nothing is ever written to the pipe; only the event set by the signal can end this wait.
    port->waitForInput();
    EXPECT_EQ(port->events.load(), kInterruptPending);
}

// Asks to be terminated, then hangs as in a write that never ends.
void terminateAndHang() {
    Pipe in, out;
    auto port = openTerminal(onFds(in.read, out.write, true));
    raise(SIGTERM);
    // Longer than the grace is meant to be. If the port does not end the process, the exit code 0
    // below makes the death test fail.
    std::this_thread::sleep_for(20s);
    std::exit(0);
}

TEST(RealTerminalDeathTest, ATerminateTheProgramDoesNotAnswerEndsItAfterTheGrace) {
    // This style runs the test program afresh for the child instead of only forking it, which
    // matters where threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // On Linux SIGTERM is 15, so the code is 143. It must be a normal exit with that code; being
    // killed by the signal does not count.
    EXPECT_EXIT(terminateAndHang(), ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST(RealTerminal, RawModeOnATerminalIsPutBackExactly) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    {
        auto port = openTerminal(onFds(pty.slave, pty.slave));
        EXPECT_TRUE(port->interactive());
        termios raw{};
        ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        // With IXON on, the terminal driver would keep Ctrl+S for itself and stop the output; with
        // ICRNL on, Enter would arrive as LF.
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        // A read returns as soon as one byte is there.
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        // Ctrl+C and Ctrl+S arrive as bytes, Enter as CR.
        ASSERT_EQ(write(pty.master, "\r\x03", 2), 2);
        EXPECT_EQ(keysUntilEvent(*port), std::vector<std::string>{std::string(keys::kReturn)});
        EXPECT_EQ(port->events.load(), kInterruptPending);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // Compared as NCCS raw bytes with the length given, since zero bytes may occur among the
    // control characters.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after.c_cc), NCCS),
              std::string(reinterpret_cast<char*>(before.c_cc), NCCS));
    EXPECT_TRUE(pty.waitFor("\x1b[?7h")) << "auto-wrap back on";
}

TEST(RealTerminal, ASmallWindowIsReportedAndTheScreenDrawnOnceItIsLargeEnough) {
    Pty pty(70, 20);
    ASSERT_TRUE(pty.ok());
    test::ScriptedPort scripted;
    Console console;
    // The banner is drawn through a scripted port first, so that the model is filled before the
    // real port sees it.
    console.port = &scripted;
    clearScreen(console);
    showBanner(console);
    auto port = openTerminal(onFds(pty.slave, pty.slave, true));
    // Runs on a thread of its own because present is expected to hold on until the window is large
    // enough, and the test has to enlarge it meanwhile.
    std::thread program([&] { port->present(console.screen); });
    EXPECT_TRUE(pty.waitFor("KELDRAN needs a window of at least 80 x 25 (now 70 x 20)"));
    EXPECT_EQ(pty.output().find("File Converter"), std::string::npos);
    // The new size must be in place before the signal, which only tells the port that something
    // has changed.
    pty.resize(100, 30);
    raise(SIGWINCH);  // the kernel sends it to the terminal's own process group only
    program.join();
    EXPECT_TRUE(pty.waitFor("File Converter"));
}

// Keys typed under the notice answer nothing: a Y there, even across a
// pause, is gone once the window is large; Ctrl+S and Ctrl+C still act.
TEST(RealTerminal, KeysTypedUnderTheSmallWindowNoticeAreDropped) {
    Pty pty(70, 20);
    ASSERT_TRUE(pty.ok());
    test::ScriptedPort scripted;
    Console console;
    console.port = &scripted;
    clearScreen(console);
    showBanner(console);
    auto port = openTerminal(onFds(pty.slave, pty.slave, true));
    console.port = port.get();
    std::vector<std::string> answers;
    std::atomic<int> answered{0};
    // Plays the program's part: it records keys until Ctrl+C arrives as Interrupted. The answers
    // are read only after the join; until then the test looks at the atomic counter alone.
    std::thread program([&] {
        try {
            for (;;) {
                const std::string key = pollKey(console);
                if (key.empty()) {
                    waitForKeyEvent(console);
                    continue;
                }
                answers.push_back(key);
                ++answered;
            }
        } catch (const Interrupted&) {
        }
    });
    const auto type = [&](std::string_view keys) {
        ASSERT_EQ(write(pty.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    };
    ASSERT_TRUE(pty.waitFor("KELDRAN needs a window of at least 80 x 25 (now 70 x 20)"));
    type("Y");
    type("\x13");  // read after the Y: once the pause is on, the Y is queued
    EXPECT_TRUE(waitUntil([&] { return (port->events.load() & kPauseRequested) != 0; }));
    type("\x13");
    EXPECT_TRUE(waitUntil([&] { return (port->events.load() & kPauseRequested) == 0; }));
    type("n");
    // Nothing visible tells when the n has been read, so this gives it time to arrive while the
    // window is still small.
    std::this_thread::sleep_for(100ms);
    pty.resize(100, 30);
    raise(SIGWINCH);
    EXPECT_TRUE(pty.waitFor("File Converter"));
    type("N");
    EXPECT_TRUE(waitUntil([&] { return answered.load() > 0; }));
    type("\x03");
    program.join();
    // The three letters differ, so a failure shows which key slipped through: the Y from before
    // the pause or the n from after it.
    EXPECT_EQ(answers, std::vector<std::string>{"N"});
}

TEST(RealTerminal, OutputThatIsNoTerminalIsPlainText) {
    Pipe in, out;
    {
        auto port = openTerminal(onFds(in.read, out.write));
        Console console;
        console.port = port.get();
        clearScreen(console);
        writeLine(console, "Hello \x1b[2J");
        // Colour has no form in plain text: the expected output holds no trace of this call or of
        // the clearing above.
        setColor(console, 12);
        writeText(console, "C:\\");
        port->present(console.screen);
        console.screen.setListener(nullptr);
    }
    // The write end is still open, so a blocking read would wait for more once the pipe is empty.
    fcntl(out.read, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(out.drain(), "Hello \u241B[2J\nC:\u00A5");
}

}  // namespace
}  // namespace keldran
