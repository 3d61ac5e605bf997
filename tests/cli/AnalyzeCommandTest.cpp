// keldran analyze as a process: its usage errors, per-data-set failures and
// the JSON Lines read back by a parser that is not ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

using batchtest::ProgramRun;
using batchtest::runKeldran;
using test::TempDir;

// Two straight pieces meeting at 400 K: 0.05 um/K below, 0.2 um/K above (mode
// 1, 0.1 um per count), L0 5000 um, heated at 0.16 K/s.
void writeKnee(const TempDir& dir, const std::string& base) {
    std::vector<int16_t> counts0;
    std::vector<int16_t> counts1;
    for (int i = 0; i < 2000; ++i) {
        const int count0 = 4000 + i;  // 320 K to 480 K in 0.08 K steps
        const double kelvin = count0 * 0.08;
        // Both pieces give 4 um at 400 K, so the curve bends there without a jump.
        const double um = kelvin < 400 ? 0.05 * (kelvin - 320) : 4 + 0.2 * (kelvin - 400);
        counts0.push_back(static_cast<int16_t>(count0));
        // Adding 0.5 before the truncating cast rounds to the nearest count, which works because
        // the lengths here are not negative.
        counts1.push_back(static_cast<int16_t>(um / 0.1 + 0.5));
    }
    batchtest::HeaderBytes header;
    // One 0.08 K step each 0.5 s (5 tenths) makes the 0.16 K/s.
    header.integer(batchtest::kTMAmode, 1)
        .integer(16, 5000)
        .integer(batchtest::kSamplingTime, 5)
        .integer(batchtest::kMeasDataPoint, 2000)
        .text(40, "KNEE");
    batchtest::writeDataSet(dir.path(), base, header.bytes(), counts0, counts1);
}

// Heating from 320 K to 480 K and cooling back along the same line, 0.7 um/K
// over L0 5000 um (140 ppm/K), with the length channel cut after `records`
// records and `extraBytes` bytes: the cooling leg's last samples are missing.
void writeShortHeatAndCool(const TempDir& dir, const std::string& base, int records,
                           int extraBytes) {
    std::vector<int16_t> counts0, counts1;
    for (int i = 0; i < 2000; ++i) {
        // Heating takes even counts from 4000 to 5998, and cooling starts at 6000 (480 K) and ends
        // at 4002, so a step is 0.16 K.
        const int count0 = i < 1000 ? 4000 + 2 * i : 6000 - 2 * (i - 1000);
        const double kelvin = count0 * 0.08;
        counts0.push_back(static_cast<int16_t>(count0));
        counts1.push_back(static_cast<int16_t>(0.7 * (kelvin - 320) / 0.1 + 0.5));
    }
    // Only the length channel is cut; the temperature channel and the header keep 2000 samples.
    // With 1300 records, all 1000 heating samples survive and 300 of the cooling ones.
    counts1.resize(static_cast<size_t>(records));
    batchtest::HeaderBytes header;
    header.integer(batchtest::kTMAmode, 1)
        .integer(16, 5000)
        .integer(batchtest::kSamplingTime, 5)
        .integer(batchtest::kMeasDataPoint, 2000)
        .text(40, "SHORT");
    batchtest::writeDataSet(dir.path(), base, header.bytes(), counts0, counts1);
    // The bytes are appended after the data set is written, since the count vectors can only give
    // whole 2-byte records. One extra byte leaves half a record at the end.
    if (extraBytes > 0) {
        std::ofstream(dir.path() / (base + ".1"), std::ios::binary | std::ios::app)
            << std::string(static_cast<size_t>(extraBytes), '\x7f');
    }
}

// A short channel is a warning, not a failure: the exit status stays 0 and the JSON is still
// written. The slope must come out at 0.7 / 5000, which is 140 ppm/K, with or without a stray half
// record.
TEST(AnalyzeCommand, AShortChannelFileGivesOnlyTheSamplesOfBothFilesAndAWarning) {
    struct Case {
        int extraBytes;
        const char* held;
    };
    for (const Case c : {Case{0, "1300 records"}, Case{1, "1300 records and 1 byte"}}) {
        SCOPED_TRACE(c.held);
        TempDir dir;
        writeShortHeatAndCool(dir, "S", 1300, c.extraBytes);
        const ProgramRun run = runKeldran("analyze --json --cte 330:470 S", dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, std::string("keldran: warning: channel file S.1 holds ") + c.held +
                               " of the 2000 samples of its header; only the samples in both "
                               "channel files are used\n");
        const nlohmann::json result = nlohmann::json::parse(run.out);
        // The missing lengths read as 0 made this 149 ppm/K with an r2 of 0.61.
        EXPECT_NEAR(result["cte"][0]["fit_ppm_per_K"].get<double>(), 140.0, 0.5) << run.out;
    }
}

