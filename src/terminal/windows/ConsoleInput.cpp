/*
 * Fills a key queue from a reading thread while the program's thread waits on it. start() picks
 * the loop: readRecords() for console records, readBytes() with a KeyDecoder for pipes and files;
 * both pass their keys to deliver(). The queue and inputEnded_ are guarded by lock_, whereas the
 * event bits and redraw_ are atomics that other threads may set without it. The waits therefore
 * have time limits besides the notifications on changed_.
 */
#include "terminal/windows/ConsoleInput.h"

#include "console/KeyCodes.h"
#include "console/TerminalPort.h"
#include "terminal/KeyDecoder.h"
#include "terminal/windows/ConsoleKeys.h"

namespace keldran::windows {

namespace {

// An empty pipe is looked at again after this time; the sleep is on stop_, so closing does not
// wait it out.
constexpr DWORD kPipePollMs = 10;
constexpr DWORD kSizePollMs = 200;

}  // namespace

ConsoleInput::ConsoleInput(std::atomic<unsigned>& events, std::atomic<int>& terminateSignal)
    : events_(events), terminateSignal_(terminateSignal) {
    // Manual reset: once set it stays set, so the waits in the loops and stopping() all see it.
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ConsoleInput::~ConsoleInput() {
    stop();
    if (stop_) CloseHandle(stop_);
}

void ConsoleInput::start(HANDLE input, bool isConsole, HANDLE output) {
    input_ = input;
    output_ = output;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // The size to compare with, stored before the thread exists; otherwise the first check would
    // report a change from an empty rectangle.
    if (output_ && GetConsoleScreenBufferInfo(output_, &info)) window_ = info.srWindow;
    if (input == INVALID_HANDLE_VALUE || input == nullptr) {
        endInput();
        return;
    }
    thread_ = std::thread([this, isConsole] { isConsole ? readRecords() : readBytes(); });
}

void ConsoleInput::stop() {
    if (stop_) SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
}

void ConsoleInput::readRecords() {
    INPUT_RECORD records[64];
    // The stop event comes first, as the lowest index is reported when both are signalled: closing
    // wins over waiting input.
    const HANDLE waits[] = {stop_, input_};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, kSizePollMs);
        checkWindowSize();
        if (woken == WAIT_TIMEOUT) continue;
        if (woken != WAIT_OBJECT_0 + 1) break;
        DWORD count = 0;
        if (!ReadConsoleInputW(input_, records, 64, &count)) break;
        std::vector<std::string> keys;
        for (DWORD i = 0; i < count; ++i) {
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) requestRedraw();
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
            std::string code = keyOfRecord(key);
            if (code.empty()) continue;
            // A held key may arrive as one record with a count: 3 gives three keys, and a count of
            // 0 still gives one.
            for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) keys.push_back(code);
        }
        deliver(keys);
    }
}

void ConsoleInput::checkWindowSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!output_ || !GetConsoleScreenBufferInfo(output_, &info)) return;
    const SMALL_RECT& now = info.srWindow;
    // Extents are compared, not positions. Scrolling from rows 0 to 24 to rows 10 to 34 keeps a
    // difference of 24 and asks for nothing; rows 0 to 29 ask for a redraw.
    const bool resized = now.Right - now.Left != window_.Right - window_.Left ||
                         now.Bottom - now.Top != window_.Bottom - window_.Top;
    window_ = now;
    if (resized) requestRedraw();
}

void ConsoleInput::readBytes() {
    KeyDecoder decoder;
    const bool pipe = GetFileType(input_) == FILE_TYPE_PIPE;
    char buffer[4096];
    while (!stopping()) {
        std::vector<std::string> keys;
        DWORD available = 0;
        // ReadFile on an empty pipe would block and hold up stop(), so an empty one is only
        // polled. A failed peek falls through to ReadFile, where a closed pipe shows as the end of
        // the input.
        if (pipe && PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) &&
            available == 0) {
            decoder.expire(KeyDecoder::Clock::now(), keys);
            deliver(keys);
            WaitForSingleObject(stop_, kPipePollMs);
            continue;
        }
        DWORD got = 0;
        if (!ReadFile(input_, buffer, sizeof buffer, &got, nullptr) || got == 0) {
            decoder.finish(keys);
            deliver(keys);
            break;
        }
        decoder.feed(std::string_view(buffer, got), KeyDecoder::Clock::now(), keys);
        deliver(keys);
    }
    endInput();
}

void ConsoleInput::deliver(std::vector<std::string>& keys) {
    if (keys.empty()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (std::string& key : keys) {
            if (key == keys::kInterrupt) {
                events_.fetch_or(kInterruptPending);
            } else if (key == keys::kPause) {
                events_.fetch_xor(kPauseRequested);
            } else {
                queue_.push_back(std::move(key));
            }
        }
    }
    changed_.notify_all();
}

void ConsoleInput::endInput() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        inputEnded_ = true;
    }
    changed_.notify_all();
}

void ConsoleInput::interrupt() {
    events_.fetch_or(kInterruptPending);
    changed_.notify_all();
}

void ConsoleInput::terminate(int signalNumber) {
    int none = 0;
    // Keeps the first signal. The number is stored before the event bit, so a thread that sees the
    // bit finds it.
    terminateSignal_.compare_exchange_strong(none, signalNumber);
    events_.fetch_or(kTerminateRequest);
    changed_.notify_all();
}

void ConsoleInput::requestRedraw() {
    redraw_ = true;
    changed_.notify_all();
}

bool ConsoleInput::takeKey(std::string& key) {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) return false;
    key = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void ConsoleInput::discardKeys() {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.clear();
}

ConsoleInput::Wake ConsoleInput::waitForInput() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        if (!queue_.empty() || (events_ & (kInterruptPending | kTerminateRequest)))
            return Wake::ready;
        // The end of the input is an interrupt once every key is taken.
        if (inputEnded_) {
            events_.fetch_or(kInterruptPending);
            return Wake::ready;
        }
        if (redraw_) return Wake::redraw;
        // interrupt(), terminate() and requestRedraw() do not take the lock, so their notification
        // can fall between the tests above and the sleep; the time limit keeps that delay to about
        // 100 ms.
        changed_.wait_for(guard, std::chrono::milliseconds(100));
    }
}

ConsoleInput::Wake ConsoleInput::waitWhilePaused() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        const unsigned events = events_;
        if (!(events & kPauseRequested) || (events & (kInterruptPending | kTerminateRequest)))
            return Wake::ready;
        if (redraw_) return Wake::redraw;
        changed_.wait_for(guard, std::chrono::milliseconds(100));
    }
}

ConsoleInput::Wake ConsoleInput::waitForRedraw(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (events_ & (kInterruptPending | kTerminateRequest)) return Wake::ready;
        if (redraw_) return Wake::redraw;
        changed_.wait_until(guard, until);
    }
    // The time limit counts as a redraw too, so takeRedraw() may still return false after this
    // result.
    return Wake::redraw;
}

}  // namespace keldran::windows
