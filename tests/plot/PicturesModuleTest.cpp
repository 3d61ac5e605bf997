// The picture module's C boundary, called as the program calls it: a failure
// inside the module comes back as a status and its reason, never as an
// exception, and the plot crosses whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Modules.h"
#include "plot/Picture.h"
#include "plot/PlotFixtures.h"
#include "plot/module/PicturesModuleApi.h"

namespace keldran::plot {
namespace {

KeldranDrawPicture* drawEntry() {
    std::string error;
    void* address = moduleSymbol("keldran-pictures", "keldranDrawPicture", error);
    EXPECT_NE(address, nullptr) << error;
    return reinterpret_cast<KeldranDrawPicture*>(address);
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
        draw = drawEntry();
        if (!draw) GTEST_SKIP();
        series = {textOf("rise"), 0, x, y, 3};
        plot.title = textOf("試料");
        plot.series = &series;
        plot.seriesCount = 1;
    }

    // The plot's own series, no curves from outside.
    int render(const KeldranPicturePlot* whole, int format, int width, int height,
               KeldranPictureSink* sink, void* sinkContext, char* reason, size_t reasonSize) {
        return draw(whole, nullptr, nullptr, format, width, height, sink, sinkContext, reason,
                    reasonSize);
    }

    KeldranDrawPicture* draw = nullptr;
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
    black.glassTransitions.push_back(TgOverlay{
        {0.1, -30.0, 300.0, 400.0}, {0.2, -70.0, 400.0, 500.0}, 400.0, 10.0, "Tg = 400.00 K", -1});
    PlotDescription coloured = black;
    coloured.glassTransitions[0].colourIndex = 0;
    EXPECT_FALSE(renderPicture(black, PictureFormat::Png, {400, 300}) ==
                 renderPicture(coloured, PictureFormat::Png, {400, 300}));
}

// The curves given one at a time draw what the whole series draw; a curve
// that is not given fails the picture.
struct GivenCurves {
    std::vector<PlotSeries> series;
    std::vector<size_t> asked;
    size_t givenUpTo = 99;
};

int giveCurve(void* context, size_t index, const double** x, const double** y, size_t* count) {
    auto& given = *static_cast<GivenCurves*>(context);
    given.asked.push_back(index);
    if (index >= given.givenUpTo) return 1;
    *x = given.series[index].x.data();
    *y = given.series[index].y.data();
    *count = given.series[index].x.size();
    return 0;
}

TEST_F(PicturesModuleTest, CurvesGivenOneAtATimeDrawTheWholePlot) {
    PlotDescription whole;
    whole.series = {test::straightSeries(300.0, 0.0, 500.0, 30.0, 500, 0),
                    test::straightSeries(300.0, 30.0, 500.0, 0.0, 700, 1)};
    GivenCurves given;
    given.series = whole.series;
    std::vector<KeldranPictureSeries> outline;
    const double ends[2][2] = {{300.0, 500.0}, {0.0, 30.0}};
    for (int i = 0; i < 2; ++i)
        outline.push_back({textOf(i ? "fall" : "rise"), i, ends[0], ends[1], 2});
    whole.series[0].label = "rise";
    whole.series[1].label = "fall";
    plot.series = outline.data();
    plot.seriesCount = 2;
    plot.title = textOf("");
    for (int format : {KELDRAN_PICTURE_PNG, KELDRAN_PICTURE_PDF}) {
        std::string bytes;
        given.asked.clear();
        ASSERT_EQ(draw(&plot, giveCurve, &given, format, 400, 300, append, &bytes, message,
                       sizeof message),
                  KELDRAN_PICTURE_DONE)
            << message;
        EXPECT_EQ(given.asked, (std::vector<size_t>{0, 1}));
        // A PDF carries the time it was made: only the PNG's bytes compare.
        if (format == KELDRAN_PICTURE_PNG) {
            EXPECT_TRUE(bytes == renderPicture(whole, PictureFormat::Png, {400, 300}));
        }
    }
    given.givenUpTo = 1;
    std::string bytes;
    EXPECT_EQ(draw(&plot, giveCurve, &given, KELDRAN_PICTURE_PNG, 400, 300, append, &bytes, message,
                   sizeof message),
              KELDRAN_PICTURE_FAILED);
    EXPECT_NE(std::string(message).find("fall"), std::string::npos) << message;
}

}  // namespace
}  // namespace keldran::plot
