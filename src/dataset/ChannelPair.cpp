/*
 * Opens a data set's two channel files and limits a sample count by the shorter one.
 */
#include "dataset/ChannelPair.h"

#include <algorithm>

namespace keldran {

ChannelPair::ChannelPair(const std::string& channel0Path, const std::string& channel1Path) {
    openChannelFile(channel0_, channel0Path);
    openChannelFile(channel1_, channel1Path);
}

int16_t ChannelPair::samplesInBoth(int16_t wanted) const {
    const uint64_t whole = std::min(channel0_.size, channel1_.size) / 2;
    // Raising a negative wanted to 0 first keeps -1 from widening to a huge unsigned count.
    return static_cast<int16_t>(std::min<uint64_t>(whole, std::max<int16_t>(wanted, 0)));
}

}  // namespace keldran
