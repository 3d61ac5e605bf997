// A data set on disk for the exports, and reading exported files back with
// Python's readers (pandas, numpy, openpyxl) through tests/export/read_back.py.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "dataset/MeasurementHeader.h"
#include "dataset/SampleScaling.h"
#include "support/TestSupport.h"

namespace keldran::test {

// A data set on disk whose counts sweep their whole range; the ".1" file is
// `shortBy` records short, so those samples read as zero length.
struct DiskDataSet {
    TempDir dir;
    MeasurementHeader header;
    std::vector<SamplePoint> expected;  // as the conversion scales them

    DiskDataSet(int16_t mode, int16_t samplingTime, int16_t initialLength, int16_t points,
                int shortBy);
    std::string channel(int k) const;
    // Exports the CSV into RUN.csv of the directory.
    std::filesystem::path exportCsv() const;
};

// The samples' values as exact bits, the file read_back.py compares against.
void writeExpectedValues(const std::filesystem::path& path, const std::vector<SamplePoint>& samples,
                         int16_t initialLengthUm);

struct ReadBackResult {
    int status = 0;  // 0 every value equal, 1 a mismatch
    nlohmann::json summary;
};

// nullopt when no python3 with the readers is installed. `extra` goes to the
// script after the paths (a CSV's initial length: its derived texts are checked).
std::optional<ReadBackResult> readBack(const char* kind, const std::filesystem::path& file,
                                       const std::filesystem::path& expected,
                                       const std::string& extra = "");

}  // namespace keldran::test
