// The samples in memory are the conversion's own: the same scaling, the same
// zeros past a short channel file, the same failures.
#include <gtest/gtest.h>

#include "support/ConvertFixture.h"
#include "dataset/SampleSet.h"
#include "ground/Failure.h"

namespace keldran {
namespace {

using test::DataSet;

TEST(SampleSet, HoldsEverySampleAsTheConversionScalesIt) {
    DataSet set("MEM", 5, 0.002f, 4);
    set.writeChannels({3700, -1, 32767}, {100, -32768, 7, 9});  // channel 0 one short
    const std::vector<SamplePoint> points =
        readSamplePoints(set.state.header, set.file(".0").string(), set.file(".1").string());
    ASSERT_EQ(points.size(), 4u);
    const ScaleInputs inputs = scaleInputsOf(set.state.header);
    // The trailing 0 stands for the record channel 0 lacks: the sample is kept with a count of 0,
    // and the set is not cut to three.
    const int16_t counts0[] = {3700, -1, 32767, 0};
    const int16_t counts1[] = {100, -32768, 7, 9};
    // Samples are numbered from 1 while the arrays and the vector start at 0, hence n - 1.
    for (int16_t n = 1; n <= 4; ++n) {
        const SamplePoint want = scaleSample(n, counts0[n - 1], counts1[n - 1], inputs);
        const SamplePoint& got = points[static_cast<size_t>(n - 1)];
        // Exact equality holds for the floats too, because both sides come from the same scaling
        // of the same counts.
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(got.timeSec, want.timeSec);
        EXPECT_EQ(got.temperatureK, want.temperatureK);
        EXPECT_EQ(got.lengthUm, want.lengthUm);
    }
}

TEST(SampleSet, NoSamplesAndMissingFiles) {
    DataSet set("MEM", 5, 0.002f, 0);
    // Each channel holds one record, yet the header's count of 0 decides, so the result is empty.
    set.writeChannels({1}, {1});
    EXPECT_TRUE(readSamplePoints(set.state.header, set.file(".0").string(), set.file(".1").string())
                    .empty());
    try {
        // Even with a count of 0 a missing channel must be noticed. The first file exists, so the
        // detail has to name the second.
        readSamplePoints(set.state.header, set.file(".0").string(), set.file(".9").string());
        ADD_FAILURE() << "a missing channel file must fail";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number, FailureNumber::fileNotFound);
        EXPECT_NE(f.detail.find("MEM.9"), std::string::npos) << f.detail;
    }
}

}  // namespace
}  // namespace keldran
