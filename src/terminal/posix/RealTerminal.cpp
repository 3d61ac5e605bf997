/*
 * Joins the key watch, the raw mode and the renderer into one terminal port. Construction enters
 * raw mode, sets up the signals if asked to and then starts the watch; destruction writes the last
 * output and undoes those steps. Screen bytes gather in out_ and leave through writeOut(), which
 * also turns a broken pipe into a terminate request. The watch only flags a redraw, and
 * redrawIfDue() acts on it later.
 */
#include "terminal/RealTerminal.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/posix/TerminalIo.h"
#include "platform/posix/TerminalMode.h"
#include "platform/posix/TerminalSignals.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/PacedTerminal.h"
#include "terminal/PlainStream.h"
#include "terminal/posix/KeyWatch.h"

namespace keldran {

namespace {

class RealTerminal : public PacedTerminal {
  public:
    explicit RealTerminal(const TerminalSetup& setup);
    ~RealTerminal() override;

    void discardKeys() override { watch_.discardKeys(); }
    bool interactive() const override { return interactive_; }
    void pauseBriefly() override;

  private:
    bool takeQueuedKey(std::string& key) override { return watch_.takeKey(key); }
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
    bool outputIsTerminal = isTerminal(setup.outputFd);
    interactive_ = isTerminal(setup.inputFd) && outputIsTerminal;
    if (setup.escapes && outputIsTerminal)
        renderer_.emplace(RenderOptions{setup.colour, setup.tooSmallText});
    mode_.enter(setup.inputFd);
    if (setup.signals) {
        armEmergencyRestore(setup.inputFd, &mode_, setup.outputFd,
                            renderer_ ? AnsiRenderer::resetBytes() : std::string_view{});
        // The wake pipe was made with watch_, so a signal that comes before the thread starts
        // leaves its byte there to be read later.
        installSignalHandlers(SignalSinks{&events, kInterruptPending, kTerminateRequest,
                                          &terminateSignal, watch_.wakeFd()});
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
    // The watch stops first: a SIGCONT it handled after restore() would switch the terminal back
    // to raw mode.
    watch_.stop();
    mode_.restore();
    if (setup_.signals) {
        // The handlers use the wake pipe, so they are removed while watch_ still exists.
        removeSignalHandlers();
        disarmEmergencyRestore();
    }
}

void RealTerminal::writeOut(std::string& bytes) {
    if (!outputGone_) {
        WriteEnd end = writeWhole(setup_.outputFd, bytes);
        outputGone_ = end != WriteEnd::written;
        if (end == WriteEnd::brokenPipe) {
            // The reader of a pipe is gone: end as if told to (SIGPIPE), files closed.
            int none = 0;
            // Takes effect only while no signal is recorded: after a SIGTERM the stored number
            // stays SIGTERM.
            terminateSignal.compare_exchange_strong(none, SIGPIPE);
            events.fetch_or(kTerminateRequest);
        }
    }
    // Cleared even when nothing was written, so the buffer does not grow with output that cannot
    // leave.
    bytes.clear();
}

// Needs renderer_, which words the notice for a window too small in either direction. A size that
// cannot be read counts as large enough, so drawing goes ahead.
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
    // The request is taken before renderer_ is tested; left standing, it would make the waits
    // return redraw at once, again and again.
    if (!watch_.takeRedraw() || !renderer_) return;  // plain text has nothing to redraw
    renderer_->invalidate();
    tooSmall_ = !windowLargeEnough();
}

void RealTerminal::waitForLargeWindow() {
    while (tooSmall_) {
        // The pause key ends this wait too, and tooSmall_ is then still true.
        if (watch_.waitForRedraw() == KeyWatch::Wake::ready) return;  // interrupt or terminate
        redrawIfDue();
    }
}

void RealTerminal::render(const ScreenModel& screen) {
    renderer_->render(screen, out_);
    writeOut(out_);
}

void RealTerminal::pauseBriefly() {
    sleepMilliseconds(200);
}

}  // namespace

void dieOfSignal(int signalNumber) {
    // The default action comes back first, or raise() would run the installed handler. The parent
    // then sees a death by signal, not an exit status.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    std::_Exit(128 + signalNumber);  // a signal that does not end the process by default
}

TerminalSetup setupFromEnvironment() {
    TerminalSetup setup;
    const char* term = std::getenv("TERM");
    setup.escapes = term && *term && std::string(term) != "dumb";
    const char* noColor = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as unset: NO_COLOR=1 turns colour off, NO_COLOR= leaves it on.
    setup.colour = !(noColor && *noColor);
    return setup;
}

std::unique_ptr<PacedTerminal> openHostTerminal(const TerminalSetup& setup) {
    return std::make_unique<RealTerminal>(setup);
}

}  // namespace keldran
