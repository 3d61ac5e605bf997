/*
 * Feeds scripted keys to a console. Ordinary keys wait in a queue, oldest first, while the
 * interrupt and pause keys turn into event bits the moment they are typed. Both waiting calls
 * raise an interrupt when the script offers no way on.
 */
#include "support/ScriptedPort.h"

namespace keldran::test {

ScriptedPort::ScriptedPort(std::vector<std::string> keys) {
    // Control keys take effect here, so an interrupt listed last is already pending before the
    // first key is taken.
    for (auto& k : keys) type(k);
}

void ScriptedPort::type(const std::string& key) {
    if (key == "\x03") {
        events |= kInterruptPending;
    } else if (key == "\x13") {
        // The pause key toggles: typed twice before the program looks, it leaves no pause.
        if (events & kPauseRequested)
            events &= ~kPauseRequested;
        else
            events |= kPauseRequested;
    } else {
        queue_.push_back(key);
    }
}

void ScriptedPort::typeText(const std::string& text) {
    for (char ch : text) type(std::string(1, ch));
}

bool ScriptedPort::takeKey(std::string& key) {
    if (queue_.empty()) return false;
    key = queue_.front();
    queue_.pop_front();
    return true;
}

void ScriptedPort::waitForInput() {
    ++waits;
    // An event already pending is left as it is, for the caller to act on.
    if (queue_.empty() && events == 0) events |= kInterruptPending;  // the script has ended
}

void ScriptedPort::waitWhilePaused() {
    ++pausesWaited;
    // A callback replaces the default key, so it has to type the pause key itself to resume.
    if (onPaused)
        onPaused(*this);
    else
        type("\x13");
    if ((events & kPauseRequested) && !(events & (kInterruptPending | kTerminateRequest)))
        events |= kInterruptPending;  // a test that never resumes must not hang
}

void ScriptedPort::screenChanged(const ScreenModel& screen) {
    if (onScreenChanged) onScreenChanged(*this, screen);
}

void ScriptedPort::present(const ScreenModel&) {}

std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> operator+(std::vector<std::string> a, std::string_view key) {
    a.emplace_back(key);
    return a;
}

}  // namespace keldran::test
