// The text block and the JSON object, the JSON read back with the parser's
// own reader and checked key by key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "analysis/AnalysisReport.h"
#include "analysis/SyntheticCurves.h"

namespace keldran::analysis {
namespace {

using nlohmann::json;
using test::pointsOf;

// Slope 1 um/K to 310.08 K, then 3 um/K, every 0.25 K, with temperatures
// that are no single-precision round numbers (300.08, ...).
std::vector<SamplePoint> hinge() {
    // Two straight pieces that meet without a jump: q = 40 gives 310.08 K and 10 um, q = 41 gives
    // 310.33 K and 10.75 um, q = 80 gives 320.08 K and 40 um. The sample counts, used ranges and
    // Tg expected below follow from this grid, so they change with its step or its break.
    std::vector<std::pair<float, float>> values;
    for (int q = 0; q <= 80; ++q) {
        const float d = q / 4.0f;
        values.push_back({float(300.08 + q / 4.0), d <= 10 ? d : 10 + 3 * (d - 10)});
    }
    return pointsOf(values);
}

// The first range lies inside the data of hinge() and below its break, the second wholly above the
// data, so one analysis yields a CTE that succeeds and one that fails.
AnalysisRequest twoCtesAndAuto() {
    AnalysisRequest request;
    request.cte = {{301, 309}, {400, 500}};
    request.tg.method = TgMethod::automatic;
    return request;
}

std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
    return keys;
}

// The first newline must also be the last character, so the text is one complete line. json::parse
// throws on malformed text, and that fails the calling test.
json readBack(const DataSetAnalysis& analysis) {
    const std::string line = analysisJsonLine(analysis);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    return json::parse(line);
}

TEST(AnalysisReport, JsonHasExactlyTheKeys) {
    const auto samples = hinge();
    json j = readBack(analyseDataSet({"RUN.DM", "PMMA rod", samples, 1000}, twoCtesAndAuto()));
    EXPECT_EQ(keysOf(j),
              (std::set<std::string>{"format", "format_version", "dataset", "sample_name",
                                     "samples", "initial_length_um", "temperature_K", "segments",
                                     "segment", "blank", "cte", "tg"}));
    EXPECT_EQ(j["format"], "keldran-analysis");
    EXPECT_EQ(j["format_version"], 2);
    EXPECT_EQ(j["dataset"], "RUN.DM");
    EXPECT_EQ(j["sample_name"], "PMMA rod");
    EXPECT_EQ(j["samples"], 81);
    EXPECT_EQ(j["initial_length_um"], 1000.0);
    EXPECT_EQ(keysOf(j["temperature_K"]), (std::set<std::string>{"min", "max"}));
    // Sample temperatures as the shortest decimal of their single.
    EXPECT_EQ(j["temperature_K"]["min"], 300.08);
    // As a single, 320.08 is about 320.0799866. Equality with the double 320.08 holds only when
    // the shortest decimal is written and not the widened value.
    EXPECT_EQ(j["temperature_K"]["max"], 320.08);
    // Compared as JSON values, so the order of the keys does not matter and the integer 80 equals
    // a written 80.0.
    EXPECT_EQ(j["segments"], json::parse(R"([{"index": 1, "kind": "heating", "from_s": 0,
        "to_s": 80, "from_K": 300.08, "to_K": 320.08, "samples": 81}])"));
    EXPECT_EQ(j["segment"], 1);
    EXPECT_TRUE(j["blank"].is_null());

