// The keys of the classic console's input records as the program's key
// codes (console/KeyCodes.h), the same keys the terminal's bytes give on
// POSIX hosts. Pure: records in, keys out.
#pragma once

#include <windows.h>

#include <string>

namespace keldran::windows {

// The key of one key record; empty for a release, a modifier alone, or a
// character without a CP932 form. Ctrl+C and Ctrl+S come out as 0x03 and
// 0x13, which the key watch takes out.
std::string keyOfRecord(const KEY_EVENT_RECORD& record);

}  // namespace keldran::windows
