// The key watch: a thread that reads the input as keys arrive, takes the
// interrupt and pause keys out (they only set the port's event bits) and
// queues every other key. It also turns the signals' wake bytes into
// notifications, and ends the program itself when a SIGTERM or SIGHUP is not
// answered in time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/posix/TerminalIo.h"

namespace keldran {

class KeyWatch {
  public:
    // How long the program may take to end after SIGTERM or SIGHUP before
    // the watch puts the terminal back and ends it.
    static constexpr std::chrono::milliseconds kTerminateGrace{2000};

    enum class Wake { ready, redraw };

    KeyWatch(std::atomic<unsigned>& events, std::atomic<int>& terminateSignal);
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;
    ~KeyWatch();

    // The write end of the wake pipe, for the signal handlers; -1 when the pipe failed.
    int wakeFd() const { return wake_.writeFd(); }
    // Starts reading `inputFd` (-1: no input; the watch only wakes).
    // `onContinue` runs on the watch's thread after SIGCONT.
    void start(int inputFd, std::function<void()> onContinue);
    void stop();

    bool takeKey(std::string& key);
    void discardKeys();
    // Until a key is queued or an event is set (the end of the input sets
    // the interrupt once the queue is empty); or a redraw is due.
    Wake waitForInput();
    // While the pause lasts and neither an interrupt nor a terminate came.
    Wake waitWhilePaused();
    // Until a redraw is due, an interrupt or terminate came, or the pause key
    // was pressed.
    Wake waitForRedraw();
    // Takes a pending redraw request.
    bool takeRedraw() { return redraw_.exchange(false); }

  private:
    void run();
    void deliver(std::vector<std::string>& keys, bool ended);
    bool drainWake(std::chrono::steady_clock::time_point now);

    std::atomic<unsigned>& events_;
    std::atomic<int>& terminateSignal_;
    int inputFd_ = -1;
    WakePipe wake_;
    std::function<void()> onContinue_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool inputEnded_ = false;
    std::atomic<bool> redraw_{false};
    bool terminating_ = false;
    std::chrono::steady_clock::time_point terminateDeadline_{};
};

}  // namespace keldran