    // Shared by both ranges: the failing one keeps all of these keys and adds an error.
    const std::set<std::string> cteKeys{"from_K",          "to_K",
                                        "samples",         "fit_per_K",
                                        "fit_ppm_per_K",   "r2",
                                        "secant_per_K",    "secant_ppm_per_K",
                                        "used_K",          "fit_ppm_per_K_u",
                                        "residual_rms_um", "secant_used_K"};
    ASSERT_EQ(j["cte"].size(), 2u);
    const json& good = j["cte"][0];
    EXPECT_EQ(keysOf(good), cteKeys);
    EXPECT_EQ(good["from_K"], 301.0);
    EXPECT_EQ(good["to_K"], 309.0);
    // The first sample from 301 K up is q = 4 and the last up to 309 K is q = 35, as q = 36 is
    // already 309.08 K: 35 - 4 + 1 = 32.
    EXPECT_EQ(good["samples"], 32);  // 301.08 to 308.83
    EXPECT_EQ(good["used_K"], json::parse("[301.08, 308.83]"));
    // 1 um/K on an initial length of 1000 um is 1e-3 per K, or 1000 ppm/K. The tolerance is there
    // because the temperatures are rounded to singles.
    EXPECT_NEAR(good["fit_per_K"].get<double>(), 1e-3, 1e-9);
    EXPECT_NEAR(good["fit_ppm_per_K"].get<double>(), 1000, 1e-3);
    EXPECT_NEAR(good["fit_ppm_per_K_u"].get<double>(), 0, 1e-3);
    EXPECT_NEAR(good["residual_rms_um"].get<double>(), 0, 1e-5);
    EXPECT_NEAR(good["r2"].get<double>(), 1, 1e-12);
    EXPECT_NEAR(good["secant_per_K"].get<double>(), 1e-3, 1e-9);
    EXPECT_NEAR(good["secant_ppm_per_K"].get<double>(), 1000, 1e-3);
    // Each secant end takes the samples within 1 K of a limit, also those outside the range: 300
    // to 302 K holds 300.08 to 301.83, and 308 to 310 K holds 308.08 to 309.83. Both ends lie
    // below the break at 310.08 K, so the secant agrees with the fit.
    EXPECT_EQ(good["secant_used_K"], json::parse("[[300.08, 301.83], [308.08, 309.83]]"));

    const json& bad = j["cte"][1];
    std::set<std::string> withError = cteKeys;
    withError.insert("error");
    EXPECT_EQ(keysOf(bad), withError);
    EXPECT_EQ(bad["samples"], 0);
    for (const char* key : {"fit_per_K", "fit_ppm_per_K", "r2", "secant_per_K", "secant_ppm_per_K",
                            "used_K", "fit_ppm_per_K_u", "residual_rms_um"})
        EXPECT_TRUE(bad[key].is_null()) << key;
    // The secant's ends stay a pair even when neither has samples, unlike used_K, which is null as
    // a whole.
    EXPECT_EQ(bad["secant_used_K"], json::parse("[null, null]"));
    EXPECT_NE(bad["error"].get<std::string>().find("within 1 K of 400.00 K"), std::string::npos);

    const json& tg = j["tg"];
    EXPECT_EQ(keysOf(tg),
              (std::set<std::string>{"method", "below_K", "above_K", "tg_K", "tg_C",
                                     "slope_below_um_per_K", "slope_above_um_per_K", "tg_K_u",
                                     "alpha_below_ppm_per_K", "alpha_above_ppm_per_K", "r2_below",
                                     "r2_above", "samples_below", "samples_above", "transitions"}));
    EXPECT_EQ(tg["method"], "auto");
    EXPECT_EQ(tg["below_K"][1], 310.08);
    EXPECT_EQ(tg["above_K"][0], 310.08);
    EXPECT_EQ(tg["tg_K"], 310.08);
    EXPECT_EQ(tg["tg_C"], 36.93);
    EXPECT_TRUE(tg["tg_K_u"].is_null());
    EXPECT_NEAR(tg["slope_below_um_per_K"].get<double>(), 1, 1e-4);
    EXPECT_NEAR(tg["slope_above_um_per_K"].get<double>(), 3, 1e-4);
    EXPECT_NEAR(tg["alpha_below_ppm_per_K"].get<double>(), 1000, 0.1);
    EXPECT_NEAR(tg["alpha_above_ppm_per_K"].get<double>(), 3000, 0.1);
    EXPECT_NEAR(tg["r2_below"].get<double>(), 1, 1e-9);
    EXPECT_GT(tg["samples_below"].get<int>(), 10);
    ASSERT_EQ(tg["transitions"].size(), 1u);
    const json& first = tg["transitions"][0];
    // The fields of tg itself repeat the first transition, so the two places must stay in step.
    for (const char* key :
         {"tg_K", "tg_C", "alpha_below_ppm_per_K", "alpha_above_ppm_per_K", "below_K", "above_K"})
        EXPECT_EQ(first[key], tg[key]) << key;
}

