#include "dataset/ColumnTexts.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <utility>

#include "dataset/HeldCounts.h"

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

void ColumnTexts::reset(const LayoutColumn& column, ColumnEnd end, std::size_t keyCount,
                        int16_t samplingTime, float resolution, bool withSlots) {
    set_ = true;
    if (!withSlots) {
        slots_.reset();
    } else if (!slots_ || keyCount_ != keyCount) {
        // calloc: zero pages from the system, touched only where written.
        slots_.reset(static_cast<Slot*>(std::calloc(keyCount, sizeof(Slot))));
        if (!slots_) throw std::bad_alloc();
        keyCount_ = keyCount;
        touched_ = {};
    } else {
        std::memset(slots_.get(), 0, keyCount * sizeof(Slot));
        touched_ = {-32768, 32767};
    }
    made_ = {};
    allKept_ = true;
    keptLength_ = 0;
    keptLengthsDiffer_ = false;
    column_ = column;
    end_ = end;
    samplingTime_ = samplingTime;
    tenthsPerSample_ =
        column.value == ColumnValue::time && column.writeTenths && timeTextIsOfTenths(samplingTime)
            ? static_cast<uint32_t>(samplingTime)
            : 0;
    resolutionBits_ = std::bit_cast<uint32_t>(resolution);
}

void ColumnTexts::zeroSlots(uint32_t low, uint32_t high) {
    std::memset(&slots_[low], 0, (high - low + 1) * sizeof(Slot));
}

namespace {

// Makes span hold low to high and calls each(from, to) on every part it adds.
// A span that ends apart from the new one takes the counts between as well:
// they stay one span, and those counts are only written or made once more.
template <class Each>
void extendSpan(CountSpan& span, int low, int high, Each each) {
    if (span.low > span.high) {
        each(low, high);
        span = {low, high};
        return;
    }
    if (low < span.low) {
        each(low, span.low - 1);
        span.low = low;
    }
    if (high > span.high) {
        each(span.high + 1, high);
        span.high = high;
    }
}

// The slot keys of counts low to high: one range, or two where they pass
// from negative (keys 32768 up) to zero and above.
template <class Each>
void forKeysOf(int low, int high, Each each) {
    const auto key = [](int count) { return static_cast<uint32_t>(static_cast<uint16_t>(count)); };
    if (low < 0 && high >= 0) {
        each(key(low), key(-1));
        each(0, key(high));
    } else {
        each(key(low), key(high));
    }
}

}  // namespace

void ColumnTexts::touchCounts(int low, int high, bool makeAll) {
    if (!slots_ || low > high) return;
    extendSpan(touched_, low, high, [this](int from, int to) {
        forKeysOf(from, to, [this](uint32_t a, uint32_t b) { zeroSlots(a, b); });
    });
    if (makeAll)
        extendSpan(made_, low, high, [this](int from, int to) {
            forKeysOf(from, to, [this](uint32_t a, uint32_t b) { makeMissing(a, b); });
        });
}

bool ColumnTexts::holds(const LayoutColumn& column, ColumnEnd end, int16_t samplingTime,
                        float resolution) const {
    if (!set_ || column_.write != column.write || column_.value != column.value ||
        std::memcmp(&end_, &end, sizeof end) != 0)
        return false;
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
    char text[kMaxNumberText] = {};
    const char* end = make(text, key);
    const auto length = static_cast<std::size_t>(end - text);
    std::memcpy(out, text, length);
    keep(key, text, length);
    return out + length;
}

void ColumnTexts::keep(uint32_t key, const char* text, std::size_t length) {
    if (length > kSlotText) {
        allKept_ = false;
        return;
    }
    Slot& slot = slots_[key];
    // The whole slot in one fixed copy: a copy of the text's own length is
    // a call, a fifth of making a data set's texts. What follows the text
    // is never read as text: lines advance by the length.
    std::memcpy(slot.text, text, kSlotText);
    slot.length = static_cast<uint8_t>(length);
    if (keptLength_ == 0) keptLength_ = slot.length;
    keptLengthsDiffer_ = keptLengthsDiffer_ || keptLength_ != slot.length;
}

void ColumnTexts::makeMissing(uint32_t low, uint32_t high) {
    char text[kMaxNumberText] = {};
    for (uint32_t key = low; key <= high; ++key)
        if (slots_[key].length == 0)
            keep(key, text, static_cast<std::size_t>(make(text, key) - text));
}

bool ColumnTexts::makeCountsOf(const int16_t* counts, int last) {
    if (!slots_) return false;
    char text[kMaxNumberText] = {};
    forEachHeldCount({counts, static_cast<std::size_t>(last)}, [&](int16_t count) {
        const uint32_t key = static_cast<uint16_t>(count);
        if (slots_[key].length == 0)
            keep(key, text, static_cast<std::size_t>(make(text, key) - text));
    });
    return allKept_;
}

