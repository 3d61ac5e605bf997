// The CSV export: UTF-8, LF line ends, a header row, then one row per sample.
// Every field is a number or empty, so no field ever needs quoting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/SampleScaling.h"
#include "export/ShortestText.h"
#include "dataset/MeasurementHeader.h"

namespace keldran {

inline constexpr std::string_view kCsvHeaderLine =
    "sample,time_s,temperature_K,temperature_C,length_change_um,strain\n";

// Room that one row may take: six digits with a sign, three singles, two
// doubles, five commas and the line end.
inline constexpr std::size_t kMaxCsvRowBytes = 6 + 3 * kMaxFloatText + 2 * kMaxDoubleText + 6;

// The two derived columns of a sample.
double temperatureCelsius(const SamplePoint& p);
// length / initialLengthUm; only meaningful when initialLengthUm > 0.
double strainOf(const SamplePoint& p, int16_t initialLengthUm);

// Writes the rows of one data set, each at an `out` with room for
// kMaxCsvRowBytes; returns the row's end. The strain field is empty when
// initialLengthUm is 0 or negative. A run moves by a few counts per sample, so
// the temperature or the length often repeats the row before: the texts made
// for it then are copied instead of made again.
class CsvRowWriter {
  public:
    explicit CsvRowWriter(int16_t initialLengthUm) : initialLengthUm_(initialLengthUm) {}
    char* write(char* out, const SamplePoint& p);

  private:
    // A single's text, a comma and the text of the double derived from it.
    struct TextPair {
        uint32_t bits = 0;
        bool made = false;
        uint8_t size = 0;
        char text[kMaxFloatText + 1 + kMaxDoubleText];
    };
    char* copyPair(char* out, TextPair& pair, float value, double derived);

    int16_t initialLengthUm_;
    TextPair temperature_;  // temperature_K,temperature_C
    TextPair length_;       // length_change_um,strain
};

// One row on its own, as CsvRowWriter writes it.
char* writeCsvRow(char* out, const SamplePoint& p, int16_t initialLengthUm);

void appendCsvHeader(std::string& out);
void appendCsvRow(std::string& out, const SamplePoint& p, int16_t initialLengthUm);

// Writes the CSV of a whole data set into outputFd (owned by the caller, who
// closes it): samples 1 to header.MeasDataPoint read from both channel files
// as the conversion reads them (records past a file's end read as zero).
// Raises the same Failures as convertDataSet.
void exportCsvDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                      const std::string& channel1Path, int outputFd, const std::string& outputName);

}  // namespace keldran
