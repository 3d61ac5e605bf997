/*
 * Builds a recording on disk together with the sample values it should scale to, exports it as
 * CSV, and has a Python script compare an exported file with such values. A test constructs a
 * DiskDataSet, calls exportCsv, saves the expected samples with writeExpectedValues and hands both
 * paths to readBack. The script's exit status and printed JSON come back as the result.
 */
#include "export/ExportFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <fstream>

#include "export/CsvExport.h"
#include "support/TestSupport.h"

namespace keldran::test {

namespace {

std::string hex(uint64_t bits) {
    char text[20];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(bits));
    return text;
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

// With points 10 and shortBy 3, RUN.1 gets the counts of samples 1 to 7, while samples 8 to 10 are
// expected as if their length count were 0.
DiskDataSet::DiskDataSet(int16_t mode, int16_t samplingTime, int16_t initialLength, int16_t points,
                         int shortBy) {
    header.TMAmode = mode;
    header.Resolution = mode == 1 ? 0.1f : 0.002f;
    header.SamplingTime = samplingTime;
    header.TMAinitialLength = initialLength;
    header.MeasDataPoint = points;
    std::string c0, c1;
    // Taken after the header's fields are set, since the scaling depends on them.
    const ScaleInputs inputs = scaleInputsOf(header);
    for (int n = 1; n <= points; ++n) {
        // Both counts sweep their whole range, in different steps.
        const auto count0 = static_cast<int16_t>(n * 2 - 32768);
        // The product is reduced modulo 65536: n = 1 gives -25033 and n = 2 gives 15470. As 40503
        // is odd, no count repeats within a data set.
        const auto count1 = static_cast<int16_t>(n * 40503);
        const bool present = n <= points - shortBy;
        c0 += le16(count0);
        if (present) c1 += le16(count1);
        expected.push_back(
            scaleSample(static_cast<int16_t>(n), count0, present ? count1 : int16_t{0}, inputs));
    }
    writeFile(dir / "RUN.0", c0);
    writeFile(dir / "RUN.1", c1);
}

std::string DiskDataSet::channel(int k) const {
    return (dir / ("RUN." + std::to_string(k))).string();
}

std::filesystem::path DiskDataSet::exportCsv() const {
    const auto path = dir / "RUN.csv";
    // O_EXCL refuses an existing RUN.csv, so a data set can be exported once.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    exportCsvDataSet(header, channel(0), channel(1), fd, path.string());
    ::close(fd);
    return path;
}

void writeExpectedValues(const std::filesystem::path& path, const std::vector<SamplePoint>& samples,
                         int16_t initialLengthUm) {
    std::ofstream out(path);
    for (const SamplePoint& p : samples) {
        // Singles go out as 32-bit patterns, the Celsius and strain doubles as 64-bit ones, so no
        // decimal rounding enters the comparison; 1.0f becomes 3f800000. A dash replaces the
        // strain when the initial length is not positive.
        out << p.number << ' ' << hex(std::bit_cast<uint32_t>(p.timeSec)) << ' '
            << hex(std::bit_cast<uint32_t>(p.temperatureK)) << ' '
            << hex(std::bit_cast<uint32_t>(p.lengthUm)) << ' '
            << hex(std::bit_cast<uint64_t>(temperatureCelsius(p))) << ' '
            << (initialLengthUm > 0 ? hex(std::bit_cast<uint64_t>(strainOf(p, initialLengthUm)))
                                    : "-")
            << '\n';
    }
}

std::optional<ReadBackResult> readBack(const char* kind, const std::filesystem::path& file,
                                       const std::filesystem::path& expected,
                                       const std::string& extra) {
    const std::string script = std::string(KELDRAN_SOURCE_DIR) + "/tests/export/read_back.py";
    // Debian's interpreter first: its packages are the readers people have.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string output;
        // extra goes in unquoted, so it may hold several arguments or none. Discarding stderr
        // keeps Python's messages out of the JSON.
        const int status = runCommand(std::string(python) + " " + quoted(script) + " " + kind +
                                          " " + quoted(file.string()) + " " +
                                          quoted(expected.string()) + " " + extra + " 2>/dev/null",
                                      &output);
        if (status != 0 && status != 1) continue;  // 77: a reader missing; 127: no python3
        return ReadBackResult{status, nlohmann::json::parse(output)};
    }
    return std::nullopt;
}

}  // namespace keldran::test
