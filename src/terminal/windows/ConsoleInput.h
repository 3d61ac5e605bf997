// The Windows key watch: a thread that reads the console's input records (or
// the bytes of piped input), takes Ctrl+S out and queues every other key;
// Ctrl+C, Ctrl+Break and the console's closing arrive through the console's
// control handler. Like the POSIX key watch, it only sets the port's event
// bits and wakes the program's thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keldran::windows {

class ConsoleInput {
  public:
    enum class Wake { ready, redraw };

    ConsoleInput(std::atomic<unsigned>& events, std::atomic<int>& terminateSignal);
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;
    ~ConsoleInput();

    // Starts reading `input`: console input records when `isConsole`, bytes
    // otherwise (a pipe or a file; its end sets the interrupt once the queue is empty).
    // With a console `output`, a change of its window's size asks for a redraw:
    // not every console sends an input record when only the window changes.
    void start(HANDLE input, bool isConsole, HANDLE output = nullptr);
    void stop();

    bool takeKey(std::string& key);
    void discardKeys();
    Wake waitForInput();
    Wake waitWhilePaused();
    // Until a redraw is due, an interrupt or terminate came, or `timeout` passed.
    Wake waitForRedraw(std::chrono::milliseconds timeout);
    bool takeRedraw() { return redraw_.exchange(false); }

    // From the control handler's thread.
    void interrupt();
    void terminate(int signalNumber);
    // The console's window or buffer changed size.
    void requestRedraw();

  private:
    void readRecords();
    void checkWindowSize();
    void readBytes();
    void deliver(std::vector<std::string>& keys);
    void endInput();
    bool stopping() const { return WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0; }

    std::atomic<unsigned>& events_;
    std::atomic<int>& terminateSignal_;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE output_ = nullptr;
    HANDLE stop_ = nullptr;
    SMALL_RECT window_{};
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool inputEnded_ = false;
    std::atomic<bool> redraw_{false};
};

}  // namespace keldran::windows
