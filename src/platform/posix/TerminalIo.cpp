/*
 * Turns the raw results of descriptor calls into plain answers, so callers need not sort out errno
 * themselves. A wait polls the wake pipe and the input together, and its result tells whether
 * take() or readInput() has something to fetch. Output goes through writeWhole(), which carries on
 * after partial writes.
 */
#include "platform/posix/TerminalIo.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace keldran {

WakePipe::WakePipe() {
    int fds[2];
    // Non-blocking at both ends: a write to a full pipe fails instead of hanging a signal handler,
    // and take() gives 0 on an empty one.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = fds[0];
        write_ = fds[1];
    }
}

WakePipe::~WakePipe() {
    if (read_ >= 0) close(read_);
    if (write_ >= 0) close(write_);
}

void WakePipe::send(char code) const {
    while (write(write_, &code, 1) < 0 && errno == EINTR) {
    }
}

std::size_t WakePipe::take(char* codes, std::size_t room) const {
    ssize_t n = read(read_, codes, room);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

WakeOrInput waitForWakeOrInput(const WakePipe& pipe, int inputFd, int timeoutMs) {
    pollfd fds[2] = {{pipe.readFd(), POLLIN, 0}, {inputFd, POLLIN, 0}};
    int ready = poll(fds, inputFd >= 0 ? 2 : 1, timeoutMs);
    WakeOrInput result;
    if (ready < 0) {
        result.failed = errno != EINTR;
        return result;
    }
    // Any event counts, not just POLLIN: a hang-up must lead to readInput(), which then reports
    // the end.
    result.wake = ready > 0 && fds[0].revents != 0;
    result.input = ready > 0 && inputFd >= 0 && fds[1].revents != 0;
    return result;
}

InputRead readInput(int fd, char* buffer, std::size_t room) {
    ssize_t n = read(fd, buffer, room);
    InputRead result;
    if (n > 0)
        result.bytes = static_cast<std::size_t>(n);
    else
        result.ended = n == 0 || (errno != EINTR && errno != EAGAIN);  // the end, or a hang-up
    return result;
}

bool isTerminal(int fd) {
    return isatty(fd) == 1;
}

WriteEnd writeWhole(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, -1);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EPIPE is seen only where SIGPIPE does not end the process first.
            return n < 0 && errno == EPIPE ? WriteEnd::brokenPipe : WriteEnd::gone;
        }
    }
    return WriteEnd::written;
}

std::uint64_t coarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

void sleepMilliseconds(int milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns. An interrupted sleep leaves the remainder in pause, so
    // the loop sleeps only what is left.
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace keldran
