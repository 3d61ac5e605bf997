// What one conversion thread keeps from one data set to the next: the count
// and output buffers and the column texts. Nothing in it is shared, so
// threads that each use their own convert at once without locks.
#pragma once

#include <cstdint>
#include <vector>

#include "dataset/ColumnTexts.h"
#include "dataset/SampleLines.h"

namespace keldran {

struct ConversionWorkspace {
    std::vector<int16_t> counts0;
    std::vector<int16_t> counts1;
    std::vector<char> output;  // lent to the output writer while a data set is written
    LayoutTexts texts[kLayoutCount];

    LayoutTexts& textsOf(Layout layout) { return texts[layoutIndex(layout)]; }
};

// The calling thread's own workspace.
ConversionWorkspace& threadWorkspace();

}  // namespace keldran
