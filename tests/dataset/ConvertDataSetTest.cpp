// The conversion without echo that the command-line mode runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/ConvertFixture.h"
#include "dataset/Conversion.h"
#include "dialogue/ConversionScreen.h"
#include "ground/Failure.h"

namespace keldran {
namespace {

using test::DataSet;
using test::failureOf;

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(ConvertDataSet, WritesTheInteractiveBytesIntoALentDescriptor) {
    for (int16_t layout : {1, 2}) {
        DataSet set("BATCH", 3, 0.1f, 7232);  // several buffers of output
        set.writeChannels({3413, -32768, 32767, 0, -1}, {1234, -1234, 0, 32767});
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
        EXPECT_EQ(test::readFile(path), interactive + "!") << "layout " << layout;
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
