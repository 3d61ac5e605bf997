// A run split by its temperature programme into heating, cooling and hold
// segments, from the smoothed rate of temperature change.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dataset/SampleScaling.h"

namespace keldran::analysis {

enum class SegmentKind { heating, cooling, hold };

struct Segment {
    int index = 0;  // from 1, in time order
    SegmentKind kind = SegmentKind::hold;
    std::size_t begin = 0;  // the samples [begin, end) of the run
    std::size_t end = 0;
    double fromS = 0;  // the first and last samples' times and temperatures
    double toS = 0;
    double fromK = 0;
    double toK = 0;
};

// Below this rate (0.1 K/min) the temperature is held.
inline constexpr double kHoldRateKPerS = 0.1 / 60;

// The segments of a run in time order, covering every sample; none for no
// samples. The rate at a sample compares the mean temperatures over the
// minute (at least ten samples) before and after it; a stretch shorter than
// that does not make a segment of its own but joins the longer neighbour.
// Each boundary is then put where straight lines of temperature over time
// on either side fit best.
std::vector<Segment> findSegments(std::span<const SamplePoint> samples);

const char* segmentKindName(SegmentKind kind);

}  // namespace keldran::analysis
