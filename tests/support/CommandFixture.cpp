/*
 * Builds small data sets on disk and produces output for them by two routes: in this process
 * through the dialogue's own steps on a scripted console, and in a separate process started
 * through the shell. A header is composed in memory, then written with two channel files under one
 * base name, and the run works on those files. The failure check ties the pieces together: it
 * makes a fresh data set for each case, runs the program beside it, and compares exit status,
 * standard error and the directory's names.
 */
#include "support/CommandFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "dataset/HeaderFile.h"
#include "dialogue/ConversionScreen.h"
#include "dialogue/ReportScreen.h"
#include "dialogue/RunState.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"

namespace keldran::batchtest {

HeaderBytes::HeaderBytes() : bytes_(256, '\0') {}

HeaderBytes& HeaderBytes::integer(int offset, int16_t value) {
    // Going through uint16_t gives the two's complement bits, stored low byte first whatever the
    // host's order: -2 is 0xFFFE and becomes FE FF.
    const auto u = static_cast<uint16_t>(value);
    bytes_[static_cast<size_t>(offset)] = static_cast<char>(u & 0xFF);
    bytes_[static_cast<size_t>(offset) + 1] = static_cast<char>(u >> 8);
    return *this;
}

HeaderBytes& HeaderBytes::real(int offset, float value) {
    uint32_t bits;
    // Copies the float's bits without breaking the aliasing rules. The loop then stores the lowest
    // byte first: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        bytes_[static_cast<size_t>(offset + i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return *this;
}

HeaderBytes& HeaderBytes::text(int offset, const std::string& bytes) {
    // Overwrites as many bytes as it inserts, so the record keeps its length as long as the text
    // ends within it.
    bytes_.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    return *this;
}

std::string simpleHeader(int16_t mode, int16_t samplingTime, int16_t points) {
    return HeaderBytes()
        .integer(kTMAmode, mode)
        .integer(kSamplingTime, samplingTime)
        .integer(kMeasDataPoint, points)
        .bytes();
}

std::string channelBytes(const std::vector<int16_t>& counts) {
    std::string bytes;
    for (int16_t c : counts) {
        const auto u = static_cast<uint16_t>(c);
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

void writeDataSet(const std::filesystem::path& directory, const std::string& base,
                  const std::string& header, const std::vector<int16_t>& counts0,
                  const std::vector<int16_t>& counts1) {
    test::writeFile(directory / (base + ".DM"), header);
    test::writeFile(directory / (base + ".0"), channelBytes(counts0));
    test::writeFile(directory / (base + ".1"), channelBytes(counts1));
}

std::vector<int16_t> spreadCounts(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> any(-32768, 32767);
    const int16_t edges[] = {0, 1, -1, 32767, -32768, 3413, 3601, -100, 1234, -1234};
    std::vector<int16_t> counts;
    for (int i = 0; i < count; ++i) {
        const auto edge = static_cast<size_t>(i) % std::size(edges);
        // Every third position takes an edge value, the others a draw from the generator. As 3 and
        // 10 share no factor, the edges are all reached once count is 28: i = 0, 3, 6, 9, 12 picks
        // entries 0, 3, 6, 9, 2.
        counts.push_back(i % 3 == 0 ? edges[edge] : static_cast<int16_t>(any(random)));
    }
    return counts;
}

std::string interactiveOutput(const std::filesystem::path& directory, const std::string& base,
                              int16_t layout) {
    test::ScriptedRun dialogue;
    RunState& state = dialogue.state;
    std::string programDirectory = directory.string() + "/";
    // The state keeps its directory with backslashes and a closing separator, since the base name
    // is appended to it directly.
    std::replace(programDirectory.begin(), programDirectory.end(), '/', '\\');
    state.location = DataSetLocation{"", programDirectory, base};
    state.headerFileName = programDirectory + base + ".DM";
    readHeader(state, state.headerFileName);
    state.layout = Layout(layout);
    openConversionFiles(state);
    writeOutputFile(state);
    closeAllFiles(state);
    const std::filesystem::path output = directory / (base + ".TMA");
    std::string bytes = test::readFile(output);
    // Leaves the directory without this output, so a later run on the same data set does not find
    // it there.
    std::filesystem::remove(output);
    return bytes;
}

std::string quoted(const std::string& word) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char ch : word) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

ProgramRun runKeldran(const std::string& arguments, const std::filesystem::path& workDirectory,
                      const std::string& limits, const std::string& runner) {
    // The captured streams get a directory of their own, so they do not show up in a listing of
    // workDirectory.
    test::TempDir capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    // Limits set by the shell carry over to the program because exec puts it in the shell's place.
    // `limits` and `runner` are joined as they stand and must bring their own separator or
    // trailing space. Input from /dev/null gives end of file at once instead of waiting on the
    // tester's terminal.
    const std::string command = "cd " + quoted(workDirectory.string()) + " && " + limits + "exec " +
                                runner + quoted(KELDRAN_BINARY) + " " + arguments + " >" +
                                quoted(outPath) + " 2>" + quoted(errPath) + " </dev/null";
    ProgramRun run;
    run.status = test::runCommand(command);
    run.out = test::readFile(outPath);
    run.err = test::readFile(errPath);
    return run;
}

std::optional<std::string> unprivilegedRunner() {
    // An empty string means that no runner is needed, which differs from nullopt.
    if (geteuid() != 0) return std::string();
    const std::string runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string probe = runner + quoted(KELDRAN_BINARY) + " --version >/dev/null 2>&1";
    // The probe starts the program itself, so it fails when setpriv is absent and also when the
    // other user cannot execute the binary.
    if (test::runCommand(probe) != 0) return std::nullopt;
    return runner;
}

std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, and two listings are compared for equality.
    std::sort(names.begin(), names.end());
    return names;
}

void expectEachFailure(std::span<const ErrorCase> cases, const std::string& command) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        writeDataSet(dir.path(), "SAMPLE", simpleHeader(1, 5, 2), {1, 2}, {3, 4});
        c.prepare(dir.path());
        // Taken after prepare, so files that prepare adds or removes are part of the expected
        // state. Names alone are compared, not contents.
        const auto before = entriesOf(dir.path());
        const ProgramRun run = runKeldran(command + c.arguments, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(entriesOf(dir.path()), before);
    }
}

}  // namespace keldran::batchtest
