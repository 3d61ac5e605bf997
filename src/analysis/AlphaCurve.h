// alpha(T): the instantaneous expansion coefficient from a straight line
// sliding over a window of temperature, and the mean ("technical")
// coefficient from a reference temperature to T.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataset/SampleScaling.h"

namespace keldran::analysis {

struct AlphaRow {
    double temperatureK = 0;
    std::optional<double> alphaPerK;      // the line's slope over T -+ window/2, / L0
    std::optional<double> meanAlphaPerK;  // (dL(T) - dL(Tref)) / (L0 (T - Tref))
};

// A row at each multiple of a tenth of the window (at most 10000 rows) whose
// window lies within the samples and holds 5 of them. The mean is left out
// within half a window of the reference or where either end has fewer than
// 5 samples within 1 K. Needs L0 > 0 and a window > 0.
std::vector<AlphaRow> alphaCurve(std::span<const SamplePoint> samples, double initialLengthUm,
                                 double windowK, double referenceK);

// "temperature_K,alpha_ppm_per_K,mean_alpha_ppm_per_K" and a line per row,
// an absent value as an empty field.
std::string alphaCsv(const std::vector<AlphaRow>& rows);

}  // namespace keldran::analysis
