// Data sets on disk and runs of build/keldran as a process, for the tests
// of the command-line mode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace keldran::batchtest {

// A 256-byte header record, every field zero until set.
class HeaderBytes {
  public:
    HeaderBytes();
    HeaderBytes& integer(int offset, int16_t value);
    HeaderBytes& real(int offset, float value);
    HeaderBytes& text(int offset, const std::string& bytes);  // bytes placed as given
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Offsets of the fields the tests set.
enum HeaderField : int {
    kTMAmode = 6,
    kSamplingTime = 18,
    kRecorderDerivativeTime = 20,
    kMeasDataPoint = 32,
};

// A header of the given mode, sampling time and sample count; the rest zero.
std::string simpleHeader(int16_t mode, int16_t samplingTime, int16_t points);

std::string channelBytes(const std::vector<int16_t>& counts);

// Writes BASE.DM, BASE.0 and BASE.1 into `directory`.
void writeDataSet(const std::filesystem::path& directory, const std::string& base,
                  const std::string& header, const std::vector<int16_t>& counts0,
                  const std::vector<int16_t>& counts1);

// `count` counts that reach both ends of the range and much between.
std::vector<int16_t> spreadCounts(int count, uint32_t seed);

// The ".TMA" bytes of the interactive run for <directory>/<base>: the header
// read, the files opened, the writer of the layout with its echo, the files
// closed, on a scripted console. The file is read back and removed.
std::string interactiveOutput(const std::filesystem::path& directory, const std::string& base,
                              int16_t layout);

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs build/keldran with the arguments (a shell word list) in `workDirectory`.
// `limits` is put before the program, for example "ulimit -f 1; "; `runner`
// is a command that runs it, for example "setpriv ... ".
ProgramRun runKeldran(const std::string& arguments, const std::filesystem::path& workDirectory,
                      const std::string& limits = {}, const std::string& runner = {});

// A runner under which the program is not root (nothing for other users),
// or nullopt when there is none that works here.
std::optional<std::string> unprivilegedRunner();

// Single-quoted for the shell.
std::string quoted(const std::string& word);

// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& directory);

// A failing command line and the whole of its standard error.
struct ErrorCase {
    const char* what;
    const char* arguments;
    std::function<void(const std::filesystem::path&)> prepare;  // beside the data set SAMPLE
    const char* message;
};

// Runs `command` and each case's arguments beside a data set SAMPLE, after
// its prepare: each must exit 1 with its message and leave the directory as
// it was.
void expectEachFailure(std::span<const ErrorCase> cases, const std::string& command);

}  // namespace keldran::batchtest
