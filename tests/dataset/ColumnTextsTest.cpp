// The column tables against the writers they stand for: a workspace kept from
// one data set to the next, with the intervals, resolutions and layouts
// changing between them, and workspaces of several threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dataset/ColumnTexts.h"
#include "dataset/Conversion.h"
#include "support/ConvertFixture.h"

namespace keldran {
namespace {

// The file the exact writers make of these counts, line by line.
std::string expectedFile(const std::vector<int16_t>& counts0, const std::vector<int16_t>& counts1,
                         const ScaleInputs& inputs, Layout layout) {
    std::string file(writersOf(layout).headerLine);
    for (size_t i = 0; i < counts0.size(); ++i) {
        char line[kMaxSampleLineBytes];
        const auto n = static_cast<int16_t>(i + 1);
        const SamplePoint p = scaleSample(n, counts0[i], counts1[i], inputs);
        file.append(line, writeSampleLine(line, p, layout));
    }
    return file;
}

struct DataSetRun {
    int16_t samplingTime;
    float resolution;
    Layout layout;
    int narrowTo = 0;  // counts within +-narrowTo, every text made before the lines; 0: any
};

// Converts one data set through a lent descriptor with the given workspace.
std::string convertWith(test::DataSet& set, const std::string& name, Layout layout,
                        ConversionWorkspace& workspace) {
    const auto path = set.dir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    convertDataSet(set.state.header, set.file(".0").string(), set.file(".1").string(), fd,
                   path.string(), layout, workspace);
    ::close(fd);
    return test::readFile(path);
}

std::vector<int16_t> randomCounts(std::mt19937& random, size_t count, int low = -32768,
                                  int high = 32767) {
    std::uniform_int_distribution<int> any(low, high);
    std::vector<int16_t> counts(count);
    for (int16_t& c : counts) c = static_cast<int16_t>(any(random));
    return counts;
}

// Repeats of an interval and a resolution (the tables are kept), changes
// of each, both layouts in turn, intervals that make times overflow, and
// times made from whole tenths (2560) and from singles (2565, 1).
const DataSetRun kRuns[] = {
    {5, 0.002f, Layout::comma},
    {5, 0.002f, Layout::comma},
    {5, 0.002f, Layout::comma},
    {5, 0.1f, Layout::comma},
    {7, 0.1f, Layout::tab},
    {7, 0.1f, Layout::comma},
    {-3, 0.1f, Layout::comma},
    {-3, 0.1f, Layout::comma},
    {32767, 1e6f, Layout::comma},
    {32767, 1e6f, Layout::tab},
    {5, 0.002f, Layout::tab},
    {5, 0.002f, Layout::comma},
    {2560, 0.1f, Layout::comma},
    {2565, 0.1f, Layout::comma},
    {1, 0.1f, Layout::comma},
    // Lines that only copy (all 32767 samples: through more than one
    // buffer), after lines that made their texts and with them; lengths
    // too long for a slot (1e6) keep the lines making.
    {5, 0.002f, Layout::comma, 1000},
    {5, 0.002f, Layout::comma, 1000},
    {5, 0.002f, Layout::tab, 1000},
    {5, 1e6f, Layout::comma, 1000},
    {5, 1e6f, Layout::tab, 1000},
    {5, 0.002f, Layout::tab},
    // Texts of one length in every column, copied to fixed places; then
    // wider counts add longer texts (fields that overflow) to the same
    // kept tables, so the lines copy each text by its own length again.
    {4, 10.0f, Layout::comma, 1000},
    {4, 10.0f, Layout::comma, 1000},
    {4, 10.0f, Layout::comma, 20000},
    {4, 10.0f, Layout::comma, 1000},
    // A table's first data set holding some of the counts of a wide
    // span makes only those; the next makes the rest of its span.
    {4, 3.0f, Layout::comma, 30000},
    {4, 3.0f, Layout::comma, 30000},
    {4, 3.0f, Layout::tab, 30000},
    // A batch as recorded: sampling times and sensitivities in turn, each
    // met again while its tables are kept, then more sampling times than
    // are kept, so that the oldest tables are made anew.
    {6, 0.1f, Layout::comma},
    {11, 0.002f, Layout::comma},
    {6, 0.002f, Layout::comma},
    {11, 0.1f, Layout::comma},
    {6, 0.1f, Layout::comma},
    {8, 0.002f, Layout::comma},
    {9, 0.1f, Layout::comma},
    {10, 0.002f, Layout::comma},
    {12, 0.1f, Layout::comma},
    {13, 0.002f, Layout::comma},
    {14, 0.1f, Layout::comma},
    {15, 0.002f, Layout::comma},
    {6, 0.1f, Layout::comma},
    {11, 0.002f, Layout::comma},
    {6, 0.002f, Layout::tab},
};

TEST(ColumnTexts, AKeptWorkspaceWritesWhatTheWritersWrite) {
    std::mt19937 random(99);
    ConversionWorkspace workspace;
    for (const DataSetRun& run : kRuns) {
        const int16_t samples = run.narrowTo != 0 ? 32767 : 3000;
        test::DataSet set("KEPT", run.samplingTime, run.resolution, samples);
        const int low = run.narrowTo != 0 ? -run.narrowTo : -32768;
        const int high = run.narrowTo != 0 ? run.narrowTo : 32767;
        const std::vector<int16_t> counts0 = randomCounts(random, samples, low, high);
        const std::vector<int16_t> counts1 = randomCounts(random, samples, low, high);
        set.writeChannels(counts0, counts1);
        const ScaleInputs inputs{run.samplingTime, run.resolution};
        ASSERT_EQ(convertWith(set, "KEPT.TMA", run.layout, workspace),
                  expectedFile(counts0, counts1, inputs, run.layout))
            << "interval " << run.samplingTime << ", resolution " << run.resolution;
    }
}

// Counts as an instrument records them: legs of heating, a hold and
// cooling, noise and drift; the length's wander over most of the range in
// high sensitivity (resolution 0.002) and over a few thousand counts in low.
std::vector<int16_t> recordedCounts(std::mt19937& random, size_t count, bool length, bool high) {
    std::normal_distribution<double> noise(0, length && high ? 30 : 3);
    std::vector<int16_t> counts(count);
    const double n = static_cast<double>(count);
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i);
        const double leg = x < n / 3 ? x : x < n / 2 ? n / 3 : n / 3 - (x - n / 2) * 0.8;
        const double scale = length ? (high ? 50000.0 / n : 3000.0 / n) : 4000.0 / n;
        const double drift = length ? 0.05 * x : 0;
        const double v =
            (length ? -25000 * (high ? 1 : 0.1) : 3700) + leg * scale + drift + noise(random);
        counts[i] = static_cast<int16_t>(std::fmax(-32768, std::fmin(32767, v)));
    }
    return counts;
}