TEST(AnalysisReport, JsonNullsForWhatIsAbsent) {
    // No length, no samples, Tg not asked.
    json j = readBack(analyseDataSet({"EMPTY.DM", "", {}, 0}, AnalysisRequest{}));
    EXPECT_TRUE(j["initial_length_um"].is_null());
    EXPECT_TRUE(j["temperature_K"]["min"].is_null());
    EXPECT_TRUE(j["temperature_K"]["max"].is_null());
    // An empty list is written as [], while a single value that is absent is written as null.
    EXPECT_EQ(j["segments"], json::array());
    EXPECT_TRUE(j["segment"].is_null());
    EXPECT_EQ(j["cte"], json::array());
    EXPECT_TRUE(j["tg"].is_null());
    EXPECT_EQ(j["samples"], 0);
    EXPECT_EQ(j["error"], "the run has no heating segment");

    // Tangents that fail keep their ranges and say why.
    AnalysisRequest request;
    // The lower range can be fitted and the upper one has no data, so the lower slope is still
    // reported while Tg, which needs both lines, is null.
    request.tg = {TgMethod::tangents, {301, 305}, {400, 410}};
    const auto samples = hinge();
    json tg = readBack(analyseDataSet({"RUN.DM", "", samples, 1000}, request))["tg"];
    EXPECT_EQ(tg["method"], "tangents");
    EXPECT_EQ(tg["below_K"], json::parse("[301, 305]"));
    EXPECT_EQ(tg["above_K"], json::parse("[400, 410]"));
    for (const char* key :
         {"tg_K", "tg_C", "tg_K_u", "slope_above_um_per_K", "alpha_above_ppm_per_K", "r2_above"})
        EXPECT_TRUE(tg[key].is_null()) << key;
    EXPECT_NEAR(tg["slope_below_um_per_K"].get<double>(), 1, 1e-4);
    EXPECT_EQ(tg["samples_above"], 0);
    EXPECT_FALSE(tg.contains("transitions"));
    EXPECT_EQ(tg["error"],
              "above: 400.00 K to 410.00 K is not inside the data (300.08 K to 320.08 K)");

    // No transition: neither spans nor values, and no transitions.
    request.tg.method = TgMethod::automatic;
    // The range ends at 309 K, below the break at 310.08 K, so the search sees one straight line.
    // The transitions key stays, as an empty list, since it belongs to the automatic method; the
    // tangents result above has no such key.
    request.autoRange = TemperatureRange{300, 309};
    tg = readBack(analyseDataSet({"RUN.DM", "", samples, 1000}, request))["tg"];
    EXPECT_EQ(tg["method"], "auto");
    for (const char* key :
         {"below_K", "above_K", "tg_K", "tg_C", "slope_below_um_per_K", "slope_above_um_per_K"})
        EXPECT_TRUE(tg[key].is_null()) << key;
    EXPECT_EQ(tg["transitions"], json::array());
    EXPECT_EQ(tg["error"], "no transition found: the curve shows no break");
}

TEST(AnalysisReport, NamesSurviveAsUtf8AndControlsAreEscaped) {
    DataSetAnalysis a = analyseDataSet({"データ.DM", "rod\x1b[2J", {}, 0}, AnalysisRequest{});
    json j = readBack(a);
    EXPECT_EQ(j["dataset"], "データ.DM");
    EXPECT_EQ(j["sample_name"], "rod\x1b[2J");
    // The escape byte must not appear raw in the line; JSON writes it as an escape that parses
    // back to the same byte. The text block puts ? in its place.
    EXPECT_EQ(analysisJsonLine(a).find('\x1b'), std::string::npos);

    const std::string text = analysisText(a);
    EXPECT_NE(text.find("dataset      データ.DM\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sample name  rod?[2J\n"), std::string::npos) << text;

    // Invalid UTF-8 still gives a line that parses.
    a.sampleName = "rod\xff";
    // The byte FF occurs in no valid UTF-8 and comes back as U+FFFD, the bytes EF BF BD. By
    // default nlohmann's dump would throw on it.
    EXPECT_EQ(readBack(a)["sample_name"], "rod\xEF\xBF\xBD");
}

