// A program in a detached tmux session: send it keys, read its screen with
// and without attributes, and read the settings of its terminal. Every wait
// is bounded; the session's server is killed when the object goes.
#pragma once

#include <chrono>
#include <string>

namespace keldran::test {

class TmuxSession {
  public:
    static bool available();

    // Starts `command` (a shell command line) in a window of columns x rows.
    explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    void sendKeys(const std::string& keyNames) const;  // tmux names: "C-c", "Enter", "a"
    void sendText(const std::string& text) const;      // literally
    void resize(int columns, int rows) const;
    std::string capture() const;                // rows joined by "\n", trailing blanks cut
    std::string captureWithAttributes() const;  // SGR sequences, every cell kept
    // Polls the screen every 50 ms until it shows `text`.
    bool waitForText(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The cursor, counted from 1.
    int cursorRow() const;
    int cursorColumn() const;
    std::string paneTty() const;
    int panePid() const;
    // `stty -g` of the pane's terminal, as it is now.
    std::string sttyOfPane() const;
    void kill();

  private:
    std::string tmux(const std::string& arguments, int* status = nullptr) const;
    std::string format(const std::string& variable) const;

    std::string socket_;
    std::string socketPath_;
    bool started_ = false;
};

std::string shellQuote(const std::string& text);
// The first child of process `pid`, waiting up to ten seconds for one; 0 if none.
int childProcessOf(int pid);
// User plus system CPU time of a process, in clock ticks; -1 when it is gone.
long cpuTicksOf(int pid);

}  // namespace keldran::test
