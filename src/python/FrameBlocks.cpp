#include "python/FrameBlocks.h"

#include <mutex>
#include <new>
#include <vector>

namespace keldran::python {

namespace {

// Enough for the frames of a loop over data sets and a few threads; 6 MB
// at most for the largest data sets.
constexpr std::size_t kKeptBlocks = 4;

std::mutex keptLock;
std::vector<FrameBlock>& keptBlocks() {
    // Never destroyed: frames may be let go of while the interpreter ends.
    static auto* kept = [] {
        auto* blocks = new std::vector<FrameBlock>;
        blocks->reserve(kKeptBlocks);  // giving back never allocates
        return blocks;
    }();
    return *kept;
}

}  // namespace

FrameBlock takeFrameBlock(std::size_t bytes) {
    {
        const std::lock_guard<std::mutex> locked(keptLock);
        std::vector<FrameBlock>& kept = keptBlocks();
        // Not one far larger than asked: a small frame would hold it all.
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].capacity >= bytes && kept[i].capacity / 2 <= bytes) {
                const FrameBlock block = kept[i];
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
                return block;
            }
        }
    }
    return {::operator new(bytes), bytes};
}

void giveBackFrameBlock(FrameBlock block) {
    {
        const std::lock_guard<std::mutex> locked(keptLock);
        std::vector<FrameBlock>& kept = keptBlocks();
        if (kept.size() < kKeptBlocks) {
            kept.push_back(block);
            return;
        }
    }
    ::operator delete(block.data);
}

}  // namespace keldran::python
