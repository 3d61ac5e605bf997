// The commands' host on Windows: temporaries created exclusively beside the
// output and moved over it with MoveFileExW, the standard streams (a
// console gets its text through WriteConsoleW, so no code page is involved),
// and Ctrl+C, Ctrl+Break and the console's closing in place of the signals.
#include "platform/HostOutput.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/HostFiles.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WinCalls.h"

namespace keldran {

namespace {

using windows::lastErrno;
using windows::widePath;
using windows::winCalls;

// The temporary file a Ctrl+C must remove. The handler runs on a thread of
// its own, so the name is guarded.
std::mutex temporaryLock;
std::wstring pendingTemporary;

void armTemporary(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(temporaryLock);
    pendingTemporary = path;
}

void disarmTemporary() {
    std::lock_guard<std::mutex> guard(temporaryLock);
    pendingTemporary.clear();
}

// Windows' own status for a program ended by Ctrl+C.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI removeTemporaryAndEnd(DWORD) {
    {
        std::lock_guard<std::mutex> guard(temporaryLock);
        if (!pendingTemporary.empty()) DeleteFileW(pendingTemporary.c_str());
    }
    ExitProcess(kControlCExit);
}

std::string directoryPart(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// The UTF-8 text on a console, as wide characters.
int writeConsoleText(HANDLE console, std::string_view bytes) {
    const std::wstring wide = windows::wideOf(bytes);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(console, wide.data() + done, ask, &n, nullptr) || n == 0)
            return lastErrno();
        done += n;
    }
    return 0;
}

int writeStandard(DWORD which, int fd, std::string_view bytes) {
    HANDLE handle = GetStdHandle(which);
    if (isConsole(handle)) return writeConsoleText(handle, bytes);
    return writeAll(fd, bytes.data(), bytes.size());
}

}  // namespace

int createTemporaryFor(const std::string& finalPath, std::string& temporaryPath, int& fd) {
    fd = -1;
    const std::string stem = directoryPart(finalPath) + "." + namePart(finalPath) + ".";
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag = static_cast<unsigned>(GetCurrentProcessId()) * 7919u + counter++;
        temporaryPath = stem + std::to_string(tag % 1000000u) + ".tmp";
        const std::wstring path = widePath(temporaryPath);
        // Armed before the file exists, so no Ctrl+C can leave it behind.
        armTemporary(path);
        // Shared for deletion, so the Ctrl+C handler can remove it while it is open.
        HANDLE handle =
            winCalls().createFile(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
            if (fd >= 0) return 0;
            CloseHandle(handle);
            discardTemporary(temporaryPath);
            return EMFILE;
        }
        const DWORD error = GetLastError();
        disarmTemporary();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return windows::errnoOf(error);
    }
    return EEXIST;
}

int moveIntoPlace(const std::string& temporaryPath, const std::string& finalPath) {
    // Replaces a link itself, never the file it points to.
    if (!winCalls().moveFileEx(widePath(temporaryPath).c_str(), widePath(finalPath).c_str(),
                               MOVEFILE_REPLACE_EXISTING))
        return lastErrno();
    disarmTemporary();
    return 0;
}

void discardTemporary(const std::string& temporaryPath) {
    winCalls().deleteFile(widePath(temporaryPath).c_str());
    disarmTemporary();
}

int writeStandardOutput(std::string_view bytes) {
    return writeStandard(STD_OUTPUT_HANDLE, 1, bytes);
}

void writeStandardError(std::string_view bytes) {
    // Nothing is left to tell when standard error itself fails.
    (void)writeStandard(STD_ERROR_HANDLE, 2, bytes);
}

bool standardErrorIsTerminal() {
    return isConsole(GetStdHandle(STD_ERROR_HANDLE));
}

int standardErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return columns;
    }
    return 80;
}

void prepareCommandSignals() {
    SetConsoleCtrlHandler(removeTemporaryAndEnd, TRUE);
}

}  // namespace keldran
