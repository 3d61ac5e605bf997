/*
 * Describes a data set as JSON, worked out from its header. exportMetadata puts together the
 * fields as stored (headerJson), the same facts in plain units (quantitiesOf) and the warnings,
 * and metadataLine turns the result into text. The helpers for units and times answer nullopt or a
 * null pointer for a code they cannot translate; quantitiesOf makes that a JSON null and
 * headerWarnings a sentence, so a change to a helper reaches both.
 */
#include "export/ExportMetadata.h"

#include <cmath>

#include "codepage/FieldText.h"
#include "export/HeaderFields.h"
#include "export/HeaderTexts.h"
#include "export/ShortestText.h"

namespace keldran {

namespace {

using json = nlohmann::ordered_json;

// The time the parameter report shows for a derivative code; nullopt where
// the report cannot show one (the exponent leaves 16 bits or the single range).
std::optional<float> derivativeTimeSec(int16_t code) {
    // Added as int, so the largest code does not overflow. Code 3 gives 2^5 = 32 seconds, code -4
    // gives 0.25.
    const int exponent = code + 2;
    // From 2^128 on, a single would be infinite.
    if (exponent > 32767 || exponent >= 128) return std::nullopt;
    // 2^-126 and anything smaller counts as 0, which is a value and not a missing one.
    if (exponent <= -126) return 0.0f;
    return std::ldexp(1.0f, exponent);
}

const char* rateUnitText(int16_t unit) {
    switch (unit) {
        case 0:
            return "\u00b0C/min";
        case 1:
            return "\u00b0C/h";
        case 2:
            return "\u00b0C/s";
        default:
            return nullptr;
    }
}

// Widened to 32 bits before the product: 32767 hours are 117961200 seconds, far beyond 16 bits but
// well within 32.
std::optional<int32_t> holdTimeSec(const MeasurementHeader& h) {
    switch (h.HoldTimeUnit) {
        case 0:
            return int32_t{h.HoldTime} * 60;
        case 1:
            return int32_t{h.HoldTime} * 3600;
        case 2:
            return int32_t{h.HoldTime};
        default:
            return std::nullopt;
    }
}

json sensitivityOf(int16_t mode) {
    if (mode == 1) return "MACRO";
    if (mode == 2) return "MICRO";
    return nullptr;
}

template <typename T>
json orNull(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

json fieldJson(const MeasurementHeader& h, const HeaderField& field) {
    // The table holds pointers to members of several types; visit applies the one stored to h, and
    // the branch for its type is picked at compile time. Texts are decoded here because JSON
    // strings must be UTF-8; integers pass through unchanged.
    return std::visit(
        [&h](auto member) -> json {
            const auto& value = h.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, float>)
                return realJson(value);
            else if constexpr (std::is_same_v<T, std::string>)
                return fieldTextToUtf8(value);
            else
                return value;
        },
        field.member);
}

bool isBlank(const std::string& bytes) {
    // The length 2 is needed: without it the view would end at the NUL and only spaces would count
    // as blank. An empty text is blank too.
    return bytes.find_first_not_of(std::string_view(" \0", 2)) == std::string::npos;
}

std::string number(int value) {
    return std::to_string(value);
}

}  // namespace

json realJson(float value) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(value)) return nullptr;
    // Widening the float directly would print the digits of its binary value; this way 0.1f comes
    // out as 0.1.
    return doubleOfShortestText(value);
}

json headerJson(const MeasurementHeader& header) {
    // The names are those of a table, each once: appended without the
    // object's look-up of every earlier key.
    json fields = json::object();
    auto& members = fields.get_ref<json::object_t&>();
    members.reserve(headerFields().size());
    for (const HeaderField& field : headerFields())
        members.emplace_back(field.name, fieldJson(header, field));
    return fields;
}

