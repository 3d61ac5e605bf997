#include "dataset/ColumnTexts.h"

#include <algorithm>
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
        touchedLow_ = 1;
        touchedHigh_ = 0;
    } else {
        std::memset(slots_.get(), 0, keyCount * sizeof(Slot));
        touchedLow_ = 0;
        touchedHigh_ = static_cast<uint32_t>(keyCount - 1);
    }
    madeLow_ = 1;
    madeHigh_ = 0;
    column_ = column;
    samplingTime_ = samplingTime;
    tenthsPerSample_ = column.value == ColumnValue::time && column.writeTenths &&
                               sampleTimeIsWholeTenths(samplingTime)
                           ? static_cast<uint32_t>(samplingTime)
                           : 0;
    resolutionBits_ = std::bit_cast<uint32_t>(resolution);
}

void ColumnTexts::zeroSlots(uint32_t low, uint32_t high) {
    std::memset(&slots_[low], 0, (high - low + 1) * sizeof(Slot));
}

void ColumnTexts::touchKeys(uint32_t low, uint32_t high, bool makeAll) {
    if (!slots_ || low > high || high >= keyCount_) return;
    touchSlots(low, high);
    if (makeAll) makeTexts(low, high);
}

void ColumnTexts::touchSlots(uint32_t low, uint32_t high) {
    if (touchedLow_ > touchedHigh_) {
        zeroSlots(low, high);
        touchedLow_ = low;
        touchedHigh_ = high;
        return;
    }
    // Zeroed slots are only texts to make again, so the span between the
    // ranges may be zeroed too: the touched keys stay one range.
    if (low < touchedLow_) {
        zeroSlots(low, touchedLow_ - 1);
        touchedLow_ = low;
    }
    if (high > touchedHigh_) {
        zeroSlots(touchedHigh_ + 1, high);
        touchedHigh_ = high;
    }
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
    keep(key, text, length);
    return out + length;
}

void ColumnTexts::keep(uint32_t key, const char* text, std::size_t length) {
    if (length < 1 || length > kSlotText) return;
    Slot& slot = slots_[key];
    std::memcpy(slot.text, text, length);
    slot.length = static_cast<uint8_t>(length);
}

void ColumnTexts::makeMissing(uint32_t low, uint32_t high) {
    char text[kMaxNumberText];
    for (uint32_t key = low; key <= high; ++key)
        if (slots_[key].length == 0) keep(key, text, static_cast<std::size_t>(make(text, key) - text));
}

// Keys madeLow_ to madeHigh_ have their texts (or have texts too long to
// keep): the next data set over the same counts makes only what it adds.
void ColumnTexts::makeTexts(uint32_t low, uint32_t high) {
    const bool meets = madeLow_ <= madeHigh_ && low <= madeHigh_ + 1 && madeLow_ <= high + 1;
    if (!meets) {
        makeMissing(low, high);
        if (madeLow_ > madeHigh_ || high - low > madeHigh_ - madeLow_) {
            madeLow_ = low;
            madeHigh_ = high;
        }
        return;
    }
    if (low < madeLow_) {
        makeMissing(low, madeLow_ - 1);
        madeLow_ = low;
    }
    if (high > madeHigh_) {
        makeMissing(madeHigh_ + 1, high);
        madeHigh_ = high;
    }
}

// The same bytes as writeLine, with everything the loop reads held in locals:
// stores through char* could otherwise alter any member, so the compiler
// would read them all again after every store. The columns' keys are
// template arguments, so that a line's keys stay in registers. A column
// without slots (a time met for the first time) makes each text through put.
template <int... Keys>
char* LayoutTexts::writeLinesOf(char* out, const char* limit, int& n, int last,
                                const int16_t* counts0, const int16_t* counts1) {
    constexpr int kColumns = sizeof...(Keys);
    constexpr int kKeyOf[] = {Keys...};
    const ColumnTexts::Slot* slots[kColumns];
    for (int c = 0; c < kColumns; ++c) slots[c] = columns_[c].slots();
    const char separator = separator_;
    int at = n;
    for (; at <= last && out <= limit; ++at) {
        const uint32_t keys[] = {static_cast<uint32_t>(at), static_cast<uint16_t>(counts0[at - 1]),
                                 static_cast<uint16_t>(counts1[at - 1])};
        for (int c = 0; c < kColumns; ++c) {
            const uint32_t key = keys[kKeyOf[c]];
            const ColumnTexts::Slot* slot = slots[c] ? &slots[c][key] : nullptr;
            if (slot && slot->length != 0) {
                std::memcpy(out, slot, sizeof *slot);
                out += slot->length;
            } else {
                out = columns_[c].put(out, key);
            }
            *out++ = c + 1 < kColumns ? separator : '\r';
        }
        *out++ = '\n';
    }
    n = at;
    return out;
}

char* LayoutTexts::writeLines(char* out, const char* limit, int& n, int last,
                              const int16_t* counts0, const int16_t* counts1) {
    constexpr auto time = static_cast<uint8_t>(ColumnValue::time);
    constexpr auto temperature = static_cast<uint8_t>(ColumnValue::temperature);
    constexpr auto length = static_cast<uint8_t>(ColumnValue::length);
    if (columnCount_ == 3 && keyOf_[0] == time && keyOf_[1] == temperature && keyOf_[2] == length)
        return writeLinesOf<time, temperature, length>(out, limit, n, last, counts0, counts1);
    if (columnCount_ == 2 && keyOf_[0] == temperature && keyOf_[1] == length)
        return writeLinesOf<temperature, length>(out, limit, n, last, counts0, counts1);
    for (; n <= last && out <= limit; ++n)
        out = writeLine(out, static_cast<int16_t>(n), counts0[n - 1], counts1[n - 1]);
    return out;
}

namespace {

// The keys of counts from low to high: one range, or two where they pass
// from negative (keys 32768 up) to zero and above.
template <class Touch>
void touchCountKeys(const int16_t* counts, int last, Touch touch) {
    int16_t low = counts[0];
    int16_t high = counts[0];
    for (int i = 1; i < last; ++i) {
        low = std::min(low, counts[i]);
        high = std::max(high, counts[i]);
    }
    const auto key = [](int16_t count) { return static_cast<uint32_t>(static_cast<uint16_t>(count)); };
    if (low < 0 && high >= 0) {
        touch(key(low), key(-1));
        touch(0, key(high));
    } else {
        touch(key(low), key(high));
    }
}

}  // namespace

void LayoutTexts::touchKeysOf(const int16_t* counts0, const int16_t* counts1, int last) {
    if (last < 1) return;
    for (int c = 0; c < columnCount_; ++c) {
        ColumnTexts& column = columns_[c];
        // A span of keys not much wider than the samples is made in order:
        // neighbouring values' texts come faster than texts in the order
        // the samples ask for them, and the lines then only copy.
        const auto touch = [&column, last](uint32_t low, uint32_t high) {
            column.touchKeys(low, high, high - low < 2 * static_cast<uint32_t>(last));
        };
        switch (static_cast<ColumnValue>(keyOf_[c])) {
            case ColumnValue::time:
                touch(1, static_cast<uint32_t>(last));
                break;
            case ColumnValue::temperature:
                touchCountKeys(counts0, last, touch);
                break;
            case ColumnValue::length:
                touchCountKeys(counts1, last, touch);
                break;
        }
    }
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
