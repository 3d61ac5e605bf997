#include "dataset/ColumnTexts.h"

#include <bit>
#include <cstdlib>
#include <new>

namespace keldran {

namespace {

constexpr std::size_t kCountKeys = 65536;   // every 16-bit count
constexpr std::size_t kSampleKeys = 32768;  // n is 1 to 32767

std::size_t keyCountOf(ColumnValue value) {
    return value == ColumnValue::time ? kSampleKeys : kCountKeys;
}

}  // namespace

void ColumnTexts::FreeSlots::operator()(Slot* slots) const {
    std::free(slots);
}

void ColumnTexts::reset(const LayoutColumn& column, std::size_t keyCount, int16_t samplingTime,
                        float resolution, bool withSlots) {
    set_ = true;
    if (!withSlots) {
        slots_.reset();
    } else if (!slots_ || keyCount_ != keyCount) {
        // calloc: zero pages from the system, touched only where written.
        slots_.reset(static_cast<Slot*>(std::calloc(keyCount, sizeof(Slot))));
        if (!slots_) throw std::bad_alloc();
        keyCount_ = keyCount;
    } else {
        std::memset(slots_.get(), 0, keyCount * sizeof(Slot));
    }
    column_ = column;
    samplingTime_ = samplingTime;
    tenthsPerSample_ = column.value == ColumnValue::time && column.writeTenths &&
                               sampleTimeIsWholeTenths(samplingTime)
                           ? static_cast<uint32_t>(samplingTime)
                           : 0;
    resolutionBits_ = std::bit_cast<uint32_t>(resolution);
}

bool ColumnTexts::holds(const LayoutColumn& column, int16_t samplingTime, float resolution) const {
    if (!set_ || column_.write != column.write || column_.value != column.value) return false;
    switch (column.value) {
        case ColumnValue::time:
            return samplingTime_ == samplingTime;
        case ColumnValue::temperature:
            return true;
        case ColumnValue::length:
            break;
    }
    return resolutionBits_ == std::bit_cast<uint32_t>(resolution);
}

float ColumnTexts::valueOf(uint32_t key) const {
    const auto k = static_cast<int16_t>(static_cast<uint16_t>(key));
    switch (column_.value) {
        case ColumnValue::time:
            return sampleTime(k, samplingTime_);
        case ColumnValue::temperature:
            return sampleTemperature(k);
        case ColumnValue::length:
            break;
    }
    return sampleLength(k, std::bit_cast<float>(resolutionBits_));
}

char* ColumnTexts::fill(char* out, uint32_t key) {
    char text[kMaxNumberText];
    const char* end = make(text, key);
    const auto length = static_cast<std::size_t>(end - text);
    std::memcpy(out, text, length);
    if (length >= 1 && length <= kSlotText) {
        Slot& slot = slots_[key];
        std::memcpy(slot.text, text, length);
        slot.length = static_cast<uint8_t>(length);
    }
    return out + length;
}

// The same bytes as writeLine, with everything the loop reads held in locals:
// stores through char* could otherwise alter any member, so the compiler
// would read them all again after every store.
template <int Columns>
char* LayoutTexts::writeLinesOf(char* out, const char* limit, int& n, int last,
                                const int16_t* counts0, const int16_t* counts1) {
    const ColumnTexts::Slot* slots[Columns];
    uint8_t keyOf[Columns];
    for (int c = 0; c < Columns; ++c) {
        slots[c] = columns_[c].slots();
        keyOf[c] = keyOf_[c];
    }
    const char separator = separator_;
    int at = n;
    for (; at <= last && out <= limit; ++at) {
        const uint32_t keys[] = {static_cast<uint32_t>(at), static_cast<uint16_t>(counts0[at - 1]),
                                 static_cast<uint16_t>(counts1[at - 1])};
        for (int c = 0; c < Columns; ++c) {
            const uint32_t key = keys[keyOf[c]];
            const ColumnTexts::Slot& slot = slots[c][key];
            if (slot.length != 0) {
                std::memcpy(out, &slot, sizeof slot);
                out += slot.length;
            } else {
                out = columns_[c].put(out, key);
            }
            *out++ = c + 1 < Columns ? separator : '\r';
        }
        *out++ = '\n';
    }
    n = at;
    return out;
}

char* LayoutTexts::writeLines(char* out, const char* limit, int& n, int last,
                              const int16_t* counts0, const int16_t* counts1) {
    bool allSlots = true;
    for (int c = 0; c < columnCount_; ++c) allSlots = allSlots && columns_[c].hasSlots();
    if (allSlots && columnCount_ == 3)
        return writeLinesOf<3>(out, limit, n, last, counts0, counts1);
    if (allSlots && columnCount_ == 2)
        return writeLinesOf<2>(out, limit, n, last, counts0, counts1);
    for (; n <= last && out <= limit; ++n)
        out = writeLine(out, static_cast<int16_t>(n), counts0[n - 1], counts1[n - 1]);
    return out;
}

void LayoutTexts::prepare(Layout layout, const ScaleInputs& inputs) {
    const LayoutWriters& writers = writersOf(layout);
    columnCount_ = writers.columnCount;
    separator_ = writers.separator;
    for (int c = 0; c < columnCount_; ++c) {
        const LayoutColumn& column = writers.columns[c];
        keyOf_[c] = static_cast<uint8_t>(column.value);
        ColumnTexts& texts = columns_[c];
        const bool holds = texts.holds(column, inputs.samplingTime, inputs.resolution);
        // Counts repeat within a data set, n only from one data set to the
        // next: the time's slots pay only from the second data set on.
        const bool withSlots = column.value != ColumnValue::time || holds;
        if (!holds || withSlots != texts.hasSlots())
            texts.reset(column, keyCountOf(column.value), inputs.samplingTime, inputs.resolution,
                        withSlots);
    }
}

}  // namespace keldran
