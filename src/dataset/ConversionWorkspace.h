// What one conversion thread keeps from one data set to the next: the count
// and output buffers and the column texts. Nothing in it is shared, so
// threads that each use their own convert at once without locks.
#pragma once

#include <cstdint>
#include "dataset/ColumnTexts.h"
#include "dataset/SampleLines.h"
#include "dataset/ScratchArray.h"

namespace keldran {

struct ConversionWorkspace {
    ScratchArray<int16_t> counts0;
    ScratchArray<int16_t> counts1;
    ScratchArray<char> output;  // lent to the output writer while a data set is written
    LayoutTexts texts[kLayoutCount];

    LayoutTexts& textsOf(Layout layout) { return texts[layoutIndex(layout)]; }
};

// The calling thread's own workspace. A thread that ends gives it back for
// the next one; workspaces are never freed, so the process does not unmap
// its large buffers one by one just before it exits.
ConversionWorkspace& threadWorkspace();

}  // namespace keldran
