#include "export/module/ScratchFiles.h"

#include <cerrno>
#include <cstdio>  // before the test below: it defines __GLIBC__

// Where the library is a shared library of the C library with fopencookie
// (glibc), the module stands in for its lxw_tmpfile; elsewhere (linked in
// statically, as on Windows) the library makes its parts in
// scratch_directory itself, and a failed write of a part is not seen there.
#if defined(__GLIBC__)
#define KELDRAN_LENDS_SCRATCH_FILES 1
extern "C" {
#include <xlsxwriter/third_party/tmpfileplus.h>
}
#else
#define KELDRAN_LENDS_SCRATCH_FILES 0
#endif

namespace keldran::xlsx {

namespace {

// The workbook being written on this thread: each worker writes its own.
thread_local ScratchFiles* current = nullptr;

#if KELDRAN_LENDS_SCRATCH_FILES

// A part: the lent file behind a stream that keeps the first failure.
struct Part {
    std::FILE* file;
    ScratchFiles* owner;
};

ssize_t readPart(void* cookie, char* buffer, size_t size) {
    auto* part = static_cast<Part*>(cookie);
    const size_t got = std::fread(buffer, 1, size, part->file);
    if (got < size && std::ferror(part->file)) {
        part->owner->keepError(errno != 0 ? errno : EIO);
        return -1;
    }
    return static_cast<ssize_t>(got);
}

ssize_t writePart(void* cookie, const char* buffer, size_t size) {
    auto* part = static_cast<Part*>(cookie);
    errno = 0;
    if (std::fwrite(buffer, 1, size, part->file) != size) {
        part->owner->keepError(errno != 0 ? errno : EIO);
        return 0;  // the stream's error; the library does not look, we do
    }
    return static_cast<ssize_t>(size);
}

int seekPart(void* cookie, off64_t* offset, int whence) {
    auto* part = static_cast<Part*>(cookie);
    if (fseeko64(part->file, *offset, whence) != 0) return -1;
    *offset = ftello64(part->file);
    return 0;
}

int closePart(void* cookie) {
    auto* part = static_cast<Part*>(cookie);
    part->owner->closed(part);
    const int closed = std::fclose(part->file);
    delete part;
    return closed;
}

std::FILE* lentPart(ScratchFiles& owner) {
    const int fd = owner.target().open_scratch(owner.target().host);
    if (fd < 0) {
        owner.keepError(-fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "w+b");
    if (!file) {
        owner.keepError(errno);
        return nullptr;
    }
    // The stream in front buffers; this one goes straight to the file.
    std::setvbuf(file, nullptr, _IONBF, 0);
    auto* part = new Part{file, &owner};
    std::FILE* stream = fopencookie(part, "w+", {readPart, writePart, seekPart, closePart});
    if (!stream) {
        owner.keepError(errno);
        std::fclose(file);
        delete part;
        return nullptr;
    }
    owner.opened(part, stream);
    return stream;
}

#endif

}  // namespace

ScratchFiles::ScratchFiles(const KeldranXlsxTarget& target) : target_(target), outer_(current) {
    current = this;
}

ScratchFiles::~ScratchFiles() {
    current = outer_;
    const auto left = std::move(open_);
    open_.clear();
    for (const auto& [part, stream] : left) std::fclose(stream);
}

void ScratchFiles::closed(void* part) {
    for (auto at = open_.begin(); at != open_.end(); ++at) {
        if (at->first == part) {
            open_.erase(at);
            return;
        }
    }
}

}  // namespace keldran::xlsx

#if KELDRAN_LENDS_SCRATCH_FILES
// libxlsxwriter asks for each temporary file by this name ("so it can be
// over-ridden with a user defined version"): the module's definition comes
// first in the library's lookup, as the module loads before it. Outside a
// workbook of ours, or with nothing lent, the library's own way.
extern "C" __attribute__((visibility("default"))) std::FILE* lxw_tmpfile(char* tmpdir) {
    keldran::xlsx::ScratchFiles* owner = keldran::xlsx::current;
    if (!owner || !owner->target().open_scratch) return tmpfileplus(tmpdir, nullptr, nullptr, 0);
    return keldran::xlsx::lentPart(*owner);
}
#endif
