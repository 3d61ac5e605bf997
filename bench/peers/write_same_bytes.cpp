// The peer of a conversion that only writes its bytes: each SOURCE is read
// whole and its bytes written in one go to a new file of its name in DIR,
// as a program does that has its output ready and only writes it.
//
//   write_same_bytes DIR SOURCE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool readWhole(const char* path, std::vector<char>& bytes) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    std::size_t size = 0;
    for (;;) {
        if (bytes.size() < size + 65536) bytes.resize(2 * (size + 65536));
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got <= 0) {
            ::close(fd);
            bytes.resize(size);
            return got == 0;
        }
        size += static_cast<std::size_t>(got);
    }
}

bool writeNew(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_same_bytes DIR SOURCE...\n");
        return 2;
    }
    std::vector<char> bytes;
    for (int i = 2; i < argc; ++i) {
        const char* slash = std::strrchr(argv[i], '/');
        const std::string target = std::string(argv[1]) + "/" + (slash ? slash + 1 : argv[i]);
        bytes.clear();
        if (!readWhole(argv[i], bytes) || !writeNew(target, bytes)) {
            std::perror(argv[i]);
            return 1;
        }
    }
    return 0;
}
