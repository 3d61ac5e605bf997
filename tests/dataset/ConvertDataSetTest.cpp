// The conversion without echo that the command-line mode runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "dataset/Conversion.h"
#include "dialogue/ConversionScreen.h"
#include "ground/Failure.h"
#include "support/ConvertFixture.h"

namespace keldran {
namespace {

using test::DataSet;
using test::failureOf;

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// The dialogue writes each line from the sample it echoes, the command line
// from its column tables: the bytes must be the same, for noisy counts over
// the whole range, sampling times of whole tenths and not, a fine and a
// coarse sensitivity (overflowing fields) and channel files that end early.
TEST(ConvertDataSet, WritesTheInteractiveBytesIntoALentDescriptor) {
    struct Case {
        int16_t samplingTime;
        float resolution;
        int16_t points;
    };
    const Case cases[] = {{3, 0.1f, 7232}, {5, 0.002f, 9000}, {8, 400.0f, 5000}};
    std::mt19937 random(30);
    std::uniform_int_distribution<int> count(-32768, 32767);
    for (const Case& c : cases) {
        for (int16_t layout : {1, 2}) {
            DataSet set("BATCH", c.samplingTime, c.resolution, c.points);  // several buffers
            std::vector<int16_t> counts0, counts1;
            for (int i = 0; i < c.points - 100; ++i) {
                counts0.push_back(static_cast<int16_t>(count(random)));
                counts1.push_back(static_cast<int16_t>(count(random)));
            }
            counts1.resize(counts1.size() - 50);
            set.writeChannels(counts0, counts1);
            set.convert(layout);
            const std::string interactive = set.output();

            const auto path = set.dir / "lent.out";
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            const size_t before = openDescriptors();
            convertDataSet(set.state.header, set.file(".0").string(), set.file(".1").string(), fd,
                           path.string(), Layout(layout));
            EXPECT_EQ(openDescriptors(), before);  // channel files closed, the lent one kept
            ASSERT_EQ(::write(fd, "!", 1), 1);
            ::close(fd);
            EXPECT_EQ(test::readFile(path), interactive + "!")
                << "layout " << layout << ", sampling time " << c.samplingTime;
        }
    }
}

TEST(ConvertDataSet, FailuresCloseTheChannelFiles) {
    DataSet set("BATCH", 3, 0.1f, 10);
    set.writeChannels({1}, {});
    const size_t before = openDescriptors();

    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(failureOf([&] {
                  convertDataSet(set.state.header, set.file(".0").string(), set.file(".1").string(),
                                 fd, "/dev/full", Layout::comma);
              }),
              61);
    ::close(fd);

    std::filesystem::remove(set.file(".1"));
    fd = ::open((set.dir / "out").c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(failureOf([&] {
                  convertDataSet(set.state.header, set.file(".0").string(), set.file(".1").string(),
                                 fd, "out", Layout::tab);
              }),
              53);
    ::close(fd);
    EXPECT_EQ(std::filesystem::file_size(set.dir / "out"), 0u);
    EXPECT_FALSE(std::filesystem::exists(set.file(".1")));
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace keldran
