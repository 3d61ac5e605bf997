// Memory for the columns of the frames the module makes. A fresh block's
// pages are each faulted in when first written, which took longer than
// making the columns; a block a frame lets go of is kept for the next one,
// a few at most.
#pragma once

#include <cstddef>

namespace keldran::python {

struct FrameBlock {
    void* data = nullptr;
    std::size_t capacity = 0;  // bytes
};

// A block of `bytes` or more, its contents left as they were. Throws
// std::bad_alloc. Safe on several threads at once, as is giving back.
FrameBlock takeFrameBlock(std::size_t bytes);
// Keeps the block for a later take, or frees it when enough are kept.
void giveBackFrameBlock(FrameBlock block);

}  // namespace keldran::python
