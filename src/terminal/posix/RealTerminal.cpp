#include "terminal/RealTerminal.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "terminal/AnsiRenderer.h"
#include "terminal/PacedTerminal.h"
#include "terminal/PlainStream.h"
#include "terminal/posix/KeyWatch.h"
#include "terminal/posix/TerminalMode.h"
#include "terminal/posix/TerminalSignals.h"

namespace keldran {

namespace {

// The cheap clock of the hot path: no system call, a few milliseconds' grain.
std::uint64_t coarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

class RealTerminal : public PacedTerminal {
  public:
    explicit RealTerminal(const TerminalSetup& setup);
    ~RealTerminal() override;

    bool takeKey(std::string& key) override { return watch_.takeKey(key); }
    void discardKeys() override { watch_.discardKeys(); }
    bool interactive() const override { return interactive_; }
    void pauseBriefly() override;

  private:
    std::uint64_t nowMs() override { return coarseMilliseconds(); }
    bool renders() const override { return renderer_.has_value(); }
    void redrawIfDue() override;
    void waitForLargeWindow() override;
    void render(const ScreenModel& screen) override;
    void writePlain() override { writeOut(plain_.text()); }
    bool waitForInputOrRedraw() override { return watch_.waitForInput() == KeyWatch::Wake::redraw; }
    bool waitWhilePausedOrRedraw() override {
        return watch_.waitWhilePaused() == KeyWatch::Wake::redraw;
    }
    void takeRedraw() override { watch_.takeRedraw(); }

    bool windowLargeEnough();
    void writeOut(std::string& bytes);

    TerminalSetup setup_;
    bool interactive_ = false;
    TerminalMode mode_;
    KeyWatch watch_;
    std::optional<AnsiRenderer> renderer_;
    std::string out_;
    bool outputGone_ = false;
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

void RealTerminal::render(const ScreenModel& screen) {
    renderer_->render(screen, out_);
    writeOut(out_);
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

std::unique_ptr<PacedTerminal> openHostTerminal(const TerminalSetup& setup) {
    return std::make_unique<RealTerminal>(setup);
}

}  // namespace keldran