std::vector<Quantity> quantitiesOf(const MeasurementHeader& h) {
    // A SamplingTime of 25 gives 2.5. Dividing in single precision is enough, since realJson
    // writes the shortest digits: 2981 tenths come out as 298.1.
    const float samplingSec = static_cast<float>(h.SamplingTime) / 10.0f;
    const float targetK = static_cast<float>(h.TargetTemperature) / 10.0f;
    const std::optional<float> derivative = derivativeTimeSec(h.RecorderDerivativeTime);
    const char* rateUnit = rateUnitText(h.HeatingCoolingRateUnit);
    // The order here is the order in the JSON, since ordered_json keeps insertion order. An
    // unknown rate unit leaves the rate itself in place, with an empty unit beside it and a null
    // heating_rate_unit.
    return {
        {"sampling_interval_s", realJson(samplingSec), "s"},
        {"recorder_derivative_time_s", derivative ? realJson(*derivative) : json(nullptr), "s"},
        {"initial_length_um", h.TMAinitialLength, "um"},
        {"length_resolution_um_per_count", realJson(h.Resolution), "um/count"},
        {"heating_rate", h.HeatingCoolingRate, rateUnit ? rateUnit : ""},
        {"heating_rate_unit", rateUnit ? json(rateUnit) : json(nullptr), ""},
        {"target_temperature_K", realJson(targetK), "K"},
        {"hold_time_s", orNull(holdTimeSec(h)), "s"},
        {"sensitivity", sensitivityOf(h.TMAmode), ""},
        {"measured_at", orNull(measuredAtIso(h.MeasuredDate, h.MeasuredTime)), "ISO 8601"},
    };
}

namespace {

std::vector<std::string> headerWarnings(const MeasurementHeader& h) {
    std::vector<std::string> warnings;
    // Zero points give no warning, only a negative number does.
    if (h.MeasDataPoint < 0)
        warnings.push_back("MeasDataPoint is " + number(h.MeasDataPoint) + ": no samples");
    if (h.TMAmode != 1 && h.TMAmode != 2)
        warnings.push_back("TMAmode " + number(h.TMAmode) +
                           " is neither MACRO (1) nor MICRO (2): lengths use the resolution " +
                           "of an earlier header, or 0");
    // The same limit by which the CSV leaves the strain empty.
    if (h.TMAinitialLength <= 0)
        warnings.push_back("TMAinitialLength is " + number(h.TMAinitialLength) +
                           " um: the strain column is empty");
    if (!derivativeTimeSec(h.RecorderDerivativeTime))
        warnings.push_back("RecorderDerivativeTime code " + number(h.RecorderDerivativeTime) +
                           " stands for a time the parameter report cannot show");
    if (!rateUnitText(h.HeatingCoolingRateUnit))
        warnings.push_back("HeatingCoolingRateUnit " + number(h.HeatingCoolingRateUnit) +
                           " is no known unit");
    if (!holdTimeSec(h))
        warnings.push_back("HoldTimeUnit " + number(h.HoldTimeUnit) + " is no known unit");
    // A blank date is passed over in silence; only one that has text and still cannot be read is
    // reported.
    if (!isBlank(h.MeasuredDate) && !measuredAtIso(h.MeasuredDate, h.MeasuredTime))
        warnings.push_back("MeasuredDate is no date this program reads: measured_at is null");
    return warnings;
}

}  // namespace

json exportMetadata(const MeasurementHeader& header, const MetadataSources& sources) {
    json quantities = json::object();
    auto& members = quantities.get_ref<json::object_t&>();
    // Only key and value go into the object; the unit is for callers that use quantitiesOf
    // directly.
    for (Quantity& q : quantitiesOf(header)) members.emplace_back(q.key, std::move(q.value));
    // Built from a vector, so it is an array even when the caller has no warnings, and the output
    // shows [] rather than null.
    json warnings = sources.warnings;
    for (std::string& w : headerWarnings(header)) warnings.push_back(std::move(w));
    // The library reads a braced list as an object when each element is a pair starting with a
    // string, which is how the nesting below works; json::array states outright that the channels
    // are a list. The number of samples is given as stored, even when negative.
    return {
        {"format", "keldran-metadata"},
        {"format_version", 1},
        {"generator", "keldran " + sources.version},
        {"files",
         {{"header", sources.headerFile},
          {"channels", json::array({sources.channel0File, sources.channel1File})},
          {"data", orNull(sources.dataFile)}}},
        {"samples", header.MeasDataPoint},
        {"header", headerJson(header)},
        {"quantities", std::move(quantities)},
        {"warnings", std::move(warnings)},
    };
}

std::string metadataLine(const json& metadata) {
    // An indent of -1 gives the compact form, and line breaks inside strings are escaped, so the
    // only real one is the end added here. The false leaves characters beyond ASCII, such as the
    // degree sign, as UTF-8.
    return metadata.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace keldran
