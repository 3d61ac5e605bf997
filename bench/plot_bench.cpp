// Plots of a full data set (32767 samples): the PNG (goal under 150 ms, PNG
// encoding included) and the text plot (goal under 30 ms), next to the SVG and
// the PDF. The first picture pays for loading the fonts; the runs after it
// are what a plot costs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "plot/Picture.h"
#include "plot/TextPlot.h"

namespace {

using namespace keldran::plot;

// An expansion curve with a glass transition at 380 K and measurement noise,
// with its CTE range and Tg marks.
PlotDescription fullDataSet() {
    PlotDescription plot;
    plot.title = "エポキシ樹脂 試料 A";
    plot.xTitle = "T / K";
    plot.yTitle = "ΔL / µm";
    PlotSeries series;
    series.label = "試料 A";
    std::mt19937 random(32767);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (int i = 0; i < 32767; ++i) {
        double temperature = 300.0 + 200.0 * i / 32766.0;
        double knee = 6.0 * std::log1p(std::exp((temperature - 380.0) / 6.0));
        series.x.push_back(temperature);
        series.y.push_back(0.05 * (temperature - 300.0) + 0.1 * knee + noise(random));
    }
    plot.series.push_back(std::move(series));
    plot.cteRanges.push_back(
        CteOverlay{320.0, 360.0, {0.05, -15.0, 320.0, 360.0}, "α = 12.3 ppm/K"});
    plot.glassTransitions.push_back(TgOverlay{
        {0.05, -15.0, 330.0, 420.0}, {0.15, -53.0, 360.0, 460.0}, 380.0, 4.0, "Tg = 380.0 K"});
    return plot;
}

void BM_Picture(benchmark::State& state, PictureFormat format) {
    PlotDescription plot = fullDataSet();
    renderPicture(plot, format);  // fonts loaded before the clock runs
    size_t bytes = 0;
    for (auto _ : state) {
        std::string file = renderPicture(plot, format);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_Picture, png, PictureFormat::Png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picture, svg, PictureFormat::Svg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picture, pdf, PictureFormat::Pdf)->Unit(benchmark::kMillisecond);

void BM_TextPlot(benchmark::State& state) {
    PlotDescription plot = fullDataSet();
    TextPlotOptions options{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                            true};
    for (auto _ : state) {
        std::string text = renderTextPlot(plot, options);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_TextPlot)->Args({80, 24})->Args({250, 70})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
