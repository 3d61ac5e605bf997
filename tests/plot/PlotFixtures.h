// Synthetic plots and a PNG reader for the plot tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot/PlotDescription.h"

namespace keldran::test {

// `count` points on the straight line from (x0, y0) to (x1, y1).
plot::PlotSeries straightSeries(double x0, double y0, double x1, double y1, int count,
                                int colourIndex = 0);

// A rising line with labels and axis titles, 1000 points.
plot::PlotDescription risingLinePlot();

// An RGB image read back from PNG bytes through cairo's own PNG reader.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row after row

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool isDark(int x, int y) const;             // each channel below 0x60
    bool isCurveBlue(int x, int y) const;        // near palette colour 0
    bool isCurveVermillion(int x, int y) const;  // near palette colour 1
    bool isWhite(int x, int y) const;
};

// Fails the test (and returns an empty image) when the bytes are no PNG.
RgbImage readPng(const std::string& bytes);

// The plot frame found in the image: the outermost rows and columns that are
// dark along most of their length.
struct FoundFrame {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};
FoundFrame findFrame(const RgbImage& image);

}  // namespace keldran::test