TEST(AnalysisReport, TextBlock) {
    const auto samples = hinge();
    // The failing range gives three reasons in one row, one from the fit and one from each secant
    // end. The automatic Tg names the span it used, here 6.5 K to each side of 310.08 K.
    EXPECT_EQ(analysisText(analyseDataSet({"RUN.DM", "PMMA rod", samples, 1000}, twoCtesAndAuto())),
              "dataset      RUN.DM\n"
              "sample name  PMMA rod\n"
              "samples      81\n"
              "L0           1000 um\n"
              "temperature  300.08 K to 320.08 K\n"
              "segment 1    heating  300.08 K to 320.08 K, 0 s to 80 s, 81 samples, analysed\n"
              "CTE          301.08 K to 308.83 K: fit 1000 +/- 0.0 ppm/K, r2 1.00000, rms 0 um, "
              "32 samples; secant 1000 ppm/K (ends from 300.08-301.83 K and 308.08-309.83 K)\n"
              "CTE          400.00 K to 500.00 K: fit --, r2 --, rms --, 0 samples; secant --; "
              "error: fit: fewer than 2 samples from 400.00 K to 500.00 K; secant: 0 samples "
              "within 1 K of 400.00 K, fewer than 5; secant: 0 samples within 1 K of 500.00 K, "
              "fewer than 5\n"
              "Tg           310.08 K (36.93 C, auto over 303.58 K to 316.58 K); alpha 1000 below, "
              "3000 above ppm/K; slopes 1 below, 3 above um/K\n");

    AnalysisRequest request;
    // Neither range reaches the break: the fitted lines, rising 1 and 3 um/K, are extended until
    // they meet at 310.08 K. With a length of 0 there is nothing to divide by, so slopes appear
    // but no alpha.
    request.tg = {TgMethod::tangents, {301, 308}, {312.5, 320}};
    EXPECT_EQ(analysisText(analyseDataSet({"RUN.DM", "", samples, 0}, request)),
              "dataset      RUN.DM\n"
              "sample name  \n"
              "samples      81\n"
              "L0           none (give --length for a CTE)\n"
              "temperature  300.08 K to 320.08 K\n"
              "segment 1    heating  300.08 K to 320.08 K, 0 s to 80 s, 81 samples, analysed\n"
              "Tg           310.08 K +/- 0.0 K (36.93 C, tangents 301.00 K to 308.00 K and "
              "312.50 K to 320.00 K); slopes 1 below, 3 above um/K\n");

    // From 310.5 K to 311 K there are only 310.58 and 310.83, two samples 0.25 K apart, so the
    // upper range breaks both the count rule and the span rule, and both reasons are given.
    request.tg = {TgMethod::tangents, {300.5, 305}, {310.5, 311}};
    EXPECT_NE(analysisText(analyseDataSet({"RUN.DM", "", samples, 0}, request))
                  .find("\nTg           tangents; error: above: 2 samples from 310.50 K to "
                        "311.00 K, fewer than 10; above: the samples from 310.50 K to 311.00 K "
                        "span less than 2 K\n"),
              std::string::npos);
}

TEST(AnalysisReport, SignificantFigures) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // Rounding can add a digit before the point, and the decimals have to follow: 9.996 to three
    // figures is 10.0, not 10.00, and 99.5 to two is 100. Larger numbers are filled with zeros,
    // 1234 to 1230, and trailing zeros that count as figures are kept, 0.69 to 0.690.
    const Case cases[] = {
        {0.69, 3, "0.690"}, {23.14, 3, "23.1"},   {123.4, 3, "123"}, {1234, 3, "1230"},
        {9.996, 3, "10.0"}, {0.0123, 2, "0.012"}, {0.15, 2, "0.15"}, {-5.678, 3, "-5.68"},
        {0, 2, "0.0"},      {99.5, 2, "100"},
    };
    for (const Case& c : cases) EXPECT_EQ(significantFigures(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace keldran::analysis