// Sample by sample, as the dialogue converts, through a watcher that keeps
// the lines it is shown.
struct LineKeeper : SampleWatcher {
    void beforeSample() override {}
    void onSample(const ReadSample& sample, std::string_view line) override {
        EXPECT_EQ(sample.number, ++last);
        lines.append(line);
    }
    int16_t last = 0;
    std::string lines;
};

std::string convertWatchedWith(test::DataSet& set, const std::string& name, Layout layout,
                               ConversionWorkspace& workspace, LineKeeper& keeper) {
    const auto path = set.dir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    ChannelPair channels(set.file(".0").string(), set.file(".1").string());
    OutputWriter output;
    attachOutput(output, fd, path.string());
    convertSamples(channels, output, set.state.header, layout, &keeper, workspace);
    flushOutput(output);
    EXPECT_TRUE(finishOutput(output).ok());
    ::close(fd);
    return test::readFile(path);
}

// The lines of a conversion watched sample by sample take the kept texts
// where they pay: the same bytes as the writers', on random and on
// recorded-like counts, with conversions without a watcher on the same
// workspace in between (each fills and reads the other's tables).
TEST(ColumnTexts, AWatchedConversionWritesWhatTheWritersWrite) {
    std::mt19937 random(7);
    ConversionWorkspace workspace;
    int round = 0;
    for (const DataSetRun& run : kRuns) {
        const bool recorded = round % 3 != 2;
        const bool watched = round++ % 4 != 3;
        const int16_t samples = run.narrowTo != 0 ? 32767 : 5000;
        test::DataSet set("SEEN", run.samplingTime, run.resolution, samples);
        const int low = run.narrowTo != 0 ? -run.narrowTo : -32768;
        const int high = run.narrowTo != 0 ? run.narrowTo : 32767;
        const bool highSensitivity = run.resolution < 0.01f;
        const std::vector<int16_t> counts0 = recorded
                                                 ? recordedCounts(random, samples, false, false)
                                                 : randomCounts(random, samples, low, high);
        const std::vector<int16_t> counts1 =
            recorded ? recordedCounts(random, samples, true, highSensitivity)
                     : randomCounts(random, samples, low, high);
        set.writeChannels(counts0, counts1);
        const std::string expected =
            expectedFile(counts0, counts1, {run.samplingTime, run.resolution}, run.layout);
        LineKeeper keeper;
        const std::string written =
            watched ? convertWatchedWith(set, "SEEN.TMA", run.layout, workspace, keeper)
                    : convertWith(set, "SEEN.TMA", run.layout, workspace);
        ASSERT_EQ(written, expected) << "interval " << run.samplingTime << ", resolution "
                                     << run.resolution << (watched ? ", watched" : "");
        if (watched) {
            EXPECT_EQ(keeper.last, samples);
            EXPECT_EQ(std::string(writersOf(run.layout).headerLine) + keeper.lines, expected);
        }
    }
}

TEST(ColumnTexts, ThreadsWithTheirOwnWorkspacesConvertAtOnce) {
    std::mt19937 random(5);
    constexpr int kThreads = 4;
    std::vector<std::unique_ptr<test::DataSet>> sets;
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        sets.push_back(
            std::make_unique<test::DataSet>("THREAD", static_cast<int16_t>(1 + t), 0.002f, 20000));
        const std::vector<int16_t> counts0 = randomCounts(random, 20000);
        const std::vector<int16_t> counts1 = randomCounts(random, 20000);
        sets.back()->writeChannels(counts0, counts1);
        const Layout layout = t % 2 ? Layout::tab : Layout::comma;
        expected.push_back(expectedFile(counts0, counts1, {int16_t(1 + t), 0.002f}, layout));
    }
    std::vector<std::string> written(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const Layout layout = t % 2 ? Layout::tab : Layout::comma;
            // Twice: the second conversion runs on the tables of the first.
            written[t] = convertWith(*sets[t], "A.TMA", layout, threadWorkspace());
            written[t] += convertWith(*sets[t], "B.TMA", layout, threadWorkspace());
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(written[t], expected[t] + expected[t]) << t;
}

}  // namespace
}  // namespace keldran
