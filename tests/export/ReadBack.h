// Reading exported files back with Python's readers (pandas, numpy, openpyxl)
// through tests/export/read_back.py.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "convert/SampleScaling.h"

namespace keldran::test {

// The samples' values as exact bits, the file read_back.py compares against.
void writeExpectedValues(const std::filesystem::path& path, const std::vector<SamplePoint>& samples,
                         int16_t initialLengthUm);

struct ReadBackResult {
    int status = 0;  // 0 every value equal, 1 a mismatch
    nlohmann::json summary;
};

// nullopt when no python3 with the readers is installed.
std::optional<ReadBackResult> readBack(const char* kind, const std::filesystem::path& file,
                                       const std::filesystem::path& expected);

}  // namespace keldran::test
