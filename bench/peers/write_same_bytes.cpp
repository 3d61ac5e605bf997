// The peer of a conversion that only writes its bytes: each SOURCE is mapped
// (its pages are already in memory, as a program's output is that has it
// ready) and written in one go to a new file of its name in DIR. Reading the
// source into a buffer of its own first would add a copy the program it
// stands for does not make.
//
//   write_same_bytes DIR SOURCE...
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeAll(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool copyMapped(const char* source, const std::string& target) {
    const int in = ::open(source, O_RDONLY);
    if (in < 0) return false;
    struct stat info;
    if (::fstat(in, &info) != 0) {
        ::close(in);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = size == 0 ? nullptr
                             : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    ::close(in);
    if (mapped == MAP_FAILED) return false;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    bool written = fd >= 0 && writeAll(fd, static_cast<const char*>(mapped), size);
    if (fd >= 0) written = ::close(fd) == 0 && written;
    if (mapped) ::munmap(mapped, size);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_same_bytes DIR SOURCE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const char* slash = std::strrchr(argv[i], '/');
        const std::string target = std::string(argv[1]) + "/" + (slash ? slash + 1 : argv[i]);
        if (!copyMapped(argv[i], target)) {
            std::perror(argv[i]);
            return 1;
        }
    }
    return 0;
}
