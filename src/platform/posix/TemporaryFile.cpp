#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/SysCalls.h"

namespace keldran {

namespace {

constexpr int kAttempts = 100;
constexpr int kRandomCharacters = 8;

// Read by signal handlers: plain data, written with every signal of this
// thread blocked and published by each slot's flag. One slot for each
// temporary in flight: the workers of a command line each have one. The
// flags sit apart from the names, so a scan reads one cache line instead of
// touching a page of every slot.
constexpr int kSlots = kTemporariesInFlight;
struct RememberedTemporary {
    char temporary[PATH_MAX + 1];
    char final[PATH_MAX + 1];
};
RememberedTemporary remembered[kSlots] = {};
volatile sig_atomic_t inUse[kSlots] = {};
std::mutex slotsLock;  // between threads; handlers only read

class AllSignalsBlocked {
  public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

  private:
    sigset_t old_;
};

// The callers hold every signal of their thread while they remember or forget.
void remember(const std::string& temporaryPath, const std::string& finalPath) {
    if (temporaryPath.size() > PATH_MAX || finalPath.size() > PATH_MAX) return;
    std::lock_guard<std::mutex> guard(slotsLock);
    for (int i = 0; i < kSlots; ++i) {
        if (inUse[i]) continue;
        std::memcpy(remembered[i].temporary, temporaryPath.c_str(), temporaryPath.size() + 1);
        std::memcpy(remembered[i].final, finalPath.c_str(), finalPath.size() + 1);
        // A handler may run on another thread, whose signals are not held here.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        inUse[i] = 1;
        return;
    }
}

void forget(const std::string& temporaryPath) {
    std::lock_guard<std::mutex> guard(slotsLock);
    for (int i = 0; i < kSlots; ++i)
        if (inUse[i] && temporaryPath == remembered[i].temporary) inUse[i] = 0;
}

std::string directoryPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Random letters and digits; the clock and the process stand in when the
// kernel has no randomness to give yet.
std::string randomCharacters() {
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[kRandomCharacters] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(::getpid()) << 20) ^ (counter++ * 7919u);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
            b ^= static_cast<unsigned char>(mix >> 33);
        }
    }
    std::string text;
    for (unsigned char b : bytes) text += kAlphabet[b % (sizeof kAlphabet - 1)];
    return text;
}

int openExclusively(const char* path) {
    int f;
    do {
        f = sysCalls().open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            0666);
    } while (f < 0 && errno == EINTR);
    return f;
}

// Signals are held only on the creating thread; a handler running on another
// one while a create is in flight holds its signal back, and the creator
// sends it again once the new file is remembered. Once a handler has begun
// to end the process no new temporary is created, so none can appear after
// its sweep. (Both sides write their flag before they read the other's.)
std::atomic<int> createsInFlight{0};
std::atomic<int> endingSignal{0};

class CreateInFlight {
  public:
    CreateInFlight() {
        createsInFlight.fetch_add(1);
        refused_ = endingSignal.load() != 0;
    }
    ~CreateInFlight() {
        if (createsInFlight.fetch_sub(1) != 1) return;
        const int signalNumber = endingSignal.load();
        if (signalNumber != 0)
            ::kill(::getpid(), signalNumber);  // taken by a thread that does not hold it
    }
    bool refused() const { return refused_; }

  private:
    bool refused_;
};

