// The picture module's C boundary, called as the program calls it: a failure
// inside the module comes back as a status and its reason, never as an
// exception, and the plot crosses whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Modules.h"
#include "plot/Picture.h"
#include "plot/PlotFixtures.h"
#include "plot/module/PicturesModuleApi.h"

namespace keldran::plot {
namespace {

KeldranRenderPicture* renderEntry() {
    std::string error;
    void* address = moduleSymbol("keldran-pictures", "keldranRenderPicture", error);
    EXPECT_NE(address, nullptr) << error;
    return reinterpret_cast<KeldranRenderPicture*>(address);
}

int refuse(void*, const unsigned char*, size_t) {
    return 1;
}

int append(void* context, const unsigned char* bytes, size_t length) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
    return 0;
}

KeldranPictureText textOf(const char* text) {
    return KeldranPictureText{text, std::strlen(text)};
}

class PicturesModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!KELDRAN_PICTURES) GTEST_SKIP() << "a build without cairo has no picture module";
        render = renderEntry();
        if (!render) GTEST_SKIP();
        series = {textOf("rise"), 0, x, y, 3};
        plot.title = textOf("試料");
        plot.series = &series;
        plot.seriesCount = 1;
    }

    KeldranRenderPicture* render = nullptr;
    const double x[3] = {300.0, 400.0, 500.0};
    const double y[3] = {0.0, 10.0, 30.0};
    KeldranPictureSeries series{};
    KeldranPicturePlot plot{};
    char message[256] = "untouched";
};

TEST_F(PicturesModuleTest, ASinkThatStopsFailsThePictureWithCairosReason) {
    for (int format : {KELDRAN_PICTURE_PNG, KELDRAN_PICTURE_PDF}) {
        EXPECT_EQ(render(&plot, format, 300, 200, refuse, nullptr, message, sizeof message),
                  KELDRAN_PICTURE_FAILED);
        const std::string reason = message;
        EXPECT_NE(reason.find("error while writing to output stream"), std::string::npos) << reason;
    }
    // A short buffer gets the start of the reason, terminated.
    char shortMessage[8];
    std::memset(shortMessage, 'x', sizeof shortMessage);
    EXPECT_EQ(render(&plot, KELDRAN_PICTURE_PNG, 300, 200, refuse, nullptr, shortMessage,
                     sizeof shortMessage),
              KELDRAN_PICTURE_FAILED);
    EXPECT_EQ(std::string(shortMessage), "writing");
}

TEST_F(PicturesModuleTest, SizesAndFormatsOutsideTheBoundaryAreRefused) {
    std::string bytes;
    const int cases[][3] = {{KELDRAN_PICTURE_PNG, kSmallestPictureSide - 1, 100},
                            {KELDRAN_PICTURE_PDF, 100, kLargestPictureSide + 1},
                            {0, 100, 100},
                            {7, 100, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(render(&plot, c[0], c[1], c[2], append, &bytes, message, sizeof message),
                  KELDRAN_PICTURE_BAD_SIZE);
        EXPECT_STRNE(message, "untouched");
    }
    EXPECT_TRUE(bytes.empty());
}

// What crosses the boundary is the whole plot: the program's picture and
// the one drawn from the structs made here are the same bytes.
TEST_F(PicturesModuleTest, ThePlotCrossesWhole) {
    std::string bytes;
    ASSERT_EQ(render(&plot, KELDRAN_PICTURE_PNG, 400, 300, append, &bytes, message, sizeof message),
              KELDRAN_PICTURE_DONE)
        << message;
    PlotDescription same;
    same.title = "試料";
    same.series.push_back(PlotSeries{"rise", 0, {300.0, 400.0, 500.0}, {0.0, 10.0, 30.0}});
    EXPECT_TRUE(bytes == renderPicture(same, PictureFormat::Png, {400, 300}));
    PlotDescription other = same;
    other.series[0].y[1] = 20.0;
    EXPECT_FALSE(bytes == renderPicture(other, PictureFormat::Png, {400, 300}));
    // The Tg label's colour crosses too: in its curve's colour, not black.
    PlotDescription black = same;
    black.glassTransitions.push_back(
        TgOverlay{{0.1, -30.0, 300.0, 400.0}, {0.2, -70.0, 400.0, 500.0}, 400.0, 10.0,
                  "Tg = 400.00 K", -1});
    PlotDescription coloured = black;
    coloured.glassTransitions[0].colourIndex = 0;
    EXPECT_FALSE(renderPicture(black, PictureFormat::Png, {400, 300}) ==
                 renderPicture(coloured, PictureFormat::Png, {400, 300}));
}

}  // namespace
}  // namespace keldran::plot
