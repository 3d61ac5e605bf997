// Small helpers shared by the tests: screen rows as text, temporary
// directories, whole files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/ScreenModel.h"

namespace keldran::test {

// The bytes of a row, trailing blanks removed.
std::string rowText(const ScreenModel& screen, int row);
// The colour numbers of a row's cells, as one char per cell ('0' + colour, or
// 'a' + colour - 10 for colours 10 and up).
std::string rowColours(const ScreenModel& screen, int row);
// Rows 1 to 25 joined by "\n", each trimmed.
std::string screenText(const ScreenModel& screen);

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

// A 16-bit count as its two little-endian bytes.
std::string le16(int value);
// A 256-byte header record with the given mode, sampling time and sample
// count; every other byte zero.
std::string headerBytes(int mode, int samplingTime, int points);

// Sets (or, with nullopt, unsets) VEL for one test and puts it back after.
class VelGuard {
  public:
    explicit VelGuard(const std::optional<std::string>& value);
    ~VelGuard();

  private:
    std::optional<std::string> old_;
};

// The failure number a step raises; 0 when it raises none.
int failureOf(const std::function<void()>& step);

// Runs a shell command line; returns its exit status and fills `output` with stdout.
int runCommand(const std::string& command, std::string* output = nullptr);

}  // namespace keldran::test