// The same bytes as writeLine, with everything the loop reads held in locals:
// stores through char* could otherwise alter any member, so the compiler
// would read them all again after every store. The columns' keys are
// template arguments, so that a line's keys stay in registers. Lines::copy:
// every slot the lines read holds its text; Lines::copyFixed: and each
// column's texts have one length. Otherwise a column without slots (a time
// met for the first time) or a slot not yet made goes through put.
// The length's counts wander over most of their range in high sensitivity,
// so its slots miss the caches: the slot a few lines ahead is asked for
// early, and its miss overlaps the lines before it.
template <LayoutTexts::Lines How, int... Keys>
char* LayoutTexts::writeLinesOf(char* out, const char* limit, int& n, int last,
                                const int16_t* counts0, const int16_t* counts1) {
    constexpr int kColumns = sizeof...(Keys);
    constexpr int kKeyOf[] = {Keys...};
    constexpr bool CopyOnly = How != Lines::mayMake;
    constexpr int kLength = kColumns - 1;
    static_assert(kKeyOf[kLength] == static_cast<int>(ColumnValue::length));
    constexpr int kLinesAhead = 8;
    const ColumnTexts::Slot* slots[kColumns];
    uint8_t lengths[kColumns];
    for (int c = 0; c < kColumns; ++c) {
        slots[c] = columns_[c]->slots();
        lengths[c] = columns_[c]->keptLength();
    }
    int at = n;
    while (at <= last && out <= limit) {
        // Copied lines take at most kSlotText bytes a column, so this many
        // surely start at or below limit and need no check each.
        int stop = at;
        if constexpr (CopyOnly) {
            const auto room = (limit - out) / (kColumns * ColumnTexts::kSlotText);
            stop = std::min(last, at + static_cast<int>(room));
        }
        for (; at <= stop; ++at) {
            if (at + kLinesAhead <= last && (CopyOnly || slots[kLength]))
                __builtin_prefetch(
                    &slots[kLength][static_cast<uint16_t>(counts1[at + kLinesAhead - 1])]);
            const uint32_t keys[] = {static_cast<uint32_t>(at),
                                     static_cast<uint16_t>(counts0[at - 1]),
                                     static_cast<uint16_t>(counts1[at - 1])};
            for (int c = 0; c < kColumns; ++c) {
                const uint32_t key = keys[kKeyOf[c]];
                const ColumnTexts::Slot* slot = CopyOnly || slots[c] ? &slots[c][key] : nullptr;
                if (CopyOnly || (slot && slot->length != 0)) {
                    std::memcpy(out, slot, sizeof *slot);
                    out += How == Lines::copyFixed ? lengths[c] : slot->length;
                } else {
                    out = columns_[c]->put(out, key);
                }
            }
        }
    }
    n = at;
    return out;
}

template <int... Keys>
char* LayoutTexts::writeLinesFor(char* out, const char* limit, int& n, int last,
                                 const int16_t* counts0, const int16_t* counts1) {
    switch (lines_) {
        case Lines::mayMake:
            break;
        case Lines::copy:
            return writeLinesOf<Lines::copy, Keys...>(out, limit, n, last, counts0, counts1);
        case Lines::copyFixed:
            return writeLinesOf<Lines::copyFixed, Keys...>(out, limit, n, last, counts0, counts1);
    }
    return writeLinesOf<Lines::mayMake, Keys...>(out, limit, n, last, counts0, counts1);
}

char* LayoutTexts::writeLines(char* out, const char* limit, int& n, int last,
                              const int16_t* counts0, const int16_t* counts1) {
    constexpr auto time = static_cast<uint8_t>(ColumnValue::time);
    constexpr auto temperature = static_cast<uint8_t>(ColumnValue::temperature);
    constexpr auto length = static_cast<uint8_t>(ColumnValue::length);
    if (columnCount_ == 3 && keyOf_[0] == time && keyOf_[1] == temperature && keyOf_[2] == length)
        return writeLinesFor<time, temperature, length>(out, limit, n, last, counts0, counts1);
    if (columnCount_ == 2 && keyOf_[0] == temperature && keyOf_[1] == length)
        return writeLinesFor<temperature, length>(out, limit, n, last, counts0, counts1);
    for (; n <= last && out <= limit; ++n)
        out = writeLine(out, static_cast<int16_t>(n), counts0[n - 1], counts1[n - 1]);
    return out;
}

