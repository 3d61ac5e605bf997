// A blank run's length change taken off a specimen's: the instrument's own
// expansion, read at each sample's temperature within the blank's segment of
// the same kind and order (the first heating of the blank for the first
// heating of the specimen).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "analysis/Segments.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

// Subtracts from samples[s.begin, s.end) of each segment in `analysed`; the
// order of a segment among those of its kind is counted over `segments`.
// Returns why it cannot, or "" when done: the blank has no such segment, or
// its segment does not cover the specimen's temperatures.
std::string subtractBlank(std::vector<SamplePoint>& samples, std::span<const Segment> segments,
                          std::span<const Segment> analysed, std::span<const SamplePoint> blank,
                          const std::string& blankName);

}  // namespace keldran::analysis
