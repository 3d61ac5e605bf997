// The CSV export: UTF-8, LF line ends, a header row, then one row per sample.
// Every field is a number or empty, so no field ever needs quoting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/MeasurementHeader.h"
#include "dataset/SampleScaling.h"
#include "export/ShortestText.h"

namespace keldran {

inline constexpr std::string_view kCsvHeaderLine =
    "sample,time_s,temperature_K,temperature_C,length_change_um,strain\n";

// Room that one row may take: six digits with a sign, the fixed time, two
// singles, the Celsius text, a double, five commas and the line end, and 48
// bytes that CsvRowWriter's copies may write beyond the row.
inline constexpr std::size_t kMaxCsvRowBytes =
    6 + kMaxFixedFloatText + 2 * kMaxFloatText + kMaxCelsiusText + kMaxDoubleText + 6 + 48;

// The two derived columns of a sample, from the texts of the values they
// derive from, so that a reader of the CSV can repeat them: the exact
// decimal difference of the kelvin text and 273.15 ...
double temperatureCelsius(const SamplePoint& p);
// ... and the double quotient of the length's text and initialLengthUm;
// only meaningful when initialLengthUm > 0.
double strainOf(const SamplePoint& p, int16_t initialLengthUm);
// The same of the length's doubleOfShortestText, where it is made already.
double strainOfLength(double lengthOfText, int16_t initialLengthUm);

// Writes the rows of one data set, each at an `out` with room for
// kMaxCsvRowBytes; returns the row's end. The strain field is empty when
// initialLengthUm is 0 or negative. Every field but the sample number
// depends on one key and few inputs, and a run meets each count many times:
// each text is made once and copied after that. The texts stay across data
// sets where their inputs do: the temperature's always, the length's and its
// value for the last few resolutions, the time's for the last few sampling
// times; the strain's for one data set.
class CsvRowWriter {
  public:
    CsvRowWriter() = default;
    CsvRowWriter(const CsvRowWriter&) = delete;
    CsvRowWriter& operator=(const CsvRowWriter&) = delete;

    // The writer of a data set of these inputs, called before its first
    // row; a time of whole tenths of a second (sampleTimeIsWholeTenths) is
    // written from n with no single taken apart.
    void restart(const ScaleInputs& inputs, int16_t initialLengthUm);
    // The row of sample n of these counts: that of
    // writeCsvRow(scaleSample(n, count0, count1, inputs), initialLengthUm).
    char* write(char* out, int16_t n, int16_t count0, int16_t count1);
    // Makes the texts of these length counts (the data set's, or some of
    // them) ahead of the rows, in the counts' order, so that the rows find
    // a count's neighbours beside it. Optional: write makes what is missing.
    void makeAhead(std::span<const int16_t> counts1);

    // The texts by key (a count's bits, or n), each in a slot of its own
    // beside its neighbours' and copied whole: the row's room holds a slot
    // beyond its end. A text too long for its slot is made each time.
    template <std::size_t Bytes>
    class KeyTexts {
      public:
        // make(out) writes the key's text at out and returns its end.
        template <class Make>
        char* copy(char* out, uint16_t key, Make make);
        void clear();

      private:
        struct Slot {
            char text[Bytes - 1];
            uint8_t length;  // 0: not made
        };
        struct FreeSlots {
            void operator()(Slot* slots) const { std::free(slots); }
        };
        std::unique_ptr<Slot[], FreeSlots> slots_;  // 65536, from the first text
        std::vector<uint16_t> made_;                // the slots written
    };

    // The same for texts of one data set alone: the slots in the order they
    // were made, so that a run's first texts take few fresh pages, and
    // kept for the next data set, cleared.
    template <std::size_t Bytes>
    class MadeTexts {
      public:
        template <class Make>
        char* copy(char* out, uint16_t key, Make make);
        // Makes the text of each count not made yet, in increasing order.
        template <class Make>
        void makeInOrder(std::span<const int16_t> counts, Make make);
        void clear();

      private:
        struct Slot {
            char text[Bytes - 1];
            uint8_t length;
        };
        struct FreeIndex {
            void operator()(uint32_t* index) const { std::free(index); }
        };
        void allocate();
        void store(uint16_t key, const char* text, std::size_t length);

        std::unique_ptr<uint32_t[], FreeIndex> index_;  // 65536: 0, or the slot's place + 1
        std::vector<Slot> slots_;
        std::vector<uint16_t> made_;  // the keys of slots_
    };

  private:
    // The length's texts of one resolution and the values they read back
    // as, which the strain is the quotient of.
    struct LengthTexts {
        KeyTexts<16> texts;
        struct FreeValues {
            void operator()(double* values) const { std::free(values); }
        };
        std::unique_ptr<double[], FreeValues> values;  // 65536, by count
        void clear() { texts.clear(); }
    };

    // A few tables of one kind, each made for one input (a sampling time, a
    // resolution's bits), the least recently used one cleared for a new one.
    template <class Table>
    struct KeptTables {
        static constexpr int kKept = 8;
        Table tables[kKept];
        uint32_t inputs[kKept] = {};
        uint32_t lastUse[kKept] = {};
        bool used[kKept] = {};
        uint32_t uses = 0;
        Table& of(uint32_t input);
    };

    // The length's text of count1 at out, its value in `value`.
    char* copyLength(char* out, int16_t count1, double& value);
    // The length's text of count1, a comma and the strain's.
    char* writeLengthStrain(char* out, int16_t count1);

    ScaleInputs inputs_;
    int16_t initialLengthUm_ = 0;
    uint32_t tenthsPerSample_ = 0;          // 0: the time through writeShortestFixed
    KeyTexts<32> temperatures_;             // temperature_K,temperature_C by count
    KeptTables<LengthTexts> lengthTables_;  // length_change_um by count, per resolution
    KeptTables<KeyTexts<16>> timeTables_;   // time_s by n, per sampling time
    LengthTexts* lengths_ = nullptr;
    KeyTexts<16>* times_ = nullptr;
    // length_change_um,strain by count, for this data set only: one slot
    // for both, the strain made from the length's value where it is first met.
    MadeTexts<48> lengthStrains_;
};

// What writeShortestFixed writes for the single of tenths / 10 seconds, for
// tenths a multiple of 5 below 2^24 (a half or whole second, which a single
// holds exactly), from the integer alone.
char* writeTenthsFixed(char* out, uint32_t tenths);

// One row on its own, as CsvRowWriter writes it.
char* writeCsvRow(char* out, const SamplePoint& p, int16_t initialLengthUm);

void appendCsvHeader(std::string& out);
void appendCsvRow(std::string& out, const SamplePoint& p, int16_t initialLengthUm);

// The CSV's punctuation: commas and decimal points, or for a spreadsheet set
// to a decimal comma (Excel in much of Europe) semicolons and decimal commas.
enum class CsvDialect { comma, excelSemicolon };

// The row or header line [begin, end) in the dialect, in place.
void toDialect(char* begin, char* end, CsvDialect dialect);

// Writes the CSV of a whole data set into outputFd (owned by the caller, who
// closes it): samples 1 to header.MeasDataPoint read from both channel files
// as the conversion reads them (records past a file's end read as zero).
// Raises the same Failures as convertDataSet.
void exportCsvDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                      const std::string& channel1Path, int outputFd, const std::string& outputName,
                      CsvDialect dialect = CsvDialect::comma);

}  // namespace keldran
