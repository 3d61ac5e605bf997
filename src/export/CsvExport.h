// The CSV export: UTF-8, LF line ends, a header row, then one row per sample.
// Every field is a number or empty, so no field ever needs quoting.
#pragma once

#include <cstddef>
#include <cstdint>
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
// singles, the Celsius text, a double, five commas and the line end.
inline constexpr std::size_t kMaxCsvRowBytes =
    6 + kMaxFixedFloatText + 2 * kMaxFloatText + kMaxCelsiusText + kMaxDoubleText + 6;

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
// initialLengthUm is 0 or negative. A run goes over a few thousand counts,
// each met many times: the texts of a temperature or a length are made once
// and copied after that.
class CsvRowWriter {
  public:
    // With the header's SamplingTime, a time of whole tenths of a second
    // (sampleTimeIsWholeTenths) is written from n with no single taken apart.
    explicit CsvRowWriter(int16_t initialLengthUm, int16_t samplingTime = 0);
    // The writer of another data set, its tables kept: only the entries
    // made are cleared, so a batch allocates and zeroes them once.
    void restart(int16_t initialLengthUm, int16_t samplingTime);
    // The row of `p`, its pairs found by the sample's channel counts (each
    // count always scales to the same single within a data set).
    char* write(char* out, const SamplePoint& p, int16_t count0, int16_t count1);

  private:
    // A single's text, a comma and the text of the double derived from it:
    // the pairs by count: where each begins in one string, 0 when not made.
    class CountTexts {
      public:
        // makePair(pair) writes the pair at `pair` and returns its end.
        template <class MakePair>
        char* copy(char* out, int16_t count, MakePair makePair);
        void clear();

      private:
        std::vector<uint32_t> where_;  // 65536 entries, allocated at the first row
        std::vector<uint16_t> made_;   // the entries set, by count
        std::string texts_;
    };

    int16_t initialLengthUm_;
    uint32_t tenthsPerSample_ = 0;   // 0: the time through writeShortestFixed
    CountTexts temperatureByCount_;  // temperature_K,temperature_C
    CountTexts lengthByCount_;       // length_change_um,strain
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
