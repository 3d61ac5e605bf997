/*
 * Keeps a constant table of the real Windows functions and a changeable copy of it, made on first
 * use.
 */
#include "platform/windows/WinCalls.h"

namespace keldran::windows {

const WinCalls& realWinCalls() {
    static const WinCalls real{CreateFileW, ReadFile,    WriteFile,
                               MoveFileExW, DeleteFileW, GetDiskFreeSpaceExW};
    return real;
}

WinCalls& winCalls() {
    static WinCalls current = realWinCalls();
    return current;
}

}  // namespace keldran::windows
