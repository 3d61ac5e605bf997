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

// Slope 1 um/K to 310 K, then 3 um/K, with the temperatures as the counts
// give them (0.08 K each): 300.08 is no single-precision round number.
std::vector<SamplePoint> hinge() {
    std::vector<std::pair<float, float>> values;
    for (int k = 300; k <= 320; ++k)
        values.push_back({float(k) + 0.08f, float(k <= 310 ? k - 300 : 10 + 3 * (k - 310))});
    return pointsOf(values);
}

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
              (std::set<std::string>{"dataset", "sample_name", "samples", "initial_length_um",
                                     "temperature_K", "cte", "tg"}));
    EXPECT_EQ(j["dataset"], "RUN.DM");
    EXPECT_EQ(j["sample_name"], "PMMA rod");
    EXPECT_EQ(j["samples"], 21);
    EXPECT_EQ(j["initial_length_um"], 1000.0);
    EXPECT_EQ(keysOf(j["temperature_K"]), (std::set<std::string>{"min", "max"}));
    // Sample temperatures as the shortest decimal of their single.
    EXPECT_EQ(j["temperature_K"]["min"], 300.08);
    EXPECT_EQ(j["temperature_K"]["max"], 320.08);

    const std::set<std::string> cteKeys{
        "from_K",        "to_K", "samples",      "fit_per_K",
        "fit_ppm_per_K", "r2",   "secant_per_K", "secant_ppm_per_K"};
    ASSERT_EQ(j["cte"].size(), 2u);
    const json& good = j["cte"][0];
    EXPECT_EQ(keysOf(good), cteKeys);
    EXPECT_EQ(good["from_K"], 301.0);
    EXPECT_EQ(good["to_K"], 309.0);
    EXPECT_EQ(good["samples"], 8);  // 301.08 to 308.08
    EXPECT_NEAR(good["fit_per_K"].get<double>(), 1e-3, 1e-9);
    EXPECT_NEAR(good["fit_ppm_per_K"].get<double>(), 1000, 1e-3);
    EXPECT_NEAR(good["r2"].get<double>(), 1, 1e-12);
    EXPECT_NEAR(good["secant_per_K"].get<double>(), 1e-3, 1e-9);
    EXPECT_NEAR(good["secant_ppm_per_K"].get<double>(), 1000, 1e-3);

    const json& bad = j["cte"][1];
    std::set<std::string> withError = cteKeys;
    withError.insert("error");
    EXPECT_EQ(keysOf(bad), withError);
    EXPECT_EQ(bad["samples"], 0);
    for (const char* key : {"fit_per_K", "fit_ppm_per_K", "r2", "secant_per_K", "secant_ppm_per_K"})
        EXPECT_TRUE(bad[key].is_null()) << key;
    EXPECT_NE(bad["error"].get<std::string>().find("never reaches 400.00 K"), std::string::npos);

    const json& tg = j["tg"];
    EXPECT_EQ(keysOf(tg), (std::set<std::string>{"method", "below_K", "above_K", "tg_K", "tg_C",
                                                 "slope_below_um_per_K", "slope_above_um_per_K"}));
    EXPECT_EQ(tg["method"], "auto");
    EXPECT_EQ(tg["below_K"], json::parse("[300.08, 310.08]"));
    EXPECT_EQ(tg["above_K"], json::parse("[310.08, 320.08]"));
    EXPECT_EQ(tg["tg_K"], 310.08);
    EXPECT_EQ(tg["tg_C"], 36.93);
    EXPECT_NEAR(tg["slope_below_um_per_K"].get<double>(), 1, 1e-4);
    EXPECT_NEAR(tg["slope_above_um_per_K"].get<double>(), 3, 1e-4);
}

