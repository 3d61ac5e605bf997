// What the hosts' terminals share: the pace at which the screen is shown.
// While the program writes, the screen is shown at most every 30 ms (or once
// 64 KiB of plain text wait); at every key wait, and after a resize or a
// return to the foreground, at once. A window too small is waited for at the
// key waits only. The host does the showing and the waiting.
#pragma once

#include <cstdint>
#include <memory>

#include "console/ScreenModel.h"
#include "console/TerminalPort.h"
#include "terminal/PlainStream.h"
#include "terminal/RealTerminal.h"

namespace keldran {

class PacedTerminal : public TerminalPort {
  public:
    void waitForInput() override;
    void waitWhilePaused() override;
    void screenChanged(const ScreenModel& screen) override;
    void present(const ScreenModel& screen) override;
    // No key while the notice of a window too small is up: it answers a
    // question nobody can see. The interrupt and pause keys are events and act.
    bool takeKey(std::string& key) final;

    // The model shown from now on; the plain stream follows it from here.
    void attach(const ScreenModel& screen);

  protected:
    virtual bool takeQueuedKey(std::string& key) = 0;
    // A millisecond clock cheap enough for every change of the screen.
    virtual std::uint64_t nowMs() = 0;
    // True with a renderer; false for the plain text stream.
    virtual bool renders() const = 0;
    // After a resize or a return to the foreground: all drawn anew, tooSmall_ set.
    virtual void redrawIfDue() = 0;
    virtual void waitForLargeWindow() = 0;
    virtual void render(const ScreenModel& screen) = 0;
    virtual void writePlain() = 0;
    // One wait each; true when it ended for a redraw rather than a key.
    virtual bool waitForInputOrRedraw() = 0;
    virtual bool waitWhilePausedOrRedraw() = 0;
    virtual void takeRedraw() = 0;

    PlainStream plain_;
    const ScreenModel* model_ = nullptr;
    bool tooSmall_ = false;

  private:
    // A wait ended for a redraw: the screen shown again, or the request taken
    // while there is none to show.
    void answerRedraw();
    // The window grew large enough: what was typed under the notice goes.
    void dropKeysOnceLarge(bool wasSmall);

    std::uint64_t lastPresentMs_ = 0;
};

// The host's terminal; openTerminal gives it as a port.
std::unique_ptr<PacedTerminal> openHostTerminal(const TerminalSetup& setup);

}  // namespace keldran
