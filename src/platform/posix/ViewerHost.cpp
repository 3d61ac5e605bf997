/*
 * Supplies host services to a serving process: random bytes, file stamps, a bounded walk of a
 * folder tree, a file held in memory and the taking of stop signals. The signal functions depend
 * on each other. blockStopSignals has to come before other threads start, waitForStopSignal then
 * takes the blocked signals one at a time, and openInBrowser undoes the blocking for its child and
 * leaves the reaping to the waiting thread.
 */
#include "platform/ViewerHost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/SysCalls.h"

extern char** environ;

namespace keldran {

// getrandom may deliver fewer bytes than asked for, so the loop goes on from what it has; an
// interrupted call is simply repeated. On failure the buffer may be partly filled.
HostStatus hostRandomBytes(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(out + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return HostStatus(errno);
        }
        got += static_cast<size_t>(n);
    }
    return {};
}

std::optional<std::string> realPathOf(const std::string& hostPath) {
    char resolved[PATH_MAX];
    if (!realpath(hostPath.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

namespace {

// The cast comes before the multiplication so that the product is computed in 64 bits.
int64_t nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A linked folder whose target lies outside the walk's root is not entered.
bool leavesRoot(const std::filesystem::directory_entry& entry,
                const std::optional<std::string>& root) {
    std::error_code error;
    if (!entry.is_symlink(error)) return false;
    const std::optional<std::string> real = realPathOf(entry.path().string());
    // A link that cannot be resolved counts as leading outside.
    if (!real) return true;
    // Every absolute path lies below "/". The test further down would look for a separator at
    // index 1 and turn "/etc" away.
    if (*root == "/") return false;
    // The character after the prefix decides. With root "/srv/a", "/srv/a/b" has '/' at index 6
    // and stays inside, while "/srv/ab" has 'b' there and is outside.
    return !(*real == *root ||
             (real->size() > root->size() && real->compare(0, root->size(), *root) == 0 &&
              (*real)[root->size()] == '/'));
}

}  // namespace

FileStamp stampOf(const std::string& hostPath) {
    struct stat info;
    if (sysCalls().stat(hostPath.c_str(), &info) != 0) return {};
    return {true, static_cast<uint64_t>(info.st_size), nanoseconds(info.st_mtim)};
}

// Entries directly in the root have depth 0, so a maxDepth of 0 lists only the root's own files
// and 1 also enters its direct subfolders. The limit stops the walk before the sort, so which
// files a full list holds depends on the order the folders are read in.
std::vector<TreeFile> filesBelow(const std::string& root, size_t limit, int maxDepth) {
    namespace fs = std::filesystem;
    std::vector<TreeFile> files;
    std::error_code error;
    // A link to a folder inside the root is followed, even one that leads back to its own parent;
    // maxDepth and limit bound such a cycle.
    const auto options = fs::directory_options::follow_directory_symlink |
                         fs::directory_options::skip_permission_denied;
    const std::optional<std::string> realRoot = realPathOf(root);
    if (!realRoot) return files;
    fs::recursive_directory_iterator it(root, options, error), end;
    while (!error && it != end && files.size() < limit) {
        const std::string name = it->path().filename().string();
        const bool hidden = !name.empty() && name[0] == '.';
        std::error_code typeError;
        const bool directory = it->is_directory(typeError);
        if (directory && (hidden || it.depth() >= maxDepth || leavesRoot(*it, realRoot))) {
            // This has to happen before increment, which would otherwise step into the folder.
            it.disable_recursion_pending();
        } else if (!hidden && !directory && it->is_regular_file(typeError)) {
            // The iterator's paths begin with the root as given.
            const std::string& path = it->path().native();
            // For root "/srv/a" 7 characters are skipped, so "/srv/a/b/x.txt" gives "b/x.txt";
            // "/srv/a/" skips 7 as well. back() is valid because realpath fails on an empty root,
            // which has returned above.
            const size_t skip = root.size() + (root.back() == '/' ? 0 : 1);
            files.push_back({path.substr(std::min(skip, path.size())), it->is_symlink(typeError)});
        }
        it.increment(error);
        if (error) {  // an unreadable folder: go on with the next entry
            error.clear();
            if (it == end) break;
        }
    }
    std::sort(files.begin(), files.end(),
              [](const TreeFile& a, const TreeFile& b) { return a.relativePath < b.relativePath; });
    return files;
}

// A failed memfd_create leaves -1 in fd_, which the destructor checks for. Close-on-exec keeps the
// descriptor out of started programs such as the browser's opener.
MemoryFile::MemoryFile() : fd_(memfd_create("keldran-view", MFD_CLOEXEC)) {}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) sysCalls().close(fd_);
}

// "self" is whichever process opens the path, so it works only within this process and only while
// the object lives.
std::string MemoryFile::path() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

// pread leaves the descriptor's own file position alone. If the file shrinks after fstat, a read
// of 0 bytes ends in false, and bytes then holds incomplete data.
bool MemoryFile::contents(std::string& bytes) const {
    struct stat info;
    if (sysCalls().fstat(fd_, &info) != 0) return false;
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            sysCalls().pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// SIGCHLD too: the browser's opener is reaped by the thread that waits.
sigset_t awaitedSignals() {
    sigset_t set = stopSignals();
    sigaddset(&set, SIGCHLD);
    return set;
}

}  // namespace

// A thread inherits the mask of the thread that creates it. One started before this call could
// still take SIGINT with its default action and end the process. With SIGPIPE ignored, a write to
// a closed connection fails with EPIPE instead.
void blockStopSignals() {
    const sigset_t set = awaitedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int waitForStopSignal() {
    const sigset_t set = awaitedSignals();
    for (;;) {
        int number = 0;
        if (sigwait(&set, &number) != 0) continue;
        if (number != SIGCHLD) return number;
        int status = 0;
        // Several ended children can leave just one pending SIGCHLD, so all that have ended are
        // reaped here. WNOHANG keeps children that still run from holding up the wait for a stop
        // signal.
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
    }
}

HostStatus openInBrowser(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The opener gets the signal mask of a fresh program, not the server's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Ignored signals stay ignored across exec, so without this the opener would inherit the
    // SIG_IGN that blockStopSignals sets for SIGPIPE.
    sigset_t defaults = stopSignals();
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only when their flags are named here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = "xdg-open";
    // argv needs writable strings, hence the copies. No shell takes part in this call, so the
    // address reaches the program as one argument whatever characters it has.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself and does not report through errno. Zero means
    // that the opener was started, not that a browser showed the page.
    const int status = posix_spawnp(&child, "xdg-open", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return HostStatus(status);
}

}  // namespace keldran
