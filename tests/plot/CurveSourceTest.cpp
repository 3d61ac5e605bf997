// Curves given one at a time to an outline of the plot draw what the whole
// plot draws: the text plot, the SVG and the PNG, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plot/Picture.h"
#include "plot/PlotDescription.h"
#include "plot/TextPlot.h"

namespace keldran::plot {
namespace {

// A run as instruments record it: heating, a hold, cooling and heating
// again, the temperature noisy by a few tenths of a kelvin, the length
// drifting and noisy; one gap of unreadable samples when asked.
PlotSeries recordedLike(int count, double startK, double startUm, double perK, uint32_t seed,
                        bool gap, int colourIndex) {
    PlotSeries series;
    series.label = "run " + std::to_string(colourIndex);
    series.colourIndex = colourIndex;
    uint32_t state = seed;
    const auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / (1u << 24) - 0.5;
    };
    double kelvin = startK;
    for (int i = 0; i < count; ++i) {
        const int leg = i * 4 / count;
        kelvin += leg == 0 || leg == 3 ? 0.02 : leg == 2 ? -0.03 : 0.0;
        series.x.push_back(kelvin + 0.6 * noise());
        series.y.push_back(startUm + (kelvin - startK) * perK + 0.002 * i / count + 0.05 * noise());
        if (gap && i > count / 3 && i < count / 3 + 40) series.x.back() = std::nan("");
    }
    return series;
}

// The series' label and colour and the points that set the extent.
PlotDescription outlineOf(const PlotDescription& whole) {
    PlotDescription outline = whole;
    for (PlotSeries& series : outline.series) {
        std::vector<size_t> kept;
        const auto keep = [&](auto better) {
            std::optional<size_t> best;
            for (size_t i = 0; i < series.x.size(); ++i)
                if (std::isfinite(series.x[i]) && std::isfinite(series.y[i]) &&
                    (!best || better(i, *best)))
                    best = i;
            if (best) kept.push_back(*best);
        };
        keep([&](size_t i, size_t b) { return series.x[i] < series.x[b]; });
        keep([&](size_t i, size_t b) { return series.x[i] > series.x[b]; });
        keep([&](size_t i, size_t b) { return series.y[i] < series.y[b]; });
        keep([&](size_t i, size_t b) { return series.y[i] > series.y[b]; });
        PlotSeries cut{series.label, series.colourIndex, {}, {}};
        for (size_t i : kept) {
            cut.x.push_back(series.x[i]);
            cut.y.push_back(series.y[i]);
        }
        series = std::move(cut);
    }
    return outline;
}

// The whole series handed out one at a time, each asked for noted.
struct OneAtATime {
    explicit OneAtATime(const PlotDescription& plot) : whole(plot) {}

    const PlotDescription& whole;
    std::vector<size_t> asked;
    PlotSeries current;

