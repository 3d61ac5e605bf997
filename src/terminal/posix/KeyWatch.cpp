/*
 * Connects one reading thread with a program thread that waits for keys, pauses and redraws. run()
 * sleeps until input, a wake byte or a deadline comes, passes the bytes through a KeyDecoder and
 * hands the finished keys to deliver(), which sorts them into event bits and the queue under
 * lock_. The wait functions test that state under the same lock and sleep on changed_. The decoder
 * and the terminate deadline belong to the reading thread alone and need no lock.
 */
#include "terminal/posix/KeyWatch.h"

#include <cstdlib>
#include <vector>

#include "console/KeyCodes.h"
#include "console/TerminalPort.h"
#include "platform/TemporaryFile.h"
#include "platform/posix/TerminalMode.h"
#include "platform/posix/TerminalSignals.h"
#include "terminal/KeyDecoder.h"

namespace keldran {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, since the cast cuts fractions off: 49.3 ms left gives 50. A deadline already past
// gives 0, a wait that returns at once.
int millisecondsUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(ms) + 1;  // never wake a hair too early
}

}  // namespace

KeyWatch::KeyWatch(std::atomic<unsigned>& events, std::atomic<int>& terminateSignal)
    : events_(events), terminateSignal_(terminateSignal) {}

KeyWatch::~KeyWatch() {
    stop();
}

void KeyWatch::start(int inputFd, std::function<void()> onContinue) {
    inputFd_ = inputFd;
    onContinue_ = std::move(onContinue);
    if (inputFd_ < 0) {
        std::lock_guard<std::mutex> guard(lock_);
        inputEnded_ = true;
    }
    // Comes last: run() reads inputFd_ and onContinue_ without the lock, so both must be set
    // before the thread exists. Without input the thread still runs, for the wake bytes.
    thread_ = std::thread([this] { run(); });
}

void KeyWatch::stop() {
    if (!thread_.joinable()) return;
    wake_.send(kWakeQuit);
    thread_.join();
}

bool KeyWatch::takeKey(std::string& key) {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) return false;
    key = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void KeyWatch::discardKeys() {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.clear();
}

KeyWatch::Wake KeyWatch::waitForInput() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        if (redraw_.load()) return Wake::redraw;
        if (!queue_.empty() || events_.load() != 0) return Wake::ready;
        // Tested after the queue, so keys typed before the end of the input are still handed out.
        if (inputEnded_) {
            events_.fetch_or(kInterruptPending);  // no key will ever come
            return Wake::ready;
        }
        // The lock is held from the tests until wait() sleeps. The watch's thread takes it before
        // it notifies, so its news finds this thread either still testing or already waiting.
        changed_.wait(guard);
    }
}

KeyWatch::Wake KeyWatch::waitWhilePaused() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        if (redraw_.load()) return Wake::redraw;
        unsigned events = events_.load();
        if (!(events & kPauseRequested) || (events & (kInterruptPending | kTerminateRequest)))
            return Wake::ready;
        if (inputEnded_) {
            events_.fetch_or(kInterruptPending);  // the second pause key will never come
            return Wake::ready;
        }
        changed_.wait(guard);
    }
}

KeyWatch::Wake KeyWatch::waitForRedraw() {
    std::unique_lock<std::mutex> guard(lock_);
    // The pause bit is compared with its value at entry, so a press counts whether it begins or
    // ends a pause.
    const unsigned pausedAtStart = events_.load() & kPauseRequested;
    for (;;) {
        if (redraw_.load()) return Wake::redraw;
        const unsigned events = events_.load();
        if (events & (kInterruptPending | kTerminateRequest)) return Wake::ready;
        if ((events & kPauseRequested) != pausedAtStart) return Wake::ready;  // the pause key
        changed_.wait(guard);
    }
}

void KeyWatch::deliver(std::vector<std::string>& keys, bool ended) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Pause toggles its bit: two presses in one batch cancel out, 0 to 1 to 0, while repeated
        // interrupts leave one bit set.
        for (std::string& key : keys) {
            if (key == keys::kInterrupt)
                events_.fetch_or(kInterruptPending);
            else if (key == keys::kPause)
                events_.fetch_xor(kPauseRequested);
            else
                queue_.push_back(std::move(key));
        }
        if (ended) inputEnded_ = true;
    }
    keys.clear();
    changed_.notify_all();
}

// Acts on the wake bytes; false when the port is closing.
bool KeyWatch::drainWake(Clock::time_point now) {
    char codes[64];
    std::size_t n;
    bool quit = false;
    while ((n = wake_.take(codes, sizeof codes)) > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            switch (codes[i]) {
                case kWakeQuit:
                    quit = true;
                    break;
                case kWakeTerminate:
                    // Only the first terminate byte sets the deadline; a repeated signal cannot
                    // put the end off.
                    if (!terminating_) {
                        terminating_ = true;
                        terminateDeadline_ = now + kTerminateGrace;
                    }
                    break;
                case kWakeContinue:
                    if (onContinue_) onContinue_();
                    redraw_.store(true);
                    break;
                case kWakeResize:
                    redraw_.store(true);
                    break;
                default:
                    break;
            }
        }
    }
    { std::lock_guard<std::mutex> guard(lock_); }  // no waiter can miss the news
    changed_.notify_all();
    return !quit;
}

void KeyWatch::run() {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    bool inputOpen = inputFd_ >= 0;
    for (;;) {
        Clock::time_point now = Clock::now();
        int timeout = -1;  // nothing pending: sleep until something happens
        if (auto deadline = decoder.deadline()) timeout = millisecondsUntil(*deadline, now);
        if (terminating_) {
            int grace = millisecondsUntil(terminateDeadline_, now);
            // The nearer deadline wins: 50 ms for the decoder and 1200 ms of grace give 50.
            timeout = timeout < 0 ? grace : std::min(timeout, grace);
        }
        // Input that has ended is passed as -1; it would otherwise report ready on every turn and
        // keep the loop spinning.
        WakeOrInput ready = waitForWakeOrInput(wake_, inputOpen ? inputFd_ : -1, timeout);
        if (ready.failed) {
            deliver(keys, true);  // no more keys can be read: the waits must not hang
            return;
        }
        // Read again because the wait may have been long; the old value would miss a deadline that
        // passed meanwhile.
        now = Clock::now();
        if (ready.wake && !drainWake(now)) return;
        if (terminating_ && now >= terminateDeadline_) {
            // The program did not end in time (blocked in a write, perhaps):
            // what reached the output is kept under its name, as at any ending.
            placeRememberedTemporary();
            emergencyRestore();
            // Destructors do not run here, hence the explicit restore above. SIGTERM, 15, gives
            // exit status 143.
            std::_Exit(128 + terminateSignal_.load());
        }
        bool ended = false;
        if (ready.input) {
            char buffer[4096];
            InputRead got = readInput(inputFd_, buffer, sizeof buffer);
            if (got.bytes > 0) {
                decoder.feed(std::string_view(buffer, got.bytes), now, keys);
            } else if (got.ended) {
                decoder.finish(keys);  // end of input, or a terminal hung up
                inputOpen = false;
                ended = true;
            }
        } else {
            // Only on a turn without input, so that bytes which arrived by the deadline reach the
            // decoder first.
            decoder.expire(now, keys);
        }
        if (!keys.empty() || ended) deliver(keys, ended);
    }
}

}  // namespace keldran
