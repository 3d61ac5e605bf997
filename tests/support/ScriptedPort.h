// A port for whole-run tests: keys come from a script, the screen model is
// read by the test. When the script runs out the port acts as piped input at
// its end does: the interrupt key.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/TerminalPort.h"

namespace keldran::test {

class ScriptedPort : public TerminalPort {
  public:
    // Each element is one key as pollKey returns it. "\x03" and "\x13" are
    // taken out as they arrive, as the real key watch does.
    explicit ScriptedPort(std::vector<std::string> keys = {});

    void type(const std::string& key);       // arrives now
    void typeText(const std::string& text);  // one key per byte

    bool takeKey(std::string& key) override;
    void discardKeys() override { queue_.clear(); }
    void waitForInput() override;
    void waitWhilePaused() override;
    void screenChanged(const ScreenModel& screen) override;
    void present(const ScreenModel& screen) override;
    bool interactive() const override { return interactive_; }
    void pauseBriefly() override { ++briefPauses; }

    // Called after every screen change, so a test can type while the program runs.
    std::function<void(ScriptedPort&, const ScreenModel&)> onScreenChanged;
    // Called when the program waits in a pause; by default the pause key comes again.
    std::function<void(ScriptedPort&)> onPaused;

    bool interactive_ = false;
    int waits = 0;
    int pausesWaited = 0;
    int briefPauses = 0;

  private:
    std::deque<std::string> queue_;
};

// A Console on a scripted port, for tests of the console and the dialogue's
// parts below the run. `Port` is ScriptedPort or a port derived from it; the
// arguments go to its constructor (the keys, for a ScriptedPort).
template <class Port = ScriptedPort>
struct ScriptedConsoleOf {
    template <class... Args>
    explicit ScriptedConsoleOf(Args&&... portArguments)
        : port(std::forward<Args>(portArguments)...) {
        console.port = &port;
    }
    ScriptedConsoleOf(const ScriptedConsoleOf&) = delete;
    ScriptedConsoleOf& operator=(const ScriptedConsoleOf&) = delete;

    Port port;
    Console console;
};
using ScriptedConsole = ScriptedConsoleOf<>;

// Key scripts: one key per byte of a text, and scripts joined with keys.
std::vector<std::string> keysOf(const std::string& text);
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);
std::vector<std::string> operator+(std::vector<std::string> a, std::string_view key);

}  // namespace keldran::test
