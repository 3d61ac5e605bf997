// Whole runs of the dialogue against damaged or hostile files: data sets in
// a temporary directory, scripted keys, and system calls that fail on cue.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/ScreenModel.h"
#include "support/ScriptedPort.h"
#include "support/TestSupport.h"

namespace keldran::test {

// A header with the given mode, sampling time and sample count; the rest zero.
std::string faultHeader(int mode, int samplingTime, int points);
// Counts 0, 1, 2, ... as little-endian 16-bit records.
std::string countRecords(int points);
// NAME.DM, NAME.0 and NAME.1 of `points` samples.
void writeFaultDataSet(const std::filesystem::path& dir, const std::string& base, int points);

// The keys of a whole run that converts `base` in layout 1 from VEL's directory.
std::vector<std::string> conversionKeys(const std::string& base);

// Sets VEL for one test and puts the old value back.
class VelSetting {
  public:
    explicit VelSetting(const std::string& value);
    ~VelSetting();

  private:
    std::optional<std::string> old_;
};

struct FaultRun {
    int status = -1;
    std::string screen;      // rows 1 to 25 at the end, CP932 bytes
    std::string transcript;  // every text the program wrote, in order, "\n" for line ends
    int openedFds = 0;       // descriptors open after the run that were not before
};

// Runs the program on the keys; `onScreen` sees every screen change.
FaultRun runFaulty(const std::vector<std::string>& keys,
                   std::function<void(const ScreenModel&)> onScreen = {});

// The number of open file descriptors of this process.
int openFdCount();

// How often `part` occurs in `text`.
int occurrences(const std::string& text, std::string_view part);

}  // namespace keldran::test
