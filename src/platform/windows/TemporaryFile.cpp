// Temporaries on Windows: created with CREATE_NEW (never through a link, as
// a reparse point is never followed by an exclusive create of a new name)
// and moved over the final name with MoveFileExW(MOVEFILE_REPLACE_EXISTING),
// which replaces a link itself. The ones in flight are remembered for the
// console's control handler, which runs on a thread of its own.
#include "platform/TemporaryFile.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <vector>

#include "platform/windows/WideText.h"
#include "platform/windows/WinCalls.h"

namespace keldran {

namespace {

using windows::widePath;
using windows::winCalls;

constexpr int kAttempts = 100;
constexpr int kRandomCharacters = 8;

struct RememberedTemporary {
    std::wstring temporary;
    std::wstring final;
    std::string hostPath;  // of the temporary
    int fd;
};
std::mutex rememberedLock;
std::vector<RememberedTemporary> remembered;

void remember(const std::string& temporaryPath, const std::string& finalPath, int fd) {
    std::lock_guard<std::mutex> guard(rememberedLock);
    remembered.push_back({widePath(temporaryPath), widePath(finalPath), temporaryPath, fd});
}

void forget(const std::string& temporaryPath) {
    const std::wstring path = widePath(temporaryPath);
    std::lock_guard<std::mutex> guard(rememberedLock);
    std::erase_if(remembered, [&](const RememberedTemporary& r) { return r.temporary == path; });
}

std::string directoryPart(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Random letters and digits: the C runtime's random device draws on the
// system's generator.
std::string randomCharacters() {
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::mutex deviceLock;
    static std::random_device device;
    std::lock_guard<std::mutex> guard(deviceLock);
    std::string text;
    for (int i = 0; i < kRandomCharacters; ++i)
        text += kAlphabet[device() % (sizeof kAlphabet - 1)];
    return text;
}

}  // namespace

HostResult<NamedTemporary> createTemporaryBeside(const std::string& finalPath) {
    const std::string directory = directoryPart(finalPath);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string temporaryPath = directory + ".keldran-" + randomCharacters() + ".tmp";
        // Shared for deletion, so the control handler can remove it while it
        // is open, and for writing, so a library that opens files by name
        // (libxlsxwriter) can write it through nameOfOpenFile.
        HANDLE handle =
            winCalls().createFile(widePath(temporaryPath).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
            if (fd < 0) {
                CloseHandle(handle);
                winCalls().deleteFile(widePath(temporaryPath).c_str());
                return HostStatus(EMFILE);
            }
            remember(temporaryPath, finalPath, fd);
            return NamedTemporary{temporaryPath, fd};
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return HostStatus(windows::errnoOf(error));
    }
    return HostStatus(EEXIST);
}

HostStatus moveIntoPlace(const std::string& temporaryPath, const std::string& finalPath) {
    if (!winCalls().moveFileEx(widePath(temporaryPath).c_str(), widePath(finalPath).c_str(),
                               MOVEFILE_REPLACE_EXISTING))
        return HostStatus(windows::lastErrno());
    forget(temporaryPath);
    return {};
}

void discardTemporary(const std::string& temporaryPath) {
    winCalls().deleteFile(widePath(temporaryPath).c_str());
    forget(temporaryPath);
}

// The control handler's thread may take the lock: it is no signal handler.
bool holdBackWhileCreating(int) {
    return false;  // the console's handlers run on a thread of their own and wait
}

// Windows has no files without names to be named later: every output
// goes through a named temporary.
HostResult<int> createUnnamedBeside(const std::string&) {
    return HostStatus(EOPNOTSUPP);
}

HostResult<int> createScratchBeside(const std::string&) {
    return HostStatus(EOPNOTSUPP);
}

// The temporary's own name: an output is always one here.
std::string nameOfOpenFile(int fd) {
    std::lock_guard<std::mutex> guard(rememberedLock);
    for (const RememberedTemporary& r : remembered)
        if (r.fd == fd) return r.hostPath;
    return "";
}

HostStatus linkIntoPlace(int, const std::string&) {
    return HostStatus(EOPNOTSUPP);
}

HostResult<std::string> linkAsTemporary(int, const std::string&) {
    return HostStatus(EOPNOTSUPP);
}

void removeRememberedTemporary() {
    std::lock_guard<std::mutex> guard(rememberedLock);
    for (const RememberedTemporary& r : remembered) DeleteFileW(r.temporary.c_str());
    remembered.clear();
}

void placeRememberedTemporary() {
    std::lock_guard<std::mutex> guard(rememberedLock);
    for (const RememberedTemporary& r : remembered)
        MoveFileExW(r.temporary.c_str(), r.final.c_str(), MOVEFILE_REPLACE_EXISTING);
    remembered.clear();
}

}  // namespace keldran
