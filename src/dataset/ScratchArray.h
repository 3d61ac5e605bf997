// A buffer whose elements are always written before they are read. Unlike a
// vector it does not zero what it grows by, so each fresh page is touched
// once, by the code that fills it, instead of twice.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace keldran {

template <class T>
class ScratchArray {
  public:
    T* data() { return elements_.get(); }
    const T* data() const { return elements_.get(); }
    std::size_t size() const { return size_; }

    // At least `count` elements; what they held before is not kept.
    void ensureSize(std::size_t count) {
        if (size_ >= count) return;
        elements_ = std::make_unique_for_overwrite<T[]>(count);
        size_ = count;
    }
    void release() {
        elements_.reset();
        size_ = 0;
    }
    void swap(ScratchArray& other) noexcept {
        std::swap(elements_, other.elements_);
        std::swap(size_, other.size_);
    }

  private:
    std::unique_ptr<T[]> elements_;
    std::size_t size_ = 0;
};

}  // namespace keldran
