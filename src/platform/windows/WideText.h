// The Windows backend's boundary: the program's host paths (UTF-8, "/" or
// "\" between components) as the wide strings of the Windows API, and the
// API's errors as the errno values the layers above know.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace keldran::windows {

// UTF-8 as UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring wideOf(std::string_view utf8);
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8Of(std::wstring_view wide);

// A host path for the API: "/" becomes "\", "" the current directory, and a
// path whose whole form is too long for MAX_PATH that whole form as "\\?\".
std::wstring widePath(const std::string& hostPath);
// `path` as it stands when its whole form is shorter than MAX_PATH asks;
// else that whole form ("." and ".." resolved) behind "\\?\" or "\\?\UNC\",
// which the wide API takes up to 32767 characters.
std::wstring longPathOf(const std::wstring& path);

// The errno for a Windows error code (GetLastError()).
int errnoOf(DWORD error);
// errnoOf(GetLastError()).
int lastErrno();

}  // namespace keldran::windows
