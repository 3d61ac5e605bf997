// The terminal's descriptors as the key watch and the screen's writer use
// them: the wake pipe the signal handlers write to, the wait for it or for
// input, reads and whole writes, and the clocks of the pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keldran {

// A non-blocking pipe, closed on exec: the signal handlers write one byte
// to it, the key watch waits on its read end.
class WakePipe {
  public:
    WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    ~WakePipe();

    // -1 when the pipe could not be made.
    int readFd() const { return read_; }
    int writeFd() const { return write_; }
    // Writes one code, again after an interrupted call.
    void send(char code) const;
    // The codes waiting, up to `room`; 0 when none.
    std::size_t take(char* codes, std::size_t room) const;

  private:
    int read_ = -1;
    int write_ = -1;
};

struct WakeOrInput {
    bool failed = false;  // the wait itself failed: no more input can be read
    bool wake = false;
    bool input = false;
};

// Waits up to `timeoutMs` (-1: without end) for a code on the pipe or, when
// `inputFd` >= 0, for input on it. An interrupted wait returns with nothing.
WakeOrInput waitForWakeOrInput(const WakePipe& pipe, int inputFd, int timeoutMs);

// What one read of the input gave: bytes, the end (or a hang-up), or nothing yet.
struct InputRead {
    std::size_t bytes = 0;
    bool ended = false;
};
InputRead readInput(int fd, char* buffer, std::size_t room);

bool isTerminal(int fd);

enum class WriteEnd { written, gone, brokenPipe };
// Writes all of `bytes`, waiting while the descriptor is full; `gone` when
// it cannot be written, `brokenPipe` when its reader has left.
WriteEnd writeWhole(int fd, std::string_view bytes);

// The cheap clock of the hot path: no system call, a few milliseconds' grain.
std::uint64_t coarseMilliseconds();
void sleepMilliseconds(int milliseconds);

}  // namespace keldran
