// The texts of a layout's file columns, each computed once. A column's text
// depends only on one key (n for the time, a channel's count otherwise) and
// the scale inputs, so a table of at most 65536 texts per column, filled as
// keys come, turns most lines into copies and is exact by construction: a
// text is what the column's writer made of that key's value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "dataset/SampleLines.h"
#include "dataset/SampleScaling.h"

namespace keldran {

// Counts (or sample numbers) low to high, in their own order: the slot keys
// of the negative ones come after those of the others. Empty while low > high.
struct CountSpan {
    int low = 1;
    int high = 0;
};

// What follows a column's text in its line: the separator, or CR LF after
// the last column.
struct ColumnEnd {
    char bytes[2];
    uint8_t length;
};

// One column's texts by key, each with the column's end. Not shared: each
// conversion thread has its own.
class ColumnTexts {
  public:
    static constexpr std::size_t kSlotText = 15;  // longer texts are made each time

    // Keys 0 to keyCount - 1; the slots are taken from the system only as
    // they are first written. Without slots every text is made afresh.
    void reset(const LayoutColumn& column, ColumnEnd end, std::size_t keyCount,
               int16_t samplingTime, float resolution, bool withSlots);
    bool holds(const LayoutColumn& column, ColumnEnd end, int16_t samplingTime,
               float resolution) const;
    bool hasSlots() const { return slots_ != nullptr; }

    // Writes the slots of the counts (or sample numbers) low to high before
    // any of them is read. A fresh page that is read first and written then
    // faults twice, and in a process of several workers the second fault
    // stops every worker to flush its view of the memory. Slots already
    // written keep their texts; with makeAll every text of them is made now.
    void touchCounts(int low, int high, bool makeAll);

    // True before this table has made any text since its reset.
    // (Every text made is kept, or marks the table as holding one too long.)
    bool madeNone() const { return keptLength_ == 0 && allKept_; }
    // Makes the texts of the counts the samples hold, in the order of the
    // counts, each once, after touchCounts over their span. A table's first
    // data set makes only these, not every count of its span: a noisy
    // length in high sensitivity holds 20,000 of the 55,000 counts between
    // its extremes. True when each is then kept, so that lines only copy.
    bool makeCountsOf(const int16_t* counts, int last);

    // True when every text of the counts low to high is in its slot, so
    // that the lines need only copy them.
    bool keepsAll(int low, int high) const {
        return slots_ && allKept_ && made_.low <= low && high <= made_.high;
    }

    // The one length (with the column's end) of every text kept since the
    // last reset, or 0 once two of them differ. Lines that only copy such
    // texts place each column at a fixed offset: the next line's place no
    // longer waits for the last slot's length to be read.
    uint8_t keptLength() const { return keptLengthsDiffer_ ? 0 : keptLength_; }

    // The text of `key` and the column's end, copied to out, which has room
    // for kSlotText + 1 bytes beyond them; returns their end.
    char* put(char* out, uint32_t key) {
        if (!slots_) return make(out, key);
        const Slot& slot = slots_[key];
        if (slot.length == 0) return fill(out, key);
        std::memcpy(out, slot.text, sizeof slot);  // one 16-byte copy
        return out + slot.length;
    }

    // Whether put of key copies a kept text rather than making it.
    bool keeps(uint32_t key) const { return slots_ && slots_[key].length != 0; }
    // The text of key made afresh and the column's end, as put writes them.
    char* write(char* out, uint32_t key) const { return make(out, key); }

    struct Slot {
        char text[kSlotText];
        uint8_t length;  // with the column's end; 0: not yet made
    };
    // The slots for a loop of the caller's own (null without slots); a slot of
    // length 0 is made through put.
    const Slot* slots() const { return slots_.get(); }

  private:
    struct FreeSlots {
        void operator()(Slot* slots) const;
    };

    char* fill(char* out, uint32_t key);
    float valueOf(uint32_t key) const;
    char* make(char* out, uint32_t key) const {
        out = tenthsPerSample_ != 0 ? column_.writeTenths(out, tenthsPerSample_ * (key - 1))
                                    : column_.write(out, valueOf(key));
        std::memcpy(out, end_.bytes, sizeof end_.bytes);
        return out + end_.length;
    }

    void zeroSlots(uint32_t low, uint32_t high);
    void keep(uint32_t key, const char* text, std::size_t length);
    void makeMissing(uint32_t low, uint32_t high);

