// The three files of a conversion, open from openConversionFiles to closeAllFiles.
// Channel files are read in large blocks and the output goes through one
// buffer, so a sample costs arithmetic and number text, not system calls; the
// memory used is the same whatever the number of samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/ScratchArray.h"

namespace keldran {

inline constexpr std::size_t kChannelBlockBytes = 64 * 1024;
inline constexpr std::size_t kOutputBufferBytes = 64 * 1024;  // at least
// The buffer of a conversion without a watcher: each write costs the file
// system a fixed share, so 512 KiB against 64 KiB saves about a quarter of a
// batch's time. The dialogue keeps 64 KiB, written out as the echo goes on.
inline constexpr std::size_t kUnwatchedOutputBytes = 512 * 1024;

// One channel file, opened read-only, with the block of records last read.
struct ChannelReader {
    int fd = -1;
    std::string hostPath;  // for failure details
    uint64_t size = 0;     // in bytes, as opened
    std::vector<uint8_t> block;
    uint64_t blockOffset = 0;
    bool blockLoaded = false;
};

// The output file and its buffer. Once a write has failed the buffer is
// dropped: the failure is reported once and nothing is written after it.
struct OutputWriter {
    int fd = -1;
    bool ownsFd = true;  // false when the caller lends the descriptor
    std::string hostPath;
    std::string temporaryPath;  // renamed onto hostPath once closed; empty when none
    ScratchArray<char> buffer;
    std::size_t used = 0;
    bool failed = false;
};

struct ConversionFiles {
    ChannelReader channel0;
    ChannelReader channel1;
    OutputWriter output;
};

}  // namespace keldran
