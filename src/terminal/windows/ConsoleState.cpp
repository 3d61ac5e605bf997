/*
 * Saves the console's settings, switches to the program's own and puts the old ones back once,
 * whichever thread asks first. The flag active_ links the two: enter() raises it after saving, and
 * restore() takes it down before it touches anything. Input and output are tracked apart, as
 * either may be redirected.
 */
#include "terminal/windows/ConsoleState.h"

#include "platform/TemporaryFile.h"

namespace keldran::windows {

namespace {

ConsoleState* crashState = nullptr;

LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS*) {
    removeRememberedTemporary();
    if (crashState) crashState->restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool ConsoleState::enter(HANDLE input, HANDLE output) {
    input_ = input;
    output_ = output;
    inputSaved_ = GetConsoleMode(input, &inputMode_) != 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    outputSaved_ =
        GetConsoleMode(output, &outputMode_) && GetConsoleScreenBufferInfo(output, &info);
    if (!inputSaved_ && !outputSaved_) return false;
    inputCodePage_ = GetConsoleCP();
    outputCodePage_ = GetConsoleOutputCP();
    if (inputSaved_)
        SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    if (outputSaved_) {
        attributes_ = info.wAttributes;
        GetConsoleCursorInfo(output, &cursor_);
        SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT);
    }
    // Raised last, so a restore() from another thread finds every saved value in place.
    InterlockedExchange(&active_, 1);
    return true;
}

void ConsoleState::restore() {
    // Exchange tests and clears in one step, so of two threads arriving together only one goes on.
    if (InterlockedExchange(&active_, 0) == 0) return;
    if (inputSaved_) SetConsoleMode(input_, inputMode_);
    SetConsoleCP(inputCodePage_);
    SetConsoleOutputCP(outputCodePage_);
    // With the output redirected its mode, cursor and attributes were never read, and the defaults
    // must not be written.
    if (!outputSaved_) return;
    SetConsoleMode(output_, outputMode_);
    SetConsoleCursorInfo(output_, &cursor_);
    SetConsoleTextAttribute(output_, attributes_);
}

void armCrashRestore(ConsoleState* state) {
    crashState = state;
    SetUnhandledExceptionFilter(state ? restoreOnCrash : nullptr);
}

}  // namespace keldran::windows
