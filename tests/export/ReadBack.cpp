/*
 * Compares an exported file with the samples it came from, using Python's readers.
 * writeExpectedValues stores the samples as bit patterns, and readBack passes that file and the
 * exported one to the script, returning its exit status and JSON summary.
 */
#include "export/ReadBack.h"

#include <bit>
#include <cstdio>
#include <fstream>

#include "export/CsvExport.h"
#include "support/TestSupport.h"

namespace keldran::test {

namespace {

std::string hex(uint64_t bits) {
    // Sixteen hex digits and the terminating NUL fit; no prefix or padding is written.
    char text[20];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(bits));
    return text;
}

// Single quotes keep a path with spaces one argument of the shell command.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

void writeExpectedValues(const std::filesystem::path& path, const std::vector<SamplePoint>& samples,
                         int16_t initialLengthUm) {
    std::ofstream out(path);
    for (const SamplePoint& p : samples) {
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
                                       const std::filesystem::path& expected) {
    const std::string script = std::string(KELDRAN_SOURCE_DIR) + "/tests/export/read_back.py";
    // Debian's interpreter first: its packages are the readers people have.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string output;
        const int status =
            runCommand(std::string(python) + " " + quoted(script) + " " + kind + " " +
                           quoted(file.string()) + " " + quoted(expected.string()) + " 2>/dev/null",
                       &output);
        if (status != 0 && status != 1) continue;  // 77: a reader missing; 127: no python3
        // A mismatch, status 1, carries a summary as well; output that is not JSON makes parse
        // throw.
        return ReadBackResult{status, nlohmann::json::parse(output)};
    }
    return std::nullopt;
}

}  // namespace keldran::test