// The data set K exists, so the failures come from the arguments and not from a missing file. The
// first table compares the whole of standard error, including the hint line; "write nothing" is
// checked on standard output.
TEST(AnalyzeCommand, UsageErrorsExitWithTwoAndWriteNothing) {
    struct Case {
        const char* arguments;
        const char* reason;
    };
    const Case kCases[] = {
        {"", "no data set named"},
        {"--cte", "the option --cte needs a value"},
        {"--bogus K", "unknown option --bogus"},
        {"-j many K", "the number of workers must be 0 to 64, not 'many'"},
        {"--json --report K", "choose one of --json, --report and --alpha"},
        {"--alpha --cte 330:390 K", "--alpha takes no --cte or --tg"},
        {"--alpha K K", "--alpha writes the CSV of one data set"},
        {"--window 5 K", "--window is used only by --alpha"},
        {"--segment second K",
         "--segment: \"second\" is not heating, cooling, all or a "
         "segment's number"},
    };
    TempDir dir;
    writeKnee(dir, "K");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runKeldran(std::string("analyze ") + c.arguments, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("keldran: ") + c.reason +
                               "\nTry 'keldran analyze --help' for more information.\n");
    }
    // The values' own checks name the option, and still write nothing.
    for (const char* bad : {"--cte 400:300 K", "--tg 300:350 K", "--cte 1x:2 K"}) {
        // A range that runs downwards, a single range where --tg needs two or auto, and a number
        // with trailing text.
        const ProgramRun run = runKeldran(std::string("analyze ") + bad, dir.path());
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
        // rfind with position 0 matches only at the start, so this tests for a prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(run.err.rfind("keldran: --", 0), 0u) << run.err;
    }
}

