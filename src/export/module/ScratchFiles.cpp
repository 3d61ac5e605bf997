#include "export/module/ScratchFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>  // before the test below: it defines __GLIBC__
#include <cstring>
#include <deque>
#include <memory>
#include <new>

// Where the library is a shared library of the C library with fopencookie
// (glibc), the module stands in for its lxw_tmpfile; elsewhere (linked in
// statically, as on Windows) the library makes its parts in
// scratch_directory itself, and a failed write of a part is not seen there.
#if defined(__GLIBC__)
#define KELDRAN_LENDS_SCRATCH_FILES 1
#include <stdio_ext.h>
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

// A part: in memory while the workbook's parts fit in the target's
// parts_in_memory, else the lent file. The library writes a part from its
// start, reads it once from its start and closes it; what has been read is
// let go, so the data sheet and its copy in the sheet's part never both
// live whole. A memory part takes no write after a read (its start is gone).
struct Part {
    static constexpr size_t kChunk = 64 * 1024;
    ScratchFiles* owner = nullptr;
    std::FILE* file = nullptr;  // once it no longer fits in memory
    std::deque<std::unique_ptr<char[]>> chunks;
    off64_t base = 0;  // where the first kept chunk starts
    off64_t size = 0;
    off64_t at = 0;
};

// The kept bytes from `at` on, in pieces that end at a chunk's end.
size_t copyOut(Part& part, char* buffer, size_t size) {
    size_t done = 0;
    while (done < size && part.at < part.size) {
        const auto offset = static_cast<size_t>(part.at - part.base);
        const size_t inChunk = offset % Part::kChunk;
        const size_t n = std::min(
            {size - done, Part::kChunk - inChunk, static_cast<size_t>(part.size - part.at)});
        std::memcpy(buffer + done, part.chunks[offset / Part::kChunk].get() + inChunk, n);
        done += n;
        part.at += static_cast<off64_t>(n);
    }
    while (!part.chunks.empty() && part.at - part.base >= static_cast<off64_t>(Part::kChunk)) {
        part.chunks.pop_front();
        part.base += Part::kChunk;
        part.owner->releaseMemory(Part::kChunk);
    }
    return done;
}

void copyIn(Part& part, const char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const size_t inChunk = static_cast<size_t>(part.size % Part::kChunk);
        if (inChunk == 0)
            part.chunks.push_back(std::make_unique_for_overwrite<char[]>(Part::kChunk));
        const size_t n = std::min(size - done, Part::kChunk - inChunk);
        std::memcpy(part.chunks.back().get() + inChunk, buffer + done, n);
        done += n;
        part.size += static_cast<off64_t>(n);
    }
    part.at = part.size;
}

void forgetChunks(Part& part) {
    part.owner->releaseMemory(part.chunks.size() * Part::kChunk);
    part.chunks.clear();
}

bool writeToFile(Part& part, const char* buffer, size_t size) {
    errno = 0;
    if (std::fwrite(buffer, 1, size, part.file) == size) return true;
    part.owner->keepError(errno != 0 ? errno : EIO);
    return false;
}

// Moves the part to a lent file, bytes and all; false if there is none.
bool moveToFile(Part& part) {
    const int fd = part.owner->target().open_scratch(part.owner->target().host);
    if (fd < 0) {
        part.owner->keepError(-fd);
        return false;
    }
    part.file = fdopen(fd, "w+b");
    if (!part.file) {
        part.owner->keepError(errno);
        return false;
    }
    // The stream in front buffers; this one goes straight to the file.
    std::setvbuf(part.file, nullptr, _IONBF, 0);
    for (off64_t from = 0; from < part.size; from += Part::kChunk) {
        const auto n = static_cast<size_t>(std::min<off64_t>(Part::kChunk, part.size - from));
        if (!writeToFile(part, part.chunks[static_cast<size_t>(from / Part::kChunk)].get(), n))
            return false;
    }
    forgetChunks(part);
    return true;
}

// Whether `size` more bytes may stay in memory; if not, the part has gone
// to its file (or could not, and the error is kept).
bool staysInMemory(Part& part, size_t size) {
    const size_t chunks = (static_cast<size_t>(part.size) + size + Part::kChunk - 1) / Part::kChunk;
    if (part.owner->takeMemory((chunks - part.chunks.size()) * Part::kChunk)) return true;
    moveToFile(part);
    return false;
}

ssize_t readPart(void* cookie, char* buffer, size_t size) {
    auto* part = static_cast<Part*>(cookie);
    if (!part->file) return static_cast<ssize_t>(copyOut(*part, buffer, size));
    const size_t got = std::fread(buffer, 1, size, part->file);
    if (got < size && std::ferror(part->file)) {
        part->owner->keepError(errno != 0 ? errno : EIO);
        return -1;
    }
    return static_cast<ssize_t>(got);
}

ssize_t writePart(void* cookie, const char* buffer, size_t size) {
    auto* part = static_cast<Part*>(cookie);
    if (!part->file && (part->at != part->size || part->base != 0)) {
        part->owner->keepError(ESPIPE);
        return 0;
    }
    if (!part->file && staysInMemory(*part, size)) {
        try {
            copyIn(*part, buffer, size);
        } catch (const std::bad_alloc&) {  // no exception crosses the C library's frames
            part->owner->keepError(ENOMEM);
            return 0;
        }
        return static_cast<ssize_t>(size);
    }
    // A failure is the stream's error; the library does not look, we do.
    if (!part->file || !writeToFile(*part, buffer, size)) return 0;
    return static_cast<ssize_t>(size);
}

int seekPart(void* cookie, off64_t* offset, int whence) {
    auto* part = static_cast<Part*>(cookie);
    if (part->file) {
        if (fseeko64(part->file, *offset, whence) != 0) return -1;
        *offset = ftello64(part->file);
        return 0;
    }
    const off64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? part->at : part->size;
    // The library does not look at rewind's failure: the workbook fails
    // rather than read on from where it is.
    if (from + *offset < part->base || from + *offset > part->size) {
        part->owner->keepError(ESPIPE);
        errno = EINVAL;
        return -1;
    }
    part->at = from + *offset;
    *offset = part->at;
    return 0;
}

int closePart(void* cookie) {
    auto* part = static_cast<Part*>(cookie);
    part->owner->closed(part);
    forgetChunks(*part);
    const int closed = part->file ? std::fclose(part->file) : 0;
    delete part;
    return closed;
}

std::FILE* lentPart(ScratchFiles& owner) {
    auto part = std::make_unique<Part>();
    part->owner = &owner;
    owner.roomForOneMore();
    std::FILE* stream = fopencookie(part.get(), "w+", {readPart, writePart, seekPart, closePart});
    if (!stream) {
        owner.keepError(errno);
        return nullptr;
    }
    // Only the thread writing the workbook uses its parts: no lock a call.
    __fsetlocking(stream, FSETLOCKING_BYCALLER);
    owner.opened(part.release(), stream);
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
    try {
        return keldran::xlsx::lentPart(*owner);
    } catch (const std::bad_alloc&) {  // no exception crosses the library's frames
        owner->keepError(ENOMEM);
        return nullptr;
    }
}
#endif
