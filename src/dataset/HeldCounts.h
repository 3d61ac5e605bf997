// The distinct counts a data set's samples hold, in the counts' order: texts
// kept by count are made each once, beside their neighbours' slots.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace keldran {

// Calls each(count) once for every count in `counts`, from the lowest up.
template <class Each>
void forEachHeldCount(std::span<const int16_t> counts, Each each) {
    // A bit per count, its sign bit flipped: the words' order is the counts'.
    constexpr std::size_t kWords = 65536 / 64;
    uint64_t held[kWords] = {};
    for (const int16_t count : counts) {
        const unsigned bit = static_cast<uint16_t>(count) ^ 0x8000u;
        held[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    for (std::size_t word = 0; word < kWords; ++word)
        for (uint64_t bits = held[word]; bits != 0; bits &= bits - 1) {
            const auto bit =
                static_cast<unsigned>(word * 64) + static_cast<unsigned>(std::countr_zero(bits));
            each(static_cast<int16_t>(static_cast<uint16_t>(bit ^ 0x8000u)));
        }
}

}  // namespace keldran