char* LayoutTexts::writeWatchedLine(char* out, int16_t n, int16_t count0, int16_t count1) {
    const uint32_t keys[] = {static_cast<uint16_t>(n), static_cast<uint16_t>(count0),
                             static_cast<uint16_t>(count1)};
    for (int c = 0; c < columnCount_; ++c) {
        ColumnTexts& column = *columns_[c];
        const uint32_t key = keys[keyOf_[c]];
        if (!watched_.keep[c]) {
            out = column.write(out, key);
            continue;
        }
        watched_.made[c] += column.keeps(key) ? 0 : 1;
        out = column.put(out, key);
    }
    if (++watched_.lines % kWatchedStretch == 0) {
        for (int c = 0; c < columnCount_; ++c) {
            watched_.keep[c] = watched_.keep[c] && watched_.made[c] <= kMostOfAStretch;
            watched_.made[c] = 0;
        }
    }
    return out;
}

namespace {

// The lowest and the highest of the counts.
std::pair<int16_t, int16_t> spanOf(const int16_t* counts, int last) {
    int16_t low = counts[0];
    int16_t high = counts[0];
    for (int i = 1; i < last; ++i) {
        low = std::min(low, counts[i]);
        high = std::max(high, counts[i]);
    }
    return {low, high};
}

}  // namespace

void LayoutTexts::touchSlotsOf(const int16_t* counts0, const int16_t* counts1, int last) {
    lines_ = Lines::mayMake;
    if (last < 1) return;
    bool copyOnly = true;
    bool fixed = true;
    for (int c = 0; c < columnCount_; ++c) {
        ColumnTexts& column = *columns_[c];
        std::pair<int, int> span{1, last};  // the time's key is n
        if (keyOf_[c] != static_cast<uint8_t>(ColumnValue::time))
            span = spanOf(
                keyOf_[c] == static_cast<uint8_t>(ColumnValue::temperature) ? counts0 : counts1,
                last);
        // A span not much wider than the samples is made in order:
        // neighbouring values' texts come faster than texts in the order
        // the samples ask for them, and the lines then only copy. A table's
        // first data set makes only the counts it holds, in the same order.
        const bool inOrder = span.second - span.first < 2 * last;
        if (inOrder && keyOf_[c] != static_cast<uint8_t>(ColumnValue::time) && column.madeNone()) {
            column.touchCounts(span.first, span.second, false);
            const bool kept = column.makeCountsOf(
                keyOf_[c] == static_cast<uint8_t>(ColumnValue::temperature) ? counts0 : counts1,
                last);
            copyOnly = copyOnly && kept;
        } else {
            column.touchCounts(span.first, span.second, inOrder);
            copyOnly = copyOnly && column.keepsAll(span.first, span.second);
        }
        fixed = fixed && column.keptLength() != 0;
    }
    if (copyOnly) lines_ = fixed ? Lines::copyFixed : Lines::copy;
}

void LayoutTexts::choose(int c, const LayoutColumn& column, ColumnEnd end,
                         const ScaleInputs& inputs) {
    ColumnTexts* tables = tables_[c];
    int chosen = -1;
    for (int t = 0; t < kKeptTables && chosen < 0; ++t)
        if (tables[t].holds(column, end, inputs.samplingTime, inputs.resolution)) chosen = t;
    const bool holds = chosen >= 0;
    if (!holds) {
        chosen = 0;
        for (int t = 1; t < kKeptTables; ++t)
            if (lastUse_[c][t] < lastUse_[c][chosen]) chosen = t;
    }
    lastUse_[c][chosen] = ++uses_;
    ColumnTexts& texts = tables[chosen];
    // Counts repeat within a data set, n only from one data set to the
    // next: the time's slots pay only from the second data set on.
    const bool withSlots = column.value != ColumnValue::time || holds;
    if (!holds || withSlots != texts.hasSlots())
        texts.reset(column, end, keyCountOf(column.value), inputs.samplingTime, inputs.resolution,
                    withSlots);
    columns_[c] = &texts;
}

void LayoutTexts::prepare(Layout layout, const ScaleInputs& inputs) {
    const LayoutWriters& writers = writersOf(layout);
    columnCount_ = writers.columnCount;
    lines_ = Lines::mayMake;
    watched_ = {};
    std::fill(std::begin(watched_.keep), std::end(watched_.keep), true);
    for (int c = 0; c < columnCount_; ++c) {
        const ColumnEnd end = c + 1 < columnCount_ ? ColumnEnd{{writers.separator, 0}, 1}
                                                   : ColumnEnd{{'\r', '\n'}, 2};
        const LayoutColumn& column = writers.columns[c];
        keyOf_[c] = static_cast<uint8_t>(column.value);
        choose(c, column, end, inputs);
    }
}

}  // namespace keldran
