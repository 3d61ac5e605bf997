// argv of a Windows program is in the ANSI code page, which loses every name
// outside it; the wide command line has them all. cmd and PowerShell leave
// "*" and "?" to the program, which expands them itself.
#include "platform/HostArguments.h"

#include <windows.h>
// clang-format off: shellapi.h needs windows.h before it
#include <shellapi.h>
// clang-format on

#include <algorithm>

#include "platform/windows/WideText.h"

namespace keldran {

namespace {

// "*" any run, "?" any one character; both sides folded to upper case.
bool matchesPattern(std::wstring_view pattern, std::wstring_view name) {
    // On a mismatch the match goes back to the latest "*" and lets it take one more character. For
    // "*.DM" and "A.B.DM" the first "." fits, "D" fails on "B", and the star grows until the
    // second "." fits and the rest follows. Stars left over at the end match nothing, so "A*"
    // accepts "A".
    size_t p = 0;
    size_t n = 0;
    size_t star = std::wstring_view::npos;
    size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::wstring upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The names of `directory` ("" the current one, else ending in "/") that
// match `pattern`, sorted without regard to case.
std::vector<std::string> matchesIn(const std::string& directory, const std::string& pattern) {
    // Windows is asked for "*" only and the pattern is applied here, because its own search also
    // matches short 8.3 names. Here "*.*" requires a dot in the name. Folders are returned as
    // files are.
    const std::wstring folded = upper(windows::wideOf(pattern));
    std::vector<std::pair<std::wstring, std::string>> found;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileExW(windows::widePath(directory + "*").c_str(), FindExInfoBasic,
                                     &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        // The folded name is the sort key; names that differ only in case fall back to their
        // original spelling.
        std::wstring key = upper(name);
        if (matchesPattern(folded, key))
            found.emplace_back(std::move(key), directory + windows::utf8Of(name));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& match : found) names.push_back(std::move(match.second));
    return names;
}

bool isHostDirectory(const std::string& hostPath) {
    const DWORD attributes = GetFileAttributesW(windows::widePath(hostPath).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit among them, so it must be ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::vector<std::string> commandArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        std::string argument = windows::utf8Of(wide[i]);
        // expandWildcards and namesOfDrop look for "/" only, so they need arguments that have been
        // through here. Backslashes are replaced in options too.
        for (char& ch : argument)
            if (ch == '\\') ch = '/';
        arguments.push_back(std::move(argument));
    }
    // The strings lie in the one block that is freed here; they have been copied by now.
    LocalFree(wide);
    return arguments;
}

std::vector<std::string> expandWildcards(const std::vector<std::string>& arguments,
                                         std::vector<std::string>& unmatched) {
    std::vector<std::string> expanded;
    for (const std::string& argument : arguments) {
        const size_t slash = argument.find_last_of('/');
        const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        if (argument.starts_with("-") ||
            argument.find_first_of("*?", nameStart) == std::string::npos) {
            expanded.push_back(argument);
            continue;
        }
        std::vector<std::string> names =
            matchesIn(argument.substr(0, nameStart), argument.substr(nameStart));
        // A pattern without a match adds nothing to the result and is handed back in unmatched.
        // Arguments keep their order, and a file matched by two patterns appears twice.
        if (names.empty()) unmatched.push_back(argument);
        expanded.insert(expanded.end(), names.begin(), names.end());
    }
    return expanded;
}

std::vector<std::string> namesOfDrop(const std::vector<std::string>& arguments) {
    // One option or one name that does not exist is enough to return the whole list as it came.
    for (const std::string& argument : arguments)
        if (argument.starts_with("-") ||
            GetFileAttributesW(windows::widePath(argument).c_str()) == INVALID_FILE_ATTRIBUTES)
            return arguments;
    std::vector<std::string> names;
    for (const std::string& argument : arguments) {
        if (isHostDirectory(argument)) {
            const std::string directory = argument.ends_with("/") ? argument : argument + "/";
            // Only the folder itself is searched, not its subfolders; without a match it adds no
            // name.
            std::vector<std::string> found = matchesIn(directory, "*.DM");
            names.insert(names.end(), found.begin(), found.end());
            continue;
        }
        const size_t dot = argument.find_last_of('.');
        const size_t slash = argument.find_last_of('/');
        // A dot before the last separator belongs to a folder: "A.1/FILE" has its dot at 1 and its
        // slash at 3, so it has no extension.
        const std::wstring extension =
            dot == std::string::npos || (slash != std::string::npos && dot < slash)
                ? std::wstring()
                : upper(windows::wideOf(argument.substr(dot + 1)));
        const bool partOfDataSet = extension == L"0" || extension == L"1" || extension == L"TMA";
        // "DATA/X.TMA" becomes "DATA/X". Dropping X.0 and X.1 together gives "X" twice, as
        // duplicates are kept.
        names.push_back(partOfDataSet ? argument.substr(0, dot) : argument);
    }
    return names;
}

void holdConsoleWindow() {
    DWORD processes[2];
    // A count of 1 means that this program alone holds the console, so the window would close with
    // it. Started from a shell there are at least two, and there is no wait.
    if (GetConsoleProcessList(processes, 2) != 1) return;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    // GetConsoleMode fails for a redirected stream, so the wait happens only when both the
    // keyboard and standard error are a console.
    if (!GetConsoleMode(input, &inputMode) || !GetConsoleMode(output, &outputMode)) return;
    static constexpr wchar_t kPrompt[] = L"Press any key to close this window";
    DWORD done = 0;
    WriteConsoleW(output, kPrompt, static_cast<DWORD>(wcslen(kPrompt)), &done, nullptr);
    SetConsoleMode(input, 0);  // each key as it is pressed, Ctrl+C among them
    // Keys pressed while the program was still working would otherwise close the window at once.
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record{};
    // Key releases, mouse and focus records are passed over; a failed read ends the wait.
    while (ReadConsoleInputW(input, &record, 1, &done) && done == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    SetConsoleMode(input, inputMode);
    WriteConsoleW(output, L"\r\n", 2, &done, nullptr);
}

}  // namespace keldran
