/*
 * Reads 16-bit counts from a channel file by two routes: singly through a cached block, or many at
 * once straight into the caller's array. Both pad what the file lacks with zeros, so a short file
 * is no error, while a failed read raises. A reader must be opened before either is used.
 */
#include "dataset/ChannelFiles.h"

#include <algorithm>
#include <bit>
#include <cerrno>

#include "dataset/FileFailures.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

// The bytes read, fewer than count only at the end.
size_t readBytes(ChannelReader& reader, uint64_t offset, void* bytes, size_t count) {
    const HostResult<size_t> got = readAt(reader.fd, offset, bytes, count);
    if (const int err = got.error(); err != 0)
        raiseFileFailure(FileStep::read, FileKind::channel, err, reader.hostPath);
    return got.value();
}

void loadBlock(ChannelReader& reader, uint64_t offset) {
    reader.block.resize(kChannelBlockBytes);
    const size_t got = readBytes(reader, offset, reader.block.data(), reader.block.size());
    // resize keeps the bytes of an earlier load, so the tail past the end of the file has to be
    // cleared each time.
    std::fill(reader.block.begin() + static_cast<std::ptrdiff_t>(got), reader.block.end(), 0);
    reader.blockOffset = offset;
    reader.blockLoaded = true;
}

}  // namespace

ChannelReader::~ChannelReader() {
    closeChannelFile(*this);
}

void openChannelFile(ChannelReader& reader, const std::string& hostPath) {
    reader.hostPath = hostPath;
    reader.blockLoaded = false;
    const HostResult<ReadableFile> opened = openForReading(hostPath);
    if (const int err = opened.error(); err != 0)
        raiseFileFailure(FileStep::open, FileKind::channel, err, hostPath);
    reader.fd = opened.value().fd;
    reader.size = opened.value().size;
}

int16_t readChannelCountOfBlock(ChannelReader& reader, int16_t n) {
    if (n < 1) return 0;  // records are numbered from 1
    const uint64_t offset = 2 * static_cast<uint64_t>(static_cast<int32_t>(n) - 1);
    // The block size is even, so at + 1 stays inside the block: record 32767 has offset 65532,
    // block start 0 and bytes 65532 and 65533.
    const uint64_t blockStart = offset - offset % kChannelBlockBytes;
    if (!reader.blockLoaded || reader.blockOffset != blockStart) loadBlock(reader, blockStart);
    const size_t at = static_cast<size_t>(offset - blockStart);
    const unsigned low = reader.block[at];
    const unsigned high = reader.block[at + 1];
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

void readChannelCounts(ChannelReader& reader, int16_t last, int16_t* counts) {
    // Exactly the records asked for: a full file needs one read and no
    // second one to find its end.
    const size_t wanted = 2 * static_cast<size_t>(last);
    auto* bytes = reinterpret_cast<uint8_t*>(counts);
    const size_t got = readBytes(reader, 0, bytes, wanted);
    // With last = 4 and a file of 5 bytes, got is 5 and bytes 5 to 7 become zero: record 3 keeps
    // its low byte, record 4 is 0.
    std::fill(bytes + got, bytes + wanted, 0);
    if constexpr (std::endian::native != std::endian::little) {
        for (int16_t i = 0; i < last; ++i) {
            const unsigned low = bytes[2 * i];
            const unsigned high = bytes[2 * i + 1];
            counts[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
        }
    }
}

void closeChannelFile(ChannelReader& reader) {
    if (reader.fd < 0) return;
    (void)closeFile(reader.fd);  // read-only: nothing to lose, nothing to report
    reader.fd = -1;
    reader.blockLoaded = false;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(reader.block);
}

}  // namespace keldran
