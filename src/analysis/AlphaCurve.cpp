/*
 * Slides a straight-line fit over the samples to get an expansion coefficient at evenly spaced
 * temperatures, then writes the rows as CSV. One sorted curve serves both the sliding fits and the
 * local lengths behind the mean coefficient. Rows hold values per kelvin, and the factor of a
 * million is applied only when the text is written.
 */
#include "analysis/AlphaCurve.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/CurveReadings.h"

namespace keldran::analysis {

namespace {

constexpr double kMostRows = 10000;

std::string shortest(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string field(const std::optional<double>& perK) {
    return perK ? shortest(*perK * 1e6) : std::string();
}

}  // namespace

std::vector<AlphaRow> alphaCurve(std::span<const SamplePoint> samples, double initialLengthUm,
                                 double windowK, double referenceK) {
    std::vector<AlphaRow> rows;
    // Written as !(x > 0) so that NaN is refused too.
    if (samples.empty() || !(initialLengthUm > 0) || !(windowK > 0)) return rows;
    const SortedCurve curve(samples);
    const double half = windowK / 2;
    const double span = curve.highestK() - curve.lowestK();
    // A 0.01 K window over 500 K would step by 0.001 K; the row limit raises that to 0.05 K.
    const double step = std::max(windowK / 10, span / kMostRows);
    const LocalLength reference = localLength(curve, referenceK);
    // Samples from 300 to 400 K with a 10 K window give centres 305 to 395. A window wider than
    // the span leaves first above last, so no rows.
    const double first = std::ceil((curve.lowestK() + half) / step);
    const double last = std::floor((curve.highestK() - half) / step);
    for (double k = first; k <= last; ++k) {
        // To a millionth of a kelvin, so that 0.1 K steps print as 310.1.
        const double t = std::round(k * step * 1e6) / 1e6;
        const SortedCurve::Window w = curve.fit(t - half, t + half);
        if (w.samples < kLocalSamples || !w.slope) continue;
        AlphaRow row;
        row.temperatureK = t;
        row.alphaPerK = *w.slope / initialLengthUm;
        const LocalLength here = localLength(curve, t);
        // The distance test also keeps the divisor below from being zero.
        if (reference.lengthUm && here.lengthUm && std::fabs(t - referenceK) >= half)
            row.meanAlphaPerK =
                (*here.lengthUm - *reference.lengthUm) / (initialLengthUm * (t - referenceK));
        rows.push_back(row);
    }
    return rows;
}

std::string alphaCsv(const std::vector<AlphaRow>& rows) {
    std::string text = "temperature_K,alpha_ppm_per_K,mean_alpha_ppm_per_K\n";
    for (const AlphaRow& row : rows)
        text += shortest(row.temperatureK) + "," + field(row.alphaPerK) + "," +
                field(row.meanAlphaPerK) + "\n";
    return text;
}

}  // namespace keldran::analysis
