// argv of a Windows program is in the ANSI code page, which loses every name
// outside it; the wide command line has them all.
#include "platform/HostArguments.h"

#include <windows.h>
// clang-format off: shellapi.h needs windows.h before it
#include <shellapi.h>
// clang-format on

#include "platform/windows/WideText.h"

namespace keldran {

std::vector<std::string> commandArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        std::string argument = windows::utf8Of(wide[i]);
        for (char& ch : argument)
            if (ch == '\\') ch = '/';
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace keldran
