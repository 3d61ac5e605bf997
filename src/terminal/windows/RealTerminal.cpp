// The program's keyboard and screen on Windows: the classic console API
// (input records, WriteConsoleOutputW), or the plain text stream when the
// output is no console. Ctrl+C and Ctrl+Break are the interrupt; the
// console's closing, a log-off and a shutdown are the termination.
#include "terminal/RealTerminal.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/TemporaryFile.h"
#include "terminal/PacedTerminal.h"
#include "terminal/windows/ConsoleInput.h"
#include "terminal/windows/ConsoleRenderer.h"
#include "terminal/windows/ConsoleState.h"

namespace keldran {

namespace {

using windows::ConsoleInput;

constexpr std::chrono::milliseconds kSizeCheckInterval{250};
// How long the control handler holds the console's closing for the program
// to end by itself (Windows allows about five seconds).
constexpr DWORD kTerminateGraceMs = 2000;
// The POSIX numbers of the endings, which the dialogue reports as 128 + n.
constexpr int kHangUp = 1;      // the console window closed
constexpr int kTerminate = 15;  // log-off or shutdown

class RealTerminal;

// The port the control handler talks to. The handler runs on a thread of its
// own and may outlive the port, so it finds the port only under the lock, and
// the event that tells it the port has ended is never closed.
std::mutex activeLock;
RealTerminal* activePort = nullptr;

HANDLE portEnded() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

class RealTerminal : public PacedTerminal {
  public:
    explicit RealTerminal(const TerminalSetup& setup);
    ~RealTerminal() override;

    void discardKeys() override { input_.discardKeys(); }
    bool interactive() const override { return interactive_; }
    void pauseBriefly() override { Sleep(200); }

    // Tells the program of a control event; false for one it does not take.
    bool onControl(DWORD event);
    void restoreConsole() { state_.restore(); }

  private:
    bool takeQueuedKey(std::string& key) override { return input_.takeKey(key); }
    std::uint64_t nowMs() override { return GetTickCount64(); }
    bool renders() const override { return renderer_.has_value(); }
    void redrawIfDue() override;
    void waitForLargeWindow() override;
    void render(const ScreenModel& screen) override { renderer_->render(screen); }
    void writePlain() override;
    bool waitForInputOrRedraw() override {
        return input_.waitForInput() == ConsoleInput::Wake::redraw;
    }
    bool waitWhilePausedOrRedraw() override {
        return input_.waitWhilePaused() == ConsoleInput::Wake::redraw;
    }
    void takeRedraw() override { input_.takeRedraw(); }

    bool windowLargeEnough();

    TerminalSetup setup_;
    HANDLE in_;
    HANDLE out_;
    bool interactive_ = false;
    windows::ConsoleState state_;
    ConsoleInput input_;
    std::optional<windows::ConsoleRenderer> renderer_;
};

// Returning from a closing event lets Windows end the process: first the
// program ends by itself, or the console is put back here.
BOOL WINAPI controlHandler(DWORD event) {
    {
        std::lock_guard<std::mutex> guard(activeLock);
        if (!activePort) return FALSE;
        if (!activePort->onControl(event)) return FALSE;
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    if (WaitForSingleObject(portEnded(), kTerminateGraceMs) == WAIT_TIMEOUT)
        // The program did not end in time (blocked in a write, perhaps): what
        // reached the output is kept under its name, as at any ending.
        placeRememberedTemporary();
    std::lock_guard<std::mutex> guard(activeLock);
    if (activePort) activePort->restoreConsole();
    return TRUE;
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

RealTerminal::RealTerminal(const TerminalSetup& setup)
    : setup_(setup),
      in_(GetStdHandle(STD_INPUT_HANDLE)),
      out_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_(events, terminateSignal) {
    const bool inputIsConsole = isConsole(in_);
    const bool outputIsConsole = isConsole(out_);
    interactive_ = inputIsConsole && outputIsConsole;
    if (setup.escapes && outputIsConsole) renderer_.emplace(out_, setup.colour);
    state_.enter(in_, out_);
    if (setup.signals) {
        windows::armCrashRestore(&state_);
        ResetEvent(portEnded());
        {
            std::lock_guard<std::mutex> guard(activeLock);
            activePort = this;
        }
        SetConsoleCtrlHandler(controlHandler, TRUE);
    }
    input_.start(in_, inputIsConsole, renderer_ ? out_ : nullptr);
    if (renderer_) tooSmall_ = !windowLargeEnough();
}

RealTerminal::~RealTerminal() {
    // The model may be gone already: only what was kept from the last present is used.
    if (renderer_)
        renderer_->finish();
    else
        writePlain();
    input_.stop();
    state_.restore();
    if (setup_.signals) {
        SetConsoleCtrlHandler(controlHandler, FALSE);
        {
            std::lock_guard<std::mutex> guard(activeLock);
            activePort = nullptr;
        }
        windows::armCrashRestore(nullptr);
        SetEvent(portEnded());
    }
}

// On the control handler's own thread, under the lock.
bool RealTerminal::onControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            input_.interrupt();
            return true;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            input_.terminate(event == CTRL_CLOSE_EVENT ? kHangUp : kTerminate);
            return true;
        default:
            return false;
    }
}

void RealTerminal::writePlain() {
    std::string& text = plain_.text();
    size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 20));
        if (!WriteFile(out_, text.data() + done, ask, &n, nullptr) || n == 0) {
            // The reader of a pipe is gone: end as if told to, files closed.
            input_.terminate(kTerminate);
            break;
        }
        done += n;
    }
    text.clear();
}

std::string defaultTooSmallText(int columns, int rows) {
    return "A window of at least 80 x 25 is needed (now " + std::to_string(columns) + " x " +
           std::to_string(rows) + ")";
}

bool RealTerminal::windowLargeEnough() {
    int columns = 0, rows = 0;
    if (!renderer_->windowSize(columns, rows)) return true;  // nothing to go by
    if (columns >= kScreenColumns && rows >= kScreenRows) return true;
    auto text = setup_.tooSmallText ? setup_.tooSmallText : defaultTooSmallText;
    renderer_->tooSmall(text(columns, rows));
    return false;
}

void RealTerminal::redrawIfDue() {
    if (!input_.takeRedraw() || !renderer_) return;  // plain text has nothing to redraw
    renderer_->invalidate();
    tooSmall_ = !windowLargeEnough();
}

// A window made larger sends no input record in every console: its size is
// looked at again now and then.
void RealTerminal::waitForLargeWindow() {
    while (tooSmall_) {
        if (input_.waitForRedraw(kSizeCheckInterval) == ConsoleInput::Wake::ready) return;
        input_.takeRedraw();
        tooSmall_ = !windowLargeEnough();
        if (!tooSmall_) renderer_->invalidate();
    }
}

}  // namespace

void dieOfSignal(int signalNumber) {
    ExitProcess(static_cast<UINT>(128 + signalNumber));
}

// The console API needs no TERM: escapes stay on; NO_COLOR as everywhere.
TerminalSetup setupFromEnvironment() {
    TerminalSetup setup;
    const char* noColor = std::getenv("NO_COLOR");
    setup.colour = !(noColor && *noColor);
    return setup;
}

std::unique_ptr<PacedTerminal> openHostTerminal(const TerminalSetup& setup) {
    return std::make_unique<RealTerminal>(setup);
}

}  // namespace keldran
