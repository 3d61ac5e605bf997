// The commands' host on Windows: the standard streams (a console gets its
// text through WriteConsoleW, so no code page is involved), the console's
// size, the environment, and Ctrl+C, Ctrl+Break and the console's closing in
// place of the signals.
#include "platform/HostOutput.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/HostFiles.h"
#include "platform/TemporaryFile.h"
#include "platform/windows/WideText.h"

namespace keldran {

namespace {

using windows::lastErrno;

// Windows' own status for a program ended by Ctrl+C.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI removeTemporaryAndEnd(DWORD) {
    removeRememberedTemporary();
    ExitProcess(kControlCExit);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// The UTF-8 text on a console, as wide characters.
HostStatus writeConsoleText(HANDLE console, std::string_view bytes) {
    const std::wstring wide = windows::wideOf(bytes);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(console, wide.data() + done, ask, &n, nullptr) || n == 0)
            return HostStatus(lastErrno());
        done += n;
    }
    return {};
}

HostStatus writeStandard(DWORD which, int fd, std::string_view bytes) {
    HANDLE handle = GetStdHandle(which);
    if (isConsole(handle)) return writeConsoleText(handle, bytes);
    return writeAll(fd, bytes.data(), bytes.size());
}

std::optional<WindowSize> consoleWindow(DWORD which) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(which), &info)) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns <= 0 || rows <= 0) return std::nullopt;
    return WindowSize{columns, rows};
}

}  // namespace

HostStatus writeStandardOutput(std::string_view bytes) {
    return writeStandard(STD_OUTPUT_HANDLE, 1, bytes);
}

void writeStandardError(std::string_view bytes) {
    // Nothing is left to tell when standard error itself fails.
    (void)writeStandard(STD_ERROR_HANDLE, 2, bytes);
}

bool standardErrorIsTerminal() {
    return isConsole(GetStdHandle(STD_ERROR_HANDLE));
}

bool standardOutputIsTerminal() {
    return isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::optional<WindowSize> standardOutputWindow() {
    return consoleWindow(STD_OUTPUT_HANDLE);
}

std::optional<std::string> environmentText(const std::string& name) {
    const std::wstring wideName = windows::wideOf(name);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    if (got >= length) return std::nullopt;
    value.resize(got);
    return windows::utf8Of(value);
}

int standardErrorColumns() {
    const std::optional<WindowSize> window = consoleWindow(STD_ERROR_HANDLE);
    return window ? window->columns : 80;
}

// Ctrl+C, Ctrl+Break and the console's closing remove the temporaries in flight.
void prepareCommandSignals() {
    SetConsoleCtrlHandler(removeTemporaryAndEnd, TRUE);
}

}  // namespace keldran