TEST(AnalysisReport, JsonNullsForWhatIsAbsent) {
    // No length, no samples, Tg not asked.
    json j = readBack(analyseDataSet({"EMPTY.DM", "", {}, 0}, AnalysisRequest{}));
    EXPECT_TRUE(j["initial_length_um"].is_null());
    EXPECT_TRUE(j["temperature_K"]["min"].is_null());
    EXPECT_TRUE(j["temperature_K"]["max"].is_null());
    EXPECT_EQ(j["cte"], json::array());
    EXPECT_TRUE(j["tg"].is_null());
    EXPECT_EQ(j["samples"], 0);

    // Tangents that fail keep their ranges and say why.
    AnalysisRequest request;
    request.tg = {TgMethod::tangents, {298.15, 305}, {400, 410}};
    const auto samples = hinge();
    json tg = readBack(analyseDataSet({"RUN.DM", "", samples, 1000}, request))["tg"];
    EXPECT_EQ(tg["method"], "tangents");
    EXPECT_EQ(tg["below_K"], json::parse("[298.15, 305]"));
    EXPECT_EQ(tg["above_K"], json::parse("[400, 410]"));
    for (const char* key : {"tg_K", "tg_C", "slope_above_um_per_K"})
        EXPECT_TRUE(tg[key].is_null()) << key;
    EXPECT_NEAR(tg["slope_below_um_per_K"].get<double>(), 1, 1e-4);
    EXPECT_EQ(tg["error"], "above: fewer than 2 samples from 400.00 K to 410.00 K");

    // No transition: neither spans nor values.
    request.tg.method = TgMethod::automatic;
    request.autoRange = TemperatureRange{300, 309};
    tg = readBack(analyseDataSet({"RUN.DM", "", samples, 1000}, request))["tg"];
    EXPECT_EQ(tg["method"], "auto");
    for (const char* key :
         {"below_K", "above_K", "tg_K", "tg_C", "slope_below_um_per_K", "slope_above_um_per_K"})
        EXPECT_TRUE(tg[key].is_null()) << key;
    EXPECT_EQ(tg["error"], "no transition found");
}

TEST(AnalysisReport, NamesSurviveAsUtf8AndControlsAreEscaped) {
    DataSetAnalysis a = analyseDataSet({"データ.DM", "rod\x1b[2J", {}, 0}, AnalysisRequest{});
    json j = readBack(a);
    EXPECT_EQ(j["dataset"], "データ.DM");
    EXPECT_EQ(j["sample_name"], "rod\x1b[2J");
    EXPECT_EQ(analysisJsonLine(a).find('\x1b'), std::string::npos);

    const std::string text = analysisText(a);
    EXPECT_NE(text.find("dataset      データ.DM\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sample name  rod?[2J\n"), std::string::npos) << text;

    // Invalid UTF-8 still gives a line that parses.
    a.sampleName = "rod\xff";
    EXPECT_EQ(readBack(a)["sample_name"], "rod\xEF\xBF\xBD");
}

TEST(AnalysisReport, TextBlock) {
    const auto samples = hinge();
    EXPECT_EQ(analysisText(analyseDataSet({"RUN.DM", "PMMA rod", samples, 1000}, twoCtesAndAuto())),
              "dataset      RUN.DM\n"
              "sample name  PMMA rod\n"
              "samples      21\n"
              "L0           1000 um\n"
              "temperature  300.08 K to 320.08 K\n"
              "CTE          301.00 K to 309.00 K: fit 1000.00 ppm/K, r2 1.00000, 8 samples; "
              "secant 1000.00 ppm/K\n"
              "CTE          400.00 K to 500.00 K: fit --, r2 --, 0 samples; secant --; error: "
              "fit: fewer than 2 samples from 400.00 K to 500.00 K; secant: the curve never "
              "reaches 400.00 K; secant: the curve never reaches 500.00 K\n"
              "Tg           310.08 K (36.93 C, auto); slopes 1 below, 3 above um/K\n");

    AnalysisRequest request;
    request.tg = {TgMethod::tangents, {300, 305}, {310.5, 320.5}};
    EXPECT_EQ(analysisText(analyseDataSet({"RUN.DM", "", samples, 0}, request)),
              "dataset      RUN.DM\n"
              "sample name  \n"
              "samples      21\n"
              "L0           none (give --length for a CTE)\n"
              "temperature  300.08 K to 320.08 K\n"
              "Tg           310.08 K (36.93 C, tangents); slopes 1 below, 3 above um/K\n");

    request.tg = {TgMethod::tangents, {300, 305}, {330, 340}};
    EXPECT_NE(analysisText(analyseDataSet({"RUN.DM", "", samples, 0}, request))
                  .find("\nTg           tangents; error: above: fewer than 2 samples from 330.00 K "
                        "to 340.00 K\n"),
              std::string::npos);
}

}  // namespace
}  // namespace keldran::analysis