    std::unique_ptr<Slot[], FreeSlots> slots_;
    CountSpan touched_;       // slots written
    CountSpan made_;          // texts made (or too long to keep)
    bool allKept_ = true;     // no text of made_ too long for its slot
    uint8_t keptLength_ = 0;  // of the first text kept
    bool keptLengthsDiffer_ = false;
    bool set_ = false;
    std::size_t keyCount_ = 0;
    LayoutColumn column_{};
    ColumnEnd end_{};
    int16_t samplingTime_ = 0;
    uint32_t tenthsPerSample_ = 0;  // a time made from whole tenths; 0 otherwise
    uint32_t resolutionBits_ = 0;
};

static_assert(static_cast<int>(ColumnValue::time) == 0 &&
              static_cast<int>(ColumnValue::temperature) == 1 &&
              static_cast<int>(ColumnValue::length) == 2);  // the keys of writeLine

// The columns of one layout at one set of scale inputs.
class LayoutTexts {
  public:
    // Makes the tables fit layout and inputs; tables that still fit keep
    // their texts (the temperature's always, the time's for the same
    // SamplingTime, the length's for the same Resolution, each among the
    // last kKeptTables of them).
    void prepare(Layout layout, const ScaleInputs& inputs);

    // The bytes of writeSampleLine(out, scaleSample(n, count0, count1,
    // inputs), layout); out has room for kMaxSampleLineBytes.
    char* writeLine(char* out, int16_t n, int16_t count0, int16_t count1) {
        const uint32_t keys[] = {static_cast<uint16_t>(n), static_cast<uint16_t>(count0),
                                 static_cast<uint16_t>(count1)};
        for (int c = 0; c < columnCount_; ++c) out = columns_[c]->put(out, keys[keyOf_[c]]);
        return out;
    }

    // writeLine for lines written one at a time as their samples are read
    // (a watched conversion). A column keeps its texts until most of those
    // of a stretch of lines had to be made: counts that seldom repeat (the
    // length's in high sensitivity) only miss the caches in their slots, so
    // from then on that column's texts are made for each line.
    char* writeWatchedLine(char* out, int16_t n, int16_t count0, int16_t count1);

    // Touches the slots samples 1 to last will use (ColumnTexts::touchCounts)
    // and notes whether their lines need only copy texts.
    void touchSlotsOf(const int16_t* counts0, const int16_t* counts1, int last);

    // The lines of samples n, n + 1, ... up to last while out stays at or
    // below limit; n is left at the first sample not written.
    char* writeLines(char* out, const char* limit, int& n, int last, const int16_t* counts0,
                     const int16_t* counts1);

  private:
    // How the lines take their texts: made where not kept, only copied, or
    // copied with every column of one length.
    enum class Lines : uint8_t { mayMake, copy, copyFixed };
    template <Lines How, int... Keys>
    char* writeLinesOf(char* out, const char* limit, int& n, int last, const int16_t* counts0,
                       const int16_t* counts1);
    template <int... Keys>
    char* writeLinesFor(char* out, const char* limit, int& n, int last, const int16_t* counts0,
                        const int16_t* counts1);

    // A batch mixes sampling times and sensitivities: each column keeps the
    // tables of its last few inputs, the least recently used one made anew.
    // A table's memory is taken only as it is written (the time's for at
    // most kSampleKeys slots, the others' for the counts met), so this many
    // cost nothing until a batch has as many sampling times.
    static constexpr int kKeptTables = 8;
    void choose(int column, const LayoutColumn& writer, ColumnEnd end, const ScaleInputs& inputs);

    ColumnTexts tables_[kMaxLayoutColumns][kKeptTables];
    uint32_t lastUse_[kMaxLayoutColumns][kKeptTables] = {};
    uint32_t uses_ = 0;
    static constexpr uint32_t kWatchedStretch = 256;
    static constexpr uint32_t kMostOfAStretch = kWatchedStretch * 3 / 4;
    struct Watched {
        uint32_t lines = 0;
        uint32_t made[kMaxLayoutColumns] = {};
        bool keep[kMaxLayoutColumns] = {};
    };
    Watched watched_;  // of the lines since prepare

    ColumnTexts* columns_[kMaxLayoutColumns] = {};
    uint8_t keyOf_[kMaxLayoutColumns] = {};
    int columnCount_ = 0;
    Lines lines_ = Lines::mayMake;  // for the lines of the data set
};

}  // namespace keldran
