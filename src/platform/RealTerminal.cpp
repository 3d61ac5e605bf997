/*
 * Feeds the program keys from standard input and draws nothing. waitForInput blocks for up to 256
 * bytes and queues them; takeKey then hands them out one byte at a time, so a longer sequence
 * arrives as several keys. A pause ends at once, because waitWhilePaused just clears its request.
 */
#include "platform/RealTerminal.h"

#include <unistd.h>

#include <deque>

namespace keldran {

namespace {

// Stand-in until the terminal backend lands: keys from standard input, the
// screen not shown.
class StreamPort : public TerminalPort {
public:
    bool takeKey(std::string& key) override {
        if (keys_.empty()) return false;
        key = std::string(1, keys_.front());
        keys_.pop_front();
        return true;
    }
    void discardKeys() override { keys_.clear(); }
    void waitForInput() override {
        char buffer[256];
        ssize_t n = ::read(0, buffer, sizeof buffer);
        // End of input and a failed read both raise the interrupt event, since no key would come
        // to wake the caller.
        if (n <= 0) {
            events |= kInterruptPending;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) keys_.push_back(buffer[i]);
    }
    void waitWhilePaused() override { events &= ~kPauseRequested; }
    void screenChanged(const ScreenModel&) override {}
    void present(const ScreenModel&) override {}
    bool interactive() const override { return false; }
    void pauseBriefly() override {}

private:
    std::deque<char> keys_;
};

}  // namespace

std::unique_ptr<TerminalPort> openTerminal() { return std::make_unique<StreamPort>(); }

}  // namespace keldran
