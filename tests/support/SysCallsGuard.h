// Replaces entries of the host's system-call table for one scope, so a test
// can make a call fail on cue (ENOSPC, EIO, EINTR) without touching the disk.
#pragma once

#include "platform/SysCalls.h"

namespace keldran::test {

// The table is put back as it was when the guard was made, whatever ends the
// scope: a failed assertion, an exception, a return.
class SysCallsGuard {
  public:
    SysCallsGuard() : saved_(sysCalls()) {}
    ~SysCallsGuard() { restore(); }
    SysCallsGuard(const SysCallsGuard&) = delete;
    SysCallsGuard& operator=(const SysCallsGuard&) = delete;

    // The table in use, to change its entries.
    SysCalls& calls() { return sysCalls(); }
    // Back to the saved table before the scope ends, e.g. to read the files
    // a test left with the real calls.
    void restore() { sysCalls() = saved_; }

  private:
    SysCalls saved_;
};

}  // namespace keldran::test
