#include "platform/RealTerminal.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "platform/AnsiRenderer.h"
#include "platform/KeyWatch.h"
#include "platform/PlainStream.h"
#include "platform/TerminalMode.h"
#include "platform/TerminalSignals.h"

namespace keldran {

namespace {

constexpr long kPresentIntervalMs = 30;
constexpr size_t kPlainFlushBytes = 1 << 16;

// The cheap clock of the hot path: no system call, a few milliseconds' grain.
long coarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class RealTerminal : public TerminalPort {
  public:
    explicit RealTerminal(const TerminalSetup& setup);
    ~RealTerminal() override;

    bool takeKey(std::string& key) override { return watch_.takeKey(key); }
    void discardKeys() override { watch_.discardKeys(); }
    void waitForInput() override;
    void waitWhilePaused() override;
    void screenChanged(const ScreenModel& screen) override;
    void present(const ScreenModel& screen) override;
    bool interactive() const override { return interactive_; }
    void pauseBriefly() override;

    void attach(const ScreenModel& screen);

  private:
    void redrawIfDue();
    bool windowLargeEnough();
    void waitForLargeWindow();
    void writeOut(std::string& bytes);

    TerminalSetup setup_;
    bool interactive_ = false;
    TerminalMode mode_;
    KeyWatch watch_;
    std::optional<AnsiRenderer> renderer_;
    PlainStream plain_;
    const ScreenModel* model_ = nullptr;
    std::string out_;
    bool outputGone_ = false;
    bool tooSmall_ = false;
    long lastPresentMs_ = 0;
};

RealTerminal::RealTerminal(const TerminalSetup& setup)
    : setup_(setup), watch_(events, terminateSignal) {
    bool outputIsTerminal = isatty(setup.outputFd) == 1;
    interactive_ = isatty(setup.inputFd) == 1 && outputIsTerminal;
    if (setup.escapes && outputIsTerminal)
        renderer_.emplace(RenderOptions{setup.colour, setup.tooSmallText});
    mode_.enter(setup.inputFd);
    if (setup.signals) {
        armEmergencyRestore(setup.inputFd, mode_.active() ? &mode_.saved() : nullptr,
                            setup.outputFd,
                            renderer_ ? AnsiRenderer::resetBytes() : std::string_view{});
        installSignalHandlers(SignalSinks{&events, &terminateSignal, watch_.wakeFd()});
    }
    watch_.start(setup.inputFd, [this] { mode_.reenter(); });
    if (renderer_) tooSmall_ = !windowLargeEnough();
}

RealTerminal::~RealTerminal() {
    // The model may be gone already: only what was kept from the last present is used.
    if (renderer_) {
        renderer_->finish(out_);
        writeOut(out_);
    } else {
        writeOut(plain_.text());
    }
    watch_.stop();
    mode_.restore();
    if (setup_.signals) {
        removeSignalHandlers();
        disarmEmergencyRestore();
    }
}

void RealTerminal::attach(const ScreenModel& screen) {
    if (model_) return;
    model_ = &screen;
    if (!renderer_) {
        plain_.catchUp(screen);
        // The model belongs to the program, which writes it: the listener is ours.
        const_cast<ScreenModel&>(screen).setListener(&plain_);
    }
}

void RealTerminal::writeOut(std::string& bytes) {
    size_t done = 0;
    while (!outputGone_ && done < bytes.size()) {
        ssize_t n = write(setup_.outputFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd fd{setup_.outputFd, POLLOUT, 0};
            poll(&fd, 1, -1);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The reader of a pipe is gone: end as if told to (SIGPIPE), files closed.
            outputGone_ = true;
            if (n < 0 && errno == EPIPE) {
                int none = 0;
                terminateSignal.compare_exchange_strong(none, SIGPIPE);
                events.fetch_or(kTerminateRequest);
            }
        }
    }
    bytes.clear();
}

bool RealTerminal::windowLargeEnough() {
    int columns = 0, rows = 0;
    if (!windowSize(setup_.outputFd, columns, rows)) return true;  // nothing to go by
    if (columns >= kScreenColumns && rows >= kScreenRows) return true;
    renderer_->tooSmall(columns, rows, out_);
    writeOut(out_);
    return false;
}

// After SIGWINCH or SIGCONT: everything is drawn anew (the window may have
// been cleared or reflowed), on the program's thread.
void RealTerminal::redrawIfDue() {
    if (!watch_.takeRedraw() || !renderer_) return;  // plain text has nothing to redraw
    renderer_->invalidate();
    tooSmall_ = !windowLargeEnough();
}

void RealTerminal::waitForLargeWindow() {
    while (tooSmall_) {
        if (watch_.waitForRedraw() == KeyWatch::Wake::ready) return;  // interrupt or terminate
        redrawIfDue();
    }
}

void RealTerminal::present(const ScreenModel& screen) {
    attach(screen);
    lastPresentMs_ = coarseMilliseconds();
    redrawIfDue();
    if (!renderer_) {
        writeOut(plain_.text());
        return;
    }
    waitForLargeWindow();
    if (tooSmall_) return;  // shown once the window is large enough
    renderer_->render(screen, out_);
    writeOut(out_);
}

void RealTerminal::screenChanged(const ScreenModel& screen) {
    if (!model_) attach(screen);
    if (coarseMilliseconds() - lastPresentMs_ < kPresentIntervalMs &&
        plain_.text().size() < kPlainFlushBytes)
        return;
    if (renderer_) {
        // A window too small is waited for at the key waits only: the
        // program goes on to the next one, where the interrupt acts as anywhere.
        redrawIfDue();
        if (tooSmall_) {
            lastPresentMs_ = coarseMilliseconds();
            return;
        }
    }
    present(screen);
}

void RealTerminal::waitForInput() {
    while (watch_.waitForInput() == KeyWatch::Wake::redraw)
        if (model_)
            present(*model_);
        else
            watch_.takeRedraw();
}

void RealTerminal::waitWhilePaused() {
    while (watch_.waitWhilePaused() == KeyWatch::Wake::redraw)
        if (model_)
            present(*model_);
        else
            watch_.takeRedraw();
}

void RealTerminal::pauseBriefly() {
    timespec pause{0, 200 * 1000 * 1000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

void dieOfSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    _exit(128 + signalNumber);  // a signal that does not end the process by default
}

TerminalSetup setupFromEnvironment() {
    TerminalSetup setup;
    const char* term = std::getenv("TERM");
    setup.escapes = term && *term && std::string(term) != "dumb";
    const char* noColor = std::getenv("NO_COLOR");
    setup.colour = !(noColor && *noColor);
    return setup;
}

std::unique_ptr<TerminalPort> openTerminal(const TerminalSetup& setup) {
    return std::make_unique<RealTerminal>(setup);
}

std::unique_ptr<TerminalPort> openTerminal() {
    return openTerminal(setupFromEnvironment());
}

std::unique_ptr<TerminalPort> openTerminal(ScreenModel& screen) {
    auto port = std::make_unique<RealTerminal>(setupFromEnvironment());
    port->attach(screen);
    return port;
}

}  // namespace keldran
