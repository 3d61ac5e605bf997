/*
 * Holds a constant table that pairs a field's name and unit text with a pointer to its
 * MeasurementHeader member, and hands it out as a read-only span. A caller walks the span and
 * applies the member pointer to a header of its own, so the table holds no measured values.
 */
#include "export/HeaderFields.h"

#include <array>

namespace keldran {

namespace {

using H = MeasurementHeader;

// The size is fixed at 36: an extra entry does not compile, but a missing one leaves a last entry
// with a null name and unit. The order here is the order callers see. Units describe the raw
// value, so RecorderDerivativeTime 3 means 2^5 = 32 s.
const std::array<HeaderField, 36> kFields = {{
    {"HeaderInt0", "", &H::HeaderInt0},
    {"HeaderInt1", "", &H::HeaderInt1},
    {"HeaderInt2", "", &H::HeaderInt2},
    {"TMAmode", "1 = MACRO, 2 = MICRO", &H::TMAmode},
    {"Ch0RecSCALE", "", &H::Ch0RecSCALE},
    {"Ch1RecSCALE", "", &H::Ch1RecSCALE},
    {"Ch2RecSCALE", "", &H::Ch2RecSCALE},
    {"Ch3RecSCALE", "", &H::Ch3RecSCALE},
    {"TMAinitialLength", "um", &H::TMAinitialLength},
    {"SamplingTime", "0.1 s", &H::SamplingTime},
    {"RecorderDerivativeTime", "code c: 2^(c+2) s", &H::RecorderDerivativeTime},
    {"HeatingCoolingRate", "unit in HeatingCoolingRateUnit", &H::HeatingCoolingRate},
    {"HeatingCoolingRateUnit", "0 = \u00b0C/min, 1 = \u00b0C/h, 2 = \u00b0C/s",
     &H::HeatingCoolingRateUnit},
    {"TargetTemperature", "0.1 K", &H::TargetTemperature},
    {"HoldTime", "unit in HoldTimeUnit", &H::HoldTime},
    {"HoldTimeUnit", "0 = min, 1 = h, 2 = s", &H::HoldTimeUnit},
    {"MeasDataPoint", "samples", &H::MeasDataPoint},
    {"MeasMode", "", &H::MeasMode},
    {"SampleName", "", &H::SampleName},
    {"SampleSize", "", &H::SampleSize},
    {"SamplePan", "", &H::SamplePan},
    {"Atmosphere", "", &H::Atmosphere},
    {"HcRateNum", "", &H::HcRateNum},
    {"SamplingInterval", "", &H::SamplingInterval},
    {"MeasuredDate", "", &H::MeasuredDate},
    {"MeasuredTime", "", &H::MeasuredTime},
    {"Ch1ExpRange", "", &H::Ch1ExpRange},
    {"Ch2ExpRange", "", &H::Ch2ExpRange},
    {"OperaterName", "", &H::OperaterName},
    {"MeasFileName", "", &H::MeasFileName},
    {"BlankFileName", "", &H::BlankFileName},
    {"StandardSampleName", "", &H::StandardSampleName},
    {"comments", "", &H::comments},
    {"TMAstandardSampleCODE", "", &H::TMAstandardSampleCODE},
    {"DataDiskName", "", &H::DataDiskName},
    {"UsedSystemVer", "", &H::UsedSystemVer},
}};

}  // namespace

// The span points into the static table, so it stays valid after the call and callers need not
// copy it.
std::span<const HeaderField> headerFields() {
    return kFields;
}

}  // namespace keldran