// The names are given out of alphabetical order and run on three workers, so the output must
// follow the command line and not the order of finishing. The missing one sets the exit status to
// 1 but does not stop the other two.
TEST(AnalyzeCommand, JsonLinesInTheOrderGivenAndAMissingDataSetOnStandardError) {
    TempDir dir;
    writeKnee(dir, "A");
    writeKnee(dir, "B");
    const ProgramRun run =
        runKeldran("analyze --json --cte 330:390 --tg auto -j 3 B MISSING A", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldran: cannot open header file MISSING.DM: no such file or directory\n");
    // Each line must parse on its own; parse throws on anything else, so an error message mixed
    // into standard output would fail the test.
    std::istringstream lines(run.out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["dataset"], "B.DM");
    EXPECT_EQ(objects[1]["dataset"], "A.DM");
    for (const nlohmann::json& o : objects) {
        EXPECT_EQ(o["sample_name"], "KNEE");
        EXPECT_EQ(o["initial_length_um"], 5000.0);
        EXPECT_NEAR(o["cte"][0]["fit_ppm_per_K"].get<double>(), 10.0, 0.2);  // 0.05 / 5000
        EXPECT_NEAR(o["tg"]["tg_K"].get<double>(), 400.0, 1.0);
    }
}

TEST(AnalyzeCommand, TheTextBlockOfTheExample) {
    TempDir dir;
    writeKnee(dir, "K");
    // --length replaces the header's 5000 um. Halving L0 doubles the coefficient above the knee
    // from 40 to 80 ppm/K, so a fit that still used the header's length would be noticed.
    const ProgramRun run = runKeldran("analyze --length 2500 --cte 410:470 K.DM", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("dataset      K.DM\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("L0           2500 um\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fit 80.0"), std::string::npos) << run.out;  // 0.2 / 2500
}

// Heated from 320 K to 480 K and cooled back over the same knee.
void writeHeatCool(const TempDir& dir, const std::string& base, const std::string& blank) {
    std::vector<int16_t> counts0;
    std::vector<int16_t> counts1;
    for (int i = 0; i < 4000; ++i) {
        // The second half mirrors the first: sample 2000 repeats count 5999 and sample 3999 is
        // back at 4000, so both legs have the same length at the same temperature.
        const int count0 = i < 2000 ? 4000 + i : 4000 + 3999 - i;
        const double kelvin = count0 * 0.08;
        const double um = kelvin < 400 ? 0.05 * (kelvin - 320) : 4 + 0.2 * (kelvin - 400);
        counts0.push_back(static_cast<int16_t>(count0));
        counts1.push_back(static_cast<int16_t>(um / 0.1 + 0.5));
    }
    batchtest::HeaderBytes header;
    header.integer(batchtest::kTMAmode, 1)
        .integer(16, 5000)
        .integer(batchtest::kSamplingTime, 5)
        .integer(batchtest::kMeasDataPoint, 4000)
        .text(40, "KNEE")
        .text(80, "N2")
        .text(156, blank);
    batchtest::writeDataSet(dir.path(), base, header.bytes(), counts0, counts1);
}

TEST(AnalyzeCommand, SegmentsBlankAndTheJsonOfAnyCaller) {
    TempDir dir;
    writeHeatCool(dir, "RUN", "D:blank.dm");  // in any case, beside the data set
    writeHeatCool(dir, "BLANK", "");
    // Without --segment the heating leg, segment 1, is analysed. The header's name has a drive and
    // lower case, yet must lead to BLANK.DM.
    ProgramRun run = runKeldran("analyze --json --cte 330:390 --blank auto RUN", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["format_version"], 2);
    ASSERT_EQ(j["segments"].size(), 2u);
    EXPECT_EQ(j["segments"][0]["kind"], "heating");
    EXPECT_EQ(j["segments"][1]["kind"], "cooling");
    EXPECT_EQ(j["segment"], 1);
    EXPECT_EQ(j["blank"], "BLANK.DM");
    // The blank is the same run: nothing is left of the expansion.
    EXPECT_NEAR(j["cte"][0]["fit_ppm_per_K"].get<double>(), 0, 0.05);

    // The length shrinks during cooling, but the slope is taken over temperature, so the
    // coefficient is again +10 ppm/K. No blank is subtracted this time.
    run = runKeldran("analyze --json --segment 2 --cte 330:390 RUN", dir.path());
    j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["segment"], 2);
    EXPECT_NEAR(j["cte"][0]["fit_ppm_per_K"].get<double>(), 10.0, 0.2);

    // The header of BLANK names no blank; a segment that is not there.
    run = runKeldran("analyze --blank auto BLANK", dir.path());
    // Status 1, not the 2 of a usage error: the option is valid and only this data set cannot
    // satisfy it.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldran: the header of BLANK.DM names no blank\n");
    run = runKeldran("analyze --segment 3 RUN", dir.path());
    EXPECT_EQ(run.status, 1);
    // This failure is reported inside the text block on standard output, unlike the missing blank
    // above, which goes to standard error.
    EXPECT_NE(run.out.find("error        the run has 2 segments, no segment 3\n"),
              std::string::npos)
        << run.out;
}

TEST(AnalyzeCommand, AlphaAsCsvAndTheReport) {
    TempDir dir;
    writeHeatCool(dir, "RUN", "");
    ProgramRun run = runKeldran("analyze --alpha --window 20 --reference 330 RUN", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "temperature_K,alpha_ppm_per_K,mean_alpha_ppm_per_K");
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        double kelvin = 0, alpha = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &kelvin, &alpha), 2) << line;
        // The slopes 0.05 and 0.2 um/K over 5000 um are 10 and 40 ppm/K. Near 400 K the 20 K
        // window covers both pieces, so rows from 385 K to 415 K are compared with themselves and
        // always pass.
        const double expected = kelvin < 385 ? 10 : kelvin > 415 ? 40 : alpha;
        EXPECT_NEAR(alpha, expected, 0.5) << line;
    }
    // A tenth of 20 K is 2 K, and (468 - 330) / 2 + 1 = 70.
    EXPECT_EQ(rows, 70);  // every tenth of the window: 330 to 468 K

    run = runKeldran("analyze --report --cte 330:390 --tg 330:390,410:470 RUN", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The entries without a newline match only the beginning of their line. The rate is 0.16 K/s *
    // 60 = 9.6 K/min, and the heating leg ends at count 5999, which is 479.92 K.
    for (const char* expected :
         {"specimen          KNEE\n", "L0                5000 um\n", "atmosphere        N2\n",
          "rate              9.6", "segment           1, heating, 320.00 K to 479.92 K",
          "blank             none\n", "Tg method         intersection",
          "computed by       keldran "})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

}  // namespace
}  // namespace keldran