    CurveSource source() {
        return [this](size_t index) -> const PlotSeries& {
            asked.push_back(index);
            current = whole.series[index];
            return current;
        };
    }
};

PlotDescription overlaidRuns(int runs) {
    PlotDescription plot;
    plot.xTitle = "T / K";
    plot.yTitle = "ΔL / µm";
    for (int i = 0; i < runs; ++i)
        plot.series.push_back(recordedLike(6000 + 3001 * i, 300.0 + 7 * i, i == 2 ? 40.0 : 0.0,
                                           i == 2 ? -0.25 : 0.3 - 0.05 * i,
                                           17u + static_cast<uint32_t>(i), i == 1, i));
    plot.cteRanges.push_back(CteOverlay{320.0, 340.0, {0.3, -90.0, 300.0, 420.0}, "α = 3 ppm/K"});
    // A falling run takes the legend's first corner; the Tg marks lie on the
    // curves, so that a label's first places hide data.
    for (double tg : {330.0, 345.0})
        plot.glassTransitions.push_back(TgOverlay{{0.3, -90.0, 300.0, 400.0},
                                                  {0.5, -150.0, 320.0, 420.0},
                                                  tg,
                                                  (tg - 300.0) * 0.3,
                                                  "Tg = " + std::to_string(tg),
                                                  0});
    return plot;
}

TEST(CurveSourceTest, AnOutlineAndItsCurvesDrawTheWholePlot) {
    for (int runs : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << runs << " runs");
        PlotDescription whole = overlaidRuns(runs);
        if (runs == 1) whole.title = "PMMA";
        const PlotDescription outline = outlineOf(whole);
        const std::vector<size_t> inOrder = [&] {
            std::vector<size_t> all(whole.series.size());
            for (size_t i = 0; i < all.size(); ++i) all[i] = i;
            return all;
        }();
        for (TextPlotOptions text : {TextPlotOptions{80, 23, false}, TextPlotOptions{211, 60, true},
                                     TextPlotOptions{12, 5, false}}) {
            OneAtATime curves(whole);
            EXPECT_EQ(renderTextPlot(outline, text, curves.source()), renderTextPlot(whole, text))
                << text.columns << "x" << text.rows;
            EXPECT_EQ(curves.asked, inOrder);
        }
        const PictureFormat formats[] = {PictureFormat::Svg, PictureFormat::Png};
        for (int f = 0; f < (KELDRAN_PICTURES ? 2 : 1); ++f) {
            for (PictureSize size : {PictureSize{}, PictureSize{300, 900}}) {
                OneAtATime curves(whole);
                EXPECT_TRUE(renderPicture(outline, formats[f], size, curves.source()) ==
                            renderPicture(whole, formats[f], size))
                    << "format " << f << " " << size.width << "x" << size.height;
                EXPECT_EQ(curves.asked, inOrder);
            }
        }
    }
}

// Written as it is made, an SVG of many curves comes in pieces far smaller
// than the whole, which together are its bytes; a sink that stops fails it.
TEST(CurveSourceTest, AWrittenPictureComesInPiecesOfTheWholeBytes) {
    PlotDescription whole = overlaidRuns(8);  // over 512 KB of SVG
    for (PlotSeries& series : whole.series)
        for (double& y : series.y) y *= 1000;  // every point a longer number
    const PlotDescription outline = outlineOf(whole);
    const std::vector<PictureFormat> formats =
        KELDRAN_PICTURES ? std::vector<PictureFormat>{PictureFormat::Svg, PictureFormat::Png}
                         : std::vector<PictureFormat>{PictureFormat::Svg};
    for (PictureFormat format : formats) {
        OneAtATime curves(whole);
        std::string written;
        size_t pieces = 0;
        size_t largest = 0;
        writePicture(outline, format, {}, curves.source(),
                     [&](const unsigned char* bytes, size_t length) {
                         written.append(reinterpret_cast<const char*>(bytes), length);
                         ++pieces;
                         largest = std::max(largest, length);
                         return true;
                     });
        const std::string expected = renderPicture(whole, format);
        EXPECT_TRUE(written == expected) << static_cast<int>(format);
        if (format == PictureFormat::Svg) {
            // Each piece ends with its element once 256 KB are reached.
            size_t longestElement = 0;
            for (size_t at = 0, end; (end = expected.find('\n', at)) != std::string::npos;
                 at = end + 1)
                longestElement = std::max(longestElement, end + 1 - at);
            EXPECT_GT(pieces, 2u) << expected.size();
            EXPECT_LT(largest, 256u * 1024 + longestElement);
        }
        OneAtATime again(whole);
        EXPECT_THROW(writePicture(outline, format, {}, again.source(),
                                  [](const unsigned char*, size_t) { return false; }),
                     PictureError);
    }
}

TEST(CurveSourceTest, WhatTheSourceThrowsGoesThrough) {
    const PlotDescription whole = overlaidRuns(2);
    const CurveSource failing = [](size_t) -> const PlotSeries& {
        throw std::range_error("the second read failed");
    };
    EXPECT_THROW(renderTextPlot(outlineOf(whole), {80, 23, false}, failing), std::range_error);
    EXPECT_THROW(renderPicture(outlineOf(whole), PictureFormat::Svg, {}, failing),
                 std::range_error);
    if (KELDRAN_PICTURES) {
        EXPECT_THROW(renderPicture(outlineOf(whole), PictureFormat::Png, {}, failing),
                     std::range_error);
    }
}

}  // namespace
}  // namespace keldran::plot
