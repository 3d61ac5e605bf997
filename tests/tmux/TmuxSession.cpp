/*
 * Drives a tmux server of its own through shell commands, and reads process data from /proc. Every
 * session method builds a tmux command line and hands it to tmux(), which adds the socket name
 * that keeps this server apart from others. The constructor starts the server and kill() ends it,
 * after which the socket name is gone and no other command can reach it. Screen changes are found
 * by polling, since tmux reports none of them here.
 */
#include "tmux/TmuxSession.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/TestSupport.h"

namespace keldran::test {

namespace {

// Tells apart the sessions of one test process; the process id in the socket name does so between
// processes.
std::atomic<int> sessionCounter{0};

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

// A quote can't stand inside single quotes, so each one closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

bool TmuxSession::available() {
    return runCommand("command -v tmux >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
    socket_ = "keldran-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
    int status = -1;
    // The command is quoted to reach tmux as a single argument, which tmux then gives to a shell
    // of its own.
    tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
             " " + shellQuote(command),
         &status);
    started_ = status == 0;
    if (started_) socketPath_ = format("socket_path");
}

TmuxSession::~TmuxSession() {
    kill();
}

void TmuxSession::kill() {
    // An empty name marks a session already killed, so the destructor may follow an explicit
    // kill().
    if (socket_.empty()) return;
    tmux("kill-server");
    if (!socketPath_.empty()) unlink(socketPath_.c_str());  // the server leaves it behind
    socket_.clear();
}

// The empty configuration file keeps the user's own tmux settings out of the tests. Error output
// is dropped, so a failed command shows only in the status, or as empty output.
std::string TmuxSession::tmux(const std::string& arguments, int* status) const {
    std::string out;
    int s = runCommand("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null", &out);
    if (status) *status = s;
    return out;
}

void TmuxSession::sendKeys(const std::string& keyNames) const {
    // The names are left unquoted so that the shell splits them: "C-c Enter" sends two keys.
    tmux("send-keys -t main " + keyNames);
}

void TmuxSession::sendText(const std::string& text) const {
    tmux("send-keys -t main -l " + shellQuote(text));
}

void TmuxSession::resize(int columns, int rows) const {
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::capture() const {
    return tmux("capture-pane -p -t main");
}

std::string TmuxSession::captureWithAttributes() const {
    return tmux("capture-pane -p -e -N -t main");
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds limit) const {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The screen is read before the clock, so even a limit of zero gets one look.
        if (capture().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string TmuxSession::format(const std::string& variable) const {
    return trimmed(tmux("display-message -p -t main " + shellQuote("#{" + variable + "}")));
}

int TmuxSession::cursorRow() const {
    // tmux counts from 0. Failed output also reads as 0 and so gives row 1.
    return std::atoi(format("cursor_y").c_str()) + 1;
}
int TmuxSession::cursorColumn() const {
    return std::atoi(format("cursor_x").c_str()) + 1;
}
std::string TmuxSession::paneTty() const {
    return format("pane_tty");
}
int TmuxSession::panePid() const {
    return std::atoi(format("pane_pid").c_str());
}

std::string TmuxSession::sttyOfPane() const {
    std::string out;
    runCommand("stty -g < " + shellQuote(paneTty()), &out);
    return trimmed(out);
}

int childProcessOf(int pid) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (DIR* proc = opendir("/proc")) {
            while (dirent* entry = readdir(proc)) {
                // Entries of /proc that are no processes, such as "self", convert to 0 and are
                // passed over.
                int candidate = std::atoi(entry->d_name);
                if (candidate <= 0) continue;
                std::ifstream stat("/proc/" + std::to_string(candidate) + "/stat");
                std::string line;
                std::getline(stat, line);
                // The command name stands in parentheses and may itself contain blanks or ")", so
                // the fields are counted from the last one: "42 (a) b) S 7" leaves "S 7", the
                // state and the parent. A process that ended meanwhile gives an empty line and is
                // skipped.
                size_t close = line.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(line.substr(close + 2));
                std::string state;
                int parent = 0;
                rest >> state >> parent;
                if (parent == pid) {
                    closedir(proc);
                    return candidate;
                }
            }
            closedir(proc);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

long cpuTicksOf(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // The rest of the line begins with field 3, the state, so the count starts there.
    for (int i = 3; i <= 15; ++i) {  // fields 14 and 15 are utime and stime
        rest >> field;
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

}  // namespace keldran::test
