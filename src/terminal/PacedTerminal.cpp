#include "terminal/PacedTerminal.h"

namespace keldran {

namespace {

constexpr std::uint64_t kPresentIntervalMs = 30;
constexpr size_t kPlainFlushBytes = 1 << 16;

}  // namespace

void PacedTerminal::attach(const ScreenModel& screen) {
    if (model_) return;
    model_ = &screen;
    if (!renders()) {
        plain_.catchUp(screen);
        // The model belongs to the program, which writes it: the listener is ours.
        const_cast<ScreenModel&>(screen).setListener(&plain_);
    }
}

void PacedTerminal::present(const ScreenModel& screen) {
    attach(screen);
    lastPresentMs_ = nowMs();
    const bool wasSmall = tooSmall_;
    redrawIfDue();
    if (!renders()) {
        writePlain();
        return;
    }
    waitForLargeWindow();
    dropKeysOnceLarge(wasSmall);
    if (tooSmall_) return;  // shown once the window is large enough
    render(screen);
}

void PacedTerminal::screenChanged(const ScreenModel& screen) {
    if (!model_) attach(screen);
    if (nowMs() - lastPresentMs_ < kPresentIntervalMs && plain_.text().size() < kPlainFlushBytes)
        return;
    if (renders()) {
        // A window too small is waited for at the key waits only: the
        // program goes on to the next one, where the interrupt acts as anywhere.
        const bool wasSmall = tooSmall_;
        redrawIfDue();
        dropKeysOnceLarge(wasSmall);
        if (tooSmall_) {
            lastPresentMs_ = nowMs();
            return;
        }
    }
    present(screen);
}

bool PacedTerminal::takeKey(std::string& key) {
    if (tooSmall_) {
        discardKeys();
        return false;
    }
    return takeQueuedKey(key);
}

void PacedTerminal::dropKeysOnceLarge(bool wasSmall) {
    if (wasSmall && !tooSmall_) discardKeys();
}

void PacedTerminal::answerRedraw() {
    if (model_)
        present(*model_);
    else
        takeRedraw();
}

void PacedTerminal::waitForInput() {
    while (waitForInputOrRedraw()) answerRedraw();
}

void PacedTerminal::waitWhilePaused() {
    while (waitWhilePausedOrRedraw()) answerRedraw();
}

std::unique_ptr<TerminalPort> openTerminal(const TerminalSetup& setup) {
    return openHostTerminal(setup);
}

std::unique_ptr<TerminalPort> openTerminal() {
    return openTerminal(setupFromEnvironment());
}

std::unique_ptr<TerminalPort> openTerminal(ScreenModel& screen) {
    std::unique_ptr<PacedTerminal> port = openHostTerminal(setupFromEnvironment());
    port->attach(screen);
    return port;
}

}  // namespace keldran
