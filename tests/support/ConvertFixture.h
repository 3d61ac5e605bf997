// A data set in a temporary directory and a RunState that points at it, for
// tests that run the conversion as the run flow does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogue/RunState.h"
#include "support/ScriptedRun.h"
#include "support/TestSupport.h"

namespace keldran::test {

// Counts as a channel file holds them: 2 bytes each, low byte first.
std::string channelBytes(const std::vector<int16_t>& counts);

struct DataSet : ScriptedRun {
    TempDir dir;

    // Points the state at <dir>\BASE with the given header values.
    explicit DataSet(const std::string& baseName = "SAMPLE", int16_t samplingTime = 5,
                     float resolution = 0.002f, int16_t points = 0);

    std::filesystem::path file(const std::string& extension) const;
    void writeChannels(const std::vector<int16_t>& counts0, const std::vector<int16_t>& counts1);
    std::string output() const { return readFile(file(".TMA")); }

    // openConversionFiles, the writer of the layout and closeAllFiles.
    void convert(int16_t layout);
    // The same, returning the failure number raised (0 for none).
    int convertForFailure(int16_t layout);
};

}  // namespace keldran::test
