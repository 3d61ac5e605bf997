// What the program changes in the console, saved at the start and put back
// exactly at every way out: the input and output modes, both code pages, the
// cursor's shape and visibility, and the text attributes. The control
// handler and the crash filter restore it too.
#pragma once

#include <windows.h>

namespace keldran::windows {

class ConsoleState {
  public:
    ConsoleState() = default;
    ConsoleState(const ConsoleState&) = delete;
    ConsoleState& operator=(const ConsoleState&) = delete;
    ~ConsoleState() { restore(); }

    // Saves the settings and sets the dialogue's: input records without
    // line editing, echo, mouse or quick edit, Ctrl+C to the control
    // handler. Each side is saved and set only when it is a console; false
    // when neither is.
    bool enter(HANDLE input, HANDLE output);
    // The saved settings; nothing when enter() did not switch. Safe to call
    // more than once and from the control handler's thread.
    void restore();
    bool active() const { return active_; }

  private:
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    bool inputSaved_ = false;
    bool outputSaved_ = false;
    DWORD inputMode_ = 0;
    DWORD outputMode_ = 0;
    UINT inputCodePage_ = 0;
    UINT outputCodePage_ = 0;
    CONSOLE_CURSOR_INFO cursor_{};
    WORD attributes_ = 7;
    volatile LONG active_ = 0;
};

// Arms the crash filter: an unhandled exception puts `state` back before
// Windows ends the process.
void armCrashRestore(ConsoleState* state);

}  // namespace keldran::windows
