// Opening and reading the ".0" and ".1" channel files: 16-bit little-endian
// counts, record n at byte 2 * (n - 1), missing bytes reading as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keldran {

// Channel files are read in large blocks, so a sample costs arithmetic, not
// system calls.
inline constexpr std::size_t kChannelBlockBytes = 64 * 1024;

// One channel file, opened read-only, with the block of records last read;
// closed when it goes.
struct ChannelReader {
    ChannelReader() = default;
    ChannelReader(const ChannelReader&) = delete;
    ChannelReader& operator=(const ChannelReader&) = delete;
    ~ChannelReader();

    int fd = -1;
    std::string hostPath;  // for failure details
    uint64_t size = 0;     // in bytes, as opened
    std::vector<uint8_t> block;
    uint64_t blockOffset = 0;
    bool blockLoaded = false;
};

// Opens an existing channel file read-only; it is never created or written.
// Raises failure 53 when the file is missing, 76 when its directory is, and
// the failure that fits the host's error otherwise (a directory: 75).
void openChannelFile(ChannelReader& reader, const std::string& hostPath);

// The count of record n (1 or more). A record beyond the end of the file reads
// as 0; one cut after its first byte keeps that byte as the low byte.
int16_t readChannelCountOfBlock(ChannelReader& reader, int16_t n);
// The same, inline while record n is in the block last read (records read
// in turn, one sample at a time, are nearly always).
inline int16_t readChannelCount(ChannelReader& reader, int16_t n) {
    const uint64_t offset = 2 * static_cast<uint64_t>(static_cast<int32_t>(n) - 1);
    // Below the block the difference wraps and is no less.
    if (n < 1 || !reader.blockLoaded || offset - reader.blockOffset >= kChannelBlockBytes)
        return readChannelCountOfBlock(reader, n);
    const std::size_t at = static_cast<std::size_t>(offset - reader.blockOffset);
    const unsigned low = reader.block[at];
    const unsigned high = reader.block[at + 1];
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// The counts of records 1 to last (1 or more) into counts, read at once and
// read as readChannelCount reads them; raises as readChannelCount does.
void readChannelCounts(ChannelReader& reader, int16_t last, int16_t* counts);

// Closes the file and drops its block; a second call does nothing.
void closeChannelFile(ChannelReader& reader);

}  // namespace keldran
