// The two channel files of a data set, open read-only while the reader
// lives. Records are counted from 1; bytes past a file's end read as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dataset/ChannelFiles.h"
#include "dataset/ScratchArray.h"

namespace keldran {

// The sizes of a data set's channel files in bytes, as they were opened.
struct ChannelSizes {
    uint64_t channel0 = 0;
    uint64_t channel1 = 0;
};

class ChannelPair {
  public:
    // Opens the ".0" file, then the ".1"; raises as openChannelFile does,
    // with nothing left open.
    ChannelPair(const std::string& channel0Path, const std::string& channel1Path);
    ChannelPair(const ChannelPair&) = delete;
    ChannelPair& operator=(const ChannelPair&) = delete;

    ChannelSizes sizes() const { return {channel0_.size, channel1_.size}; }
    // How many of samples 1 to `wanted` both files hold whole.
    int16_t samplesInBoth(int16_t wanted) const;

    // The counts of record n (1 or more) of each file, read in blocks.
    void countsAt(int16_t n, int16_t& count0, int16_t& count1) {
        count0 = readChannelCount(channel0_, n);
        count1 = readChannelCount(channel1_, n);
    }
    // Records 1 to last (1 or more) of each file into the arrays, one read each.
    void readCounts(int16_t last, int16_t* counts0, int16_t* counts1) {
        readChannelCounts(channel0_, last, counts0);
        readChannelCounts(channel1_, last, counts1);
    }

    // each(n, count0, count1) for samples 1 to last, from counts read at once.
    template <class Each>
    void forEachSample(int16_t last, Each&& each) {
        if (last < 1) return;
        const auto count = static_cast<std::size_t>(last);
        ScratchArray<int16_t> counts0, counts1;
        counts0.ensureSize(count);
        counts1.ensureSize(count);
        readCounts(last, counts0.data(), counts1.data());
        for (std::size_t i = 0; i < count; ++i)
            each(static_cast<int16_t>(i + 1), counts0.data()[i], counts1.data()[i]);
    }

  private:
    ChannelReader channel0_;
    ChannelReader channel1_;
};

}  // namespace keldran
