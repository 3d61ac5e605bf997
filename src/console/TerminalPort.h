// The seam between the program and whatever stands for the keyboard and the
// screen: the real terminal, a pipe, or a test script.
#pragma once

#include <atomic>
#include <string>

#include "console/ScreenModel.h"

namespace keldran {

// Bits of TerminalPort::events, set as keys and signals arrive, read at check points.
enum PortEvent : unsigned {
    kInterruptPending = 1u << 0,  // Ctrl+C, STOP, SIGINT, or the end of piped input
    kPauseRequested = 1u << 1,    // Ctrl+S: set by the first press, cleared by the second
    kTerminateRequest = 1u << 2,  // SIGTERM or SIGHUP
};

class TerminalPort {
  public:
    virtual ~TerminalPort() = default;

    // One atomic load is all a check point costs.
    std::atomic<unsigned> events{0};
    std::atomic<int> terminateSignal{0};

    // The next queued key, without waiting: one byte, or two (a double-byte
    // character, or 0x00 and an extended code). False when none is waiting.
    virtual bool takeKey(std::string& key) = 0;
    virtual void discardKeys() = 0;
    // Blocks until a key is queued or an event bit is set.
    virtual void waitForInput() = 0;
    // Blocks while kPauseRequested is set, unless an interrupt or terminate arrives.
    virtual void waitWhilePaused() = 0;

    // The model changed; the port may show it now or later (at a bounded rate).
    virtual void screenChanged(const ScreenModel& screen) = 0;
    // Show the model now: before every wait for a key, and at the end.
    virtual void present(const ScreenModel& screen) = 0;

    // Keyboard and screen are both the terminal (the closing key prompt needs both).
    virtual bool interactive() const = 0;
    // The short pause of the closing key prompt.
    virtual void pauseBriefly() = 0;
};

// A port with no keyboard and no screen: for writing screens nobody sees
// (the command line's report, benchmarks). It never waits.
class SilentPort : public TerminalPort {
  public:
    bool takeKey(std::string&) override { return false; }
    void discardKeys() override {}
    void waitForInput() override {}
    void waitWhilePaused() override {}
    void screenChanged(const ScreenModel&) override {}
    void present(const ScreenModel&) override {}
    bool interactive() const override { return false; }
    void pauseBriefly() override {}
};

}  // namespace keldran
