// The data set the in-process benchmarks share: a heating run of 32767
// samples in a temporary directory, temperature counts rising and length
// counts swinging both ways (nearly every length count a new one).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "dataset/MeasurementHeader.h"

namespace keldran::bench {

namespace fs = std::filesystem;

// Setup writes two raw channel files of 16-bit counts, low byte first, and fills a header that
// matches them; callers pass the header and the channel paths on and create their outputs with
// createOut. The destructor removes the directory with everything in it, so outputs put there must
// be measured while the object lives. A failed setup step aborts rather than leave partial data to
// be timed.
constexpr int16_t kSamples = 32767;

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        abort();
    ::close(fd);
}

inline int createOut(const fs::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) abort();
    return fd;
}

struct BenchData {
    fs::path dir;
    MeasurementHeader header;

    explicit BenchData(int16_t initialLengthUm = 0) {
        char tmpl[] = "/tmp/keldran-bench-XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        dir = tmpl;
        std::string c0, c1;
        for (int n = 0; n < kSamples; ++n) {
            auto t = static_cast<uint16_t>(3413 + n / 4);
            // The remainder is 0 to 20000, so counts stay within -10000 to 10000. The casts keep
            // the two's complement bits for the byte split: n = 0 gives -10000, 0xD8F0, written as
            // F0 D8.
            auto l = static_cast<uint16_t>(static_cast<int16_t>((n * 37) % 20001 - 10000));
            c0 += static_cast<char>(t & 0xFF);
            c0 += static_cast<char>(t >> 8);
            c1 += static_cast<char>(l & 0xFF);
            c1 += static_cast<char>(l >> 8);
        }
        writeBytes(dir / "RUN.0", c0);
        writeBytes(dir / "RUN.1", c1);
        header.TMAmode = 2;
        header.SamplingTime = 5;
        header.Resolution = 0.002f;
        header.TMAinitialLength = initialLengthUm;
        header.MeasDataPoint = kSamples;
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string channel(int k) const { return (dir / ("RUN." + std::to_string(k))).string(); }
};

}  // namespace keldran::bench
