// The Windows backend's file calls go through this table, as the POSIX ones
// go through SysCalls: a test replaces an entry to make it fail
// (ERROR_DISK_FULL, ERROR_CRC) without touching the disk.
#pragma once

#include <windows.h>

namespace keldran::windows {

struct WinCalls {
    HANDLE(WINAPI* createFile)
    (LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
     DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* readFile)(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED at);
    BOOL(WINAPI* writeFile)
    (HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED at);
    BOOL(WINAPI* moveFileEx)(LPCWSTR from, LPCWSTR to, DWORD flags);
    BOOL(WINAPI* deleteFile)(LPCWSTR path);
    BOOL(WINAPI* getDiskFreeSpaceEx)
    (LPCWSTR directory, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free);
};

// The table in use; tests replace entries and put them back.
WinCalls& winCalls();
const WinCalls& realWinCalls();

}  // namespace keldran::windows
