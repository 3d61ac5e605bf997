// The signals that reach the terminal program. Handlers only set flags and
// write one byte to a wake pipe; the terminal's key watch does the rest.
#pragma once

#include <atomic>

namespace keldran {

// The bytes a handler writes to the wake pipe.
inline constexpr char kWakeInterrupt = 'I';  // SIGINT: flag already set
inline constexpr char kWakeTerminate = 'T';  // SIGTERM, SIGHUP: flag already set
inline constexpr char kWakeResize = 'W';     // SIGWINCH
inline constexpr char kWakeContinue = 'C';   // SIGCONT
inline constexpr char kWakeQuit = 'Q';       // the port is closing

struct SignalSinks {
    std::atomic<unsigned>* events;
    unsigned interruptBit;  // set in *events by SIGINT
    unsigned terminateBit;  // set in *events by SIGTERM and SIGHUP
    std::atomic<int>* terminateSignal;
    int wakeFd;  // non-blocking write end of the wake pipe
};

// Installs the handlers (and ignores SIGPIPE and SIGXFSZ: a closed output
// or a file-size limit is noticed on write). Every other signal whose default action ends the
// program removes the temporary output file, runs the emergency restore and dies of that action.
void installSignalHandlers(const SignalSinks& sinks);
// Puts back the dispositions installSignalHandlers found.
void removeSignalHandlers();

}  // namespace keldran