// Tries fresh temporary names beside finalPath until `claim` takes one
// (returns 0) or fails otherwise than with EEXIST. Remembered only once the
// name is ours (a name taken by another process must never reach a
// handler), with the signals held from the claim on, so none can leave it
// behind either.
template <class Claim>
int claimTemporaryName(const std::string& finalPath, std::string& temporaryPath, Claim claim) {
    const std::string directory = directoryPart(finalPath);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporaryPath = directory + ".keldran-" + randomCharacters() + ".tmp";
        AllSignalsBlocked blocked;
        CreateInFlight inFlight;
        if (inFlight.refused()) return ECANCELED;  // the process is ending
        const int err = claim(temporaryPath.c_str());
        if (err == 0) {
            remember(temporaryPath, finalPath);
            return 0;
        }
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

// Links the open file at path. AT_EMPTY_PATH needs a capability on older
// kernels; the descriptor's entry under /proc does not.
int linkDescriptor(int fd, const char* path) {
    static std::atomic<bool> emptyPathRefused{false};
    if (!emptyPathRefused.load(std::memory_order_relaxed)) {
        if (sysCalls().linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM) return errno;
    }
    char byNumber[32];
    std::snprintf(byNumber, sizeof byNumber, "/proc/self/fd/%d", fd);
    if (sysCalls().linkat(AT_FDCWD, byNumber, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) return errno;
    emptyPathRefused.store(true, std::memory_order_relaxed);
    return 0;
}

}  // namespace

bool holdBackWhileCreating(int signalNumber) {
    switch (signalNumber) {
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGTRAP:
        case SIGSYS:
            return false;  // a fault of the running code: it cannot wait
        default:
            break;
    }
    endingSignal.store(signalNumber);
    return createsInFlight.load() > 0;
}

HostResult<NamedTemporary> createTemporaryBeside(const std::string& finalPath) {
    NamedTemporary temporary;
    const int err = claimTemporaryName(finalPath, temporary.path, [&temporary](const char* path) {
        const int f = openExclusively(path);
        if (f < 0) return errno;
        temporary.fd = f;
        return 0;
    });
    if (err != 0) return HostStatus(err);
    return temporary;
}

HostResult<int> createUnnamedBeside(const std::string& finalPath) {
    const std::string directory = directoryPart(finalPath);
    int f;
    do {
        f = sysCalls().open(directory.empty() ? "." : directory.c_str(),
                            O_WRONLY | O_TMPFILE | O_CLOEXEC | O_NOCTTY, 0666);
    } while (f < 0 && errno == EINTR);
    if (f < 0) return HostStatus(errno);
    return f;
}

HostResult<int> createScratchBeside(const std::string& finalPath) {
    const std::string directory = directoryPart(finalPath);
    int fd;
    do {
        fd = sysCalls().open(directory.empty() ? "." : directory.c_str(),
                             O_RDWR | O_TMPFILE | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return HostStatus(errno);
    std::string temporary;
    const int err = claimTemporaryName(finalPath, temporary, [&fd](const char* path) {
        const int named = sysCalls().open(
            path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (named < 0) return errno;
        fd = named;
        return 0;
    });
    if (err != 0) return HostStatus(err);
    discardTemporary(temporary);
    return fd;
}

std::string nameOfOpenFile(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

HostStatus linkIntoPlace(int fd, const std::string& finalPath) {
    return HostStatus(linkDescriptor(fd, finalPath.c_str()));
}

HostResult<std::string> linkAsTemporary(int fd, const std::string& finalPath) {
    std::string temporaryPath;
    const int err = claimTemporaryName(finalPath, temporaryPath,
                                       [fd](const char* path) { return linkDescriptor(fd, path); });
    if (err != 0) return HostStatus(err);
    return temporaryPath;
}

HostStatus moveIntoPlace(const std::string& temporaryPath, const std::string& finalPath) {
    AllSignalsBlocked blocked;  // no handler may act on a name that is no longer ours
    if (sysCalls().rename(temporaryPath.c_str(), finalPath.c_str()) != 0) return HostStatus(errno);
    forget(temporaryPath);
    return {};
}

void discardTemporary(const std::string& temporaryPath) {
    AllSignalsBlocked blocked;
    sysCalls().unlink(temporaryPath.c_str());
    forget(temporaryPath);
}

void removeRememberedTemporary() {
    const int savedErrno = errno;
    for (int i = 0; i < kSlots; ++i) {
        if (!inUse[i]) continue;
        inUse[i] = 0;
        ::unlink(remembered[i].temporary);
    }
    errno = savedErrno;
}

void placeRememberedTemporary() {
    const int savedErrno = errno;
    for (int i = 0; i < kSlots; ++i) {
        if (!inUse[i]) continue;
        inUse[i] = 0;
        ::rename(remembered[i].temporary, remembered[i].final);
    }
    errno = savedErrno;
}

}  // namespace keldran
