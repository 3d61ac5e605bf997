// What `keldran analyze` is asked to compute, and the parsing of its option
// values. Temperatures are kept in kelvin.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldran::analysis {

// A closed temperature range fromK <= T <= toK, fromK < toK.
struct TemperatureRange {
    double fromK = 0;
    double toK = 0;
};

enum class TgMethod { none, tangents, automatic };

struct TgChoice {
    TgMethod method = TgMethod::none;
    TemperatureRange below;  // the tangents' ranges, when method is tangents
    TemperatureRange above;
};

// Which part of the run is analysed: by default its first heating segment.
enum class SegmentPick { firstHeating, firstCooling, number, all };

struct SegmentChoice {
    SegmentPick pick = SegmentPick::firstHeating;
    int number = 0;  // from 1, for SegmentPick::number
};

// 20 C, the reference of the mean ("technical") expansion coefficient.
inline constexpr double kDefaultReferenceK = 293.15;
inline constexpr double kDefaultAlphaWindowK = 10;

struct AnalysisRequest {
    std::vector<TemperatureRange> cte;  // in the order given
    TgChoice tg;
    std::optional<TemperatureRange> autoRange;  // --range: all samples when absent
    std::optional<double> initialLengthUm;      // --length: the header's when absent
    SegmentChoice segment;
    double skipSeconds = 0;            // --skip: the settling time left out at the start
    std::optional<std::string> blank;  // --blank: a header file, or "auto" for the header's
    bool alpha = false;                // --alpha: alpha(T) is asked
    double alphaWindowK = kDefaultAlphaWindowK;
    double referenceK = kDefaultReferenceK;
};

// A parsed value, or the one-line English reason why there is none.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
};

// A decimal number ("350", "-40.5", ".5"; no sign "+", no exponent, no
// spaces) in kelvin, or in degrees Celsius with a "C" or "c" suffix; an
// explicit "K" or "k" suffix is kelvin too. The Celsius offset 273.15 is
// added in decimal, so "76.85C" is exactly 350. Below 0 K is an error.
Parsed<double> parseTemperature(std::string_view text);

// "A:B" with two temperatures and A < B.
Parsed<TemperatureRange> parseRange(std::string_view text);

// "auto", or "A1:A2,B1:B2": the ranges below and above the transition.
Parsed<TgChoice> parseTg(std::string_view text);

// The option values as the command line gives them, before parsing.
struct AnalysisOptionTexts {
    std::vector<std::string> cte;  // each --cte, in order
    std::optional<std::string> tg;
    std::optional<std::string> range;
    std::optional<std::string> length;
    std::optional<std::string> segment;
    std::optional<std::string> skip;
    std::optional<std::string> blank;
    bool alpha = false;
    std::optional<std::string> window;
    std::optional<std::string> reference;
};

// "heating", "cooling", "all" or a segment's number from 1.
Parsed<SegmentChoice> parseSegment(std::string_view text);

// The whole request. With neither --cte nor --tg, the Tg is found
// automatically. --range belongs to the automatic Tg only, so it is an
// error with any other choice; --window and --reference belong to --alpha.
Parsed<AnalysisRequest> parseRequest(const AnalysisOptionTexts& options);

// --length when given, else the header's TMAinitialLength.
double initialLengthUm(const AnalysisRequest& request, int headerInitialLengthUm);

}  // namespace keldran::analysis
