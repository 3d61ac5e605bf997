// The analysis as a test report lists it: the specimen, its length, the
// programme and atmosphere, the segment, each range with its samples and
// coefficient, the transition with its method, the blank, the date of the
// measurement and the program that computed it.
#pragma once

#include <string>

#include "analysis/DataSetAnalysis.h"

namespace keldran::analysis {

// What the header tells of the run, UTF-8.
struct RunFacts {
    std::string atmosphere;
    std::string measuredDate;
    std::string measuredTime;
    std::string program;  // e.g. "keldran 1.4.0"
};

// One "\n"-ended line per item; control characters show as "?".
std::string standardReport(const DataSetAnalysis& analysis, const RunFacts& facts);

}  // namespace keldran::analysis
