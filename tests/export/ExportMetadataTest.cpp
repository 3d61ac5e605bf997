/*
 * Tests the metadata of an export: one line of JSON with the files, the header's fields,
 * quantities derived from them and warnings. FullRecord assembles a raw record and decodes it into
 * a MeasurementHeader; exportMetadata combines that header with the sources, metadataLine writes
 * the object as text, and the tests parse the text again and compare. Further tests take parts on
 * their own: the reading of dates and times, the digits of reals, the table of header fields, and
 * the README's examples of dates.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "dataset/HeaderFile.h"
#include "export/ExportMetadata.h"
#include "export/HeaderFields.h"
#include "export/HeaderTexts.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using nlohmann::json;

// A header record with every field set, built byte by byte.
class FullRecord {
  public:
    // Bytes that no call sets stay zero, and the setters replace as many bytes as they take, so
    // later offsets do not shift.
    FullRecord() : bytes_(256, '\0') {}
    FullRecord& integer(size_t offset, int value) {
        bytes_.replace(offset, 2, test::le16(value));
        return *this;
    }
    // Stores the single's bits low byte first: 0.1f, which is 0x3dcccccd, becomes cd cc cc 3d.
    FullRecord& real(size_t offset, float value) {
        const auto bits = std::bit_cast<uint32_t>(value);
        for (size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>(bits >> (8 * i));
        return *this;
    }
    // Pads with NUL bytes or cuts to exactly width bytes, so the value changes neither the
    // record's length nor the next field: TMA in a width of 6 is followed by three NULs.
    FullRecord& text(size_t offset, size_t width, std::string value) {
        value.resize(width, '\0');
        bytes_.replace(offset, width, value);
        return *this;
    }
    MeasurementHeader decoded() const {
        uint8_t record[kHeaderRecordSize];
        // The whole string is copied, so kHeaderRecordSize must be at least its 256 bytes.
        std::copy(bytes_.begin(), bytes_.end(), record);
        MeasurementHeader header;
        decodeHeader(record, header);
        return header;
    }

  private:
    std::string bytes_;
};

MeasurementHeader everyFieldSet() {
    // In record order, two bytes each: the fourth, at offset 6, is TMAmode 2 and the last, at
    // offset 32, is MeasDataPoint 3000. They fill bytes 0 to 33, so the texts start at 34.
    const int ints[17] = {-1, 7, 32767, 2, 1, 2, 3, -32768, 5000, 5, 3, 10, 1, 5732, 30, 0, 3000};
    FullRecord r;
    for (size_t i = 0; i < 17; ++i) r.integer(2 * i, ints[i]);
    // Each offset is the previous one plus its width, up to byte 221. Among the values are NaN and
    // infinity, which must come out as null, a subnormal single, control characters, and trailing
    // blanks and NULs that must be dropped.
    return r.text(34, 6, "TMA")
        .text(40, 20, "\xBB\xDD\xCC\xDF\xD9\x8E\x8E\x97\xBF ")  // half-width katakana, kanji
        .real(60, 0.1f)
        .text(64, 16, "C:\\PAN   ")  // 0x5C
        .text(80, 16, "N2\x01\t\x1BX")
        .real(96, std::numeric_limits<float>::quiet_NaN())
        .real(100, std::numeric_limits<float>::infinity())
        .text(104, 8, "98/04/08")
        .text(112, 8, "10:23:45")
        .real(120, 1e-45f)
        .real(124, -250.5f)
        .text(128, 16, std::string("  Lead blank\0 \0 ", 16))
        .text(144, 12, "SAMPLE.DM\x81")  // a lead byte with no trail byte
        .text(156, 12,
              "\x85\x40\x80\xFD"
              "AB")                       // a pair and bytes without a character
        .text(168, 12, "QUARTZ\xF0\x40")  // user-defined area
        .text(180, 20, "\x83\x5C\x83\x4B\x83\x89\x83\x58\x93\x5D\x88\xDA")  // trail byte 0x5C
        .real(200, 12.5f)
        .text(204, 12, "DISK-01")
        .text(216, 6, "V3.01")
        .decoded();
}

// The one warning here comes first in the output, ahead of those about the header, and the tests
// below rely on that order.
MetadataSources sources() {
    return {"2.1",        "data/RUN.DM", "data/RUN.0",
            "data/RUN.1", "out/RUN.csv", {"channel file data/RUN.1 has 10 of 3000 samples"}};
}

TEST(ExportMetadata, HeaderWithEveryFieldSetReadsBackWithItsValues) {
    const std::string line = metadataLine(exportMetadata(everyFieldSet(), sources()));
    ASSERT_EQ(line.find('\n'), line.size() - 1);  // one object, one line
    // Checked on the raw text, because parsing would hide how control characters and the single's
    // digits were written.
    EXPECT_NE(line.find(R"("Atmosphere":"N2\u0001\t\u001bX")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("SampleSize":0.1,)"), std::string::npos) << line;
    const json m = json::parse(line);

    EXPECT_EQ(m["format"], "keldran-metadata");
    EXPECT_EQ(m["format_version"], 1);
    EXPECT_EQ(m["generator"], "keldran 2.1");
    EXPECT_EQ(m["files"], json::parse(R"({"header":"data/RUN.DM",
        "channels":["data/RUN.0","data/RUN.1"],"data":"out/RUN.csv"})"));
    EXPECT_EQ(m["samples"], 3000);

    // Texts lose trailing blanks and NULs but keep leading blanks. A byte that cannot be decoded
    // turns into U+FFFD, and so does a pair without a character: 85 40, 80 and FD give three of
    // them.
    const json expectedHeader = json::parse(R"({
        "HeaderInt0": -1, "HeaderInt1": 7, "HeaderInt2": 32767, "TMAmode": 2,
        "Ch0RecSCALE": 1, "Ch1RecSCALE": 2, "Ch2RecSCALE": 3, "Ch3RecSCALE": -32768,
        "TMAinitialLength": 5000, "SamplingTime": 5, "RecorderDerivativeTime": 3,
        "HeatingCoolingRate": 10, "HeatingCoolingRateUnit": 1, "TargetTemperature": 5732,
        "HoldTime": 30, "HoldTimeUnit": 0, "MeasDataPoint": 3000,
        "MeasMode": "TMA", "SampleName": "ｻﾝﾌﾟﾙ試料", "SampleSize": 0.1,
        "SamplePan": "C:\\PAN", "Atmosphere": "N2\u0001\t\u001bX",
        "HcRateNum": null, "SamplingInterval": null,
        "MeasuredDate": "98/04/08", "MeasuredTime": "10:23:45",
        "Ch1ExpRange": 1e-45, "Ch2ExpRange": -250.5,
        "OperaterName": "  Lead blank", "MeasFileName": "SAMPLE.DM\ufffd",
        "BlankFileName": "\ufffd\ufffd\ufffdAB", "StandardSampleName": "QUARTZ\ue000",
        "comments": "ソガラス転移", "TMAstandardSampleCODE": 12.5,
        "DataDiskName": "DISK-01", "UsedSystemVer": "V3.01"})");
    // The loop visits just the expected names, so the size check is what catches a surplus field.
    EXPECT_EQ(m["header"].size(), 36u);
    for (const auto& [name, value] : expectedHeader.items())
        EXPECT_EQ(m["header"][name], value) << name;
    // JSON comparison treats 2 and 2.0 as equal, so the integer type needs its own check.
    EXPECT_TRUE(m["header"]["TMAmode"].is_number_integer());

    // The values follow from the record: sampling time 5 in tenths of a second is 0.5 s,
    // derivative code 3 is 2^(3+2) = 32 s, 5732 tenths of a kelvin is 573.2 K, and a hold of 30
    // with unit 0, minutes, is 1800 s.
    EXPECT_EQ(m["quantities"], json::parse(R"({
        "sampling_interval_s": 0.5, "recorder_derivative_time_s": 32,
        "initial_length_um": 5000, "length_resolution_um_per_count": 0.002,
        "heating_rate": 10, "heating_rate_unit": "°C/h", "target_temperature_K": 573.2,
        "hold_time_s": 1800, "sensitivity": "MICRO",
        "measured_at": "1998-04-08T10:23:45"})"));
    EXPECT_EQ(m["warnings"], json::parse(R"(["channel file data/RUN.1 has 10 of 3000 samples"])"));
}

TEST(ExportMetadata, AllZeroHeaderOfInfoHasNoDataFileAndSaysWhatItLacks) {
    MetadataSources s = sources();
    s.dataFile.reset();
    // With the sources' own warning removed, the whole array can be compared with the two that the
    // zero header causes.
    s.warnings.clear();
    const json m = json::parse(metadataLine(exportMetadata(MeasurementHeader{}, s)));
    EXPECT_TRUE(m["files"]["data"].is_null());
    EXPECT_EQ(m["header"]["SampleName"], "");
    EXPECT_TRUE(m["quantities"]["sensitivity"].is_null());
    EXPECT_TRUE(m["quantities"]["measured_at"].is_null());
    EXPECT_EQ(m["quantities"]["heating_rate_unit"], "°C/min");
    EXPECT_EQ(m["warnings"], json::parse(R"([
        "TMAmode 0 is neither MACRO (1) nor MICRO (2): lengths use the resolution of an earlier header, or 0",
        "TMAinitialLength is 0 um: the strain column is empty"])"));
}

// Bad UTF-8 in a caller's file name must not throw when the object is written.
TEST(ExportMetadata, NameThatIsNoUtf8BecomesReplacementCharacter) {
    MetadataSources s = sources();
    // The byte FF never occurs in UTF-8; it becomes one U+FFFD and the rest of the name stays.
    s.headerFile = "RUN\xFF.DM";
    const json m = json::parse(metadataLine(exportMetadata(MeasurementHeader{}, s)));
    EXPECT_EQ(m["files"]["header"], "RUN\ufffd.DM");
}

// One field changed from everyFieldSet, the quantity to look at afterwards, and the warning the
// change should cause.
struct QuantityCase {
    const char* what;
    // A pointer to member lets the table say which field to overwrite.
    int16_t MeasurementHeader::*field;
    int16_t value;
    const char* key;
    // nullptr in the table becomes JSON null, the result for a code that has no quantity.
    json expected;
    const char* warningStart;  // nullptr: none about this field
};

TEST(ExportMetadata, QuantitiesAndWarningsOfUnusualCodes) {
    // Derivative codes 0 and -1 give 4 and 2, powers of two with exponent code + 2. Code 125 gives
    // 2^127, the largest power of two a single holds; 126 would exceed it, so the quantity is null
    // and a warning names the code.
    const QuantityCase cases[] = {
        {"derivative 0", &MeasurementHeader::RecorderDerivativeTime, 0,
         "recorder_derivative_time_s", 4, nullptr},
        {"derivative -1", &MeasurementHeader::RecorderDerivativeTime, -1,
         "recorder_derivative_time_s", 2, nullptr},
        {"derivative 125", &MeasurementHeader::RecorderDerivativeTime, 125,
         "recorder_derivative_time_s", json::parse("1.7014118e+38"), nullptr},
        {"derivative 126", &MeasurementHeader::RecorderDerivativeTime, 126,
         "recorder_derivative_time_s", nullptr, "RecorderDerivativeTime code 126 "},
        {"derivative 32766", &MeasurementHeader::RecorderDerivativeTime, 32766,
         "recorder_derivative_time_s", nullptr, "RecorderDerivativeTime code 32766 "},
        {"derivative -128", &MeasurementHeader::RecorderDerivativeTime, -128,
         "recorder_derivative_time_s", 0, nullptr},
        {"rate unit 2", &MeasurementHeader::HeatingCoolingRateUnit, 2, "heating_rate_unit", "°C/s",
         nullptr},
        {"rate unit 3", &MeasurementHeader::HeatingCoolingRateUnit, 3, "heating_rate_unit", nullptr,
         "HeatingCoolingRateUnit 3 "},
        {"hold unit 1", &MeasurementHeader::HoldTimeUnit, 1, "hold_time_s", 30 * 3600, nullptr},
        {"hold unit 2", &MeasurementHeader::HoldTimeUnit, 2, "hold_time_s", 30, nullptr},
        {"hold unit -1", &MeasurementHeader::HoldTimeUnit, -1, "hold_time_s", nullptr,
         "HoldTimeUnit -1 "},
        {"mode 1", &MeasurementHeader::TMAmode, 1, "sensitivity", "MACRO", nullptr},
        {"negative length", &MeasurementHeader::TMAinitialLength, -3, "initial_length_um", -3,
         "TMAinitialLength is -3 um"},
        {"sampling -3", &MeasurementHeader::SamplingTime, -3, "sampling_interval_s", -0.3, nullptr},
        {"target 2981", &MeasurementHeader::TargetTemperature, 2981, "target_temperature_K", 298.1,
         nullptr},
        {"no samples", &MeasurementHeader::MeasDataPoint, -5, "initial_length_um", 5000,
         "MeasDataPoint is -5"},
    };
    for (const QuantityCase& c : cases) {
        // A fresh header for each case, so that one field differs from the full record and a
        // second warning is due to it.
        MeasurementHeader h = everyFieldSet();
        h.*c.field = c.value;
        const json m = json::parse(metadataLine(exportMetadata(h, sources())));
        EXPECT_EQ(m["quantities"][c.key], c.expected) << c.what;
        const json& warnings = m["warnings"];
        if (c.warningStart) {
            // Entry 0 is the warning from sources(). The ASSERT leaves the test before entry 1 is
            // read if it is absent.
            ASSERT_EQ(warnings.size(), 2u) << c.what;
            // rfind from position 0 can match just at the start, so the wording after the prefix
            // is left open.
            EXPECT_EQ(warnings[1].get<std::string>().rfind(c.warningStart, 0), 0u) << warnings[1];
        } else {
            EXPECT_EQ(warnings.size(), 1u) << c.what << warnings;
        }
    }
}

// Two-digit years from 69 on belong to the 1900s and those up to 68 to the 2000s: 69 is 1969, 68
// is 2068. An impossible time such as 24:00 or 10:60 leaves the date alone as the result, whereas
// a bad date gives nullopt even with a good time.
TEST(ExportMetadata, MeasuredAtFromTheDateAndTimeForms) {
    const struct {
        std::string date, time;
        std::optional<std::string> iso;
    } cases[] = {
        {"98/04/08", "10:23:45", "1998-04-08T10:23:45"},
        {"1998/04/08", "10:23", "1998-04-08T10:23"},
        {"98-04-08", "9:05", "1998-04-08T09:05"},
        {"26-11-03", "14:32:05", "2026-11-03T14:32:05"},  // the example data set
        {"98.4.8", std::string("10:23\0\0\0", 8), "1998-04-08T10:23"},
        {"19980408", "        ", "1998-04-08"},
        {" 68/1/1 ", "24:00", "2068-01-01"},
        {"69/12/31", "10:60", "1969-12-31"},
        {"00/02/29", "00:00:59", "2000-02-29T00:00:59"},
        {"98/02/29", "10:23:45", std::nullopt},
        {"98/13/01", "10:23:45", std::nullopt},
        {"98/04/31", "10:23:45", std::nullopt},
        {"98/04", "10:23:45", std::nullopt},
        {"98/04/08/", "10:23:45", std::nullopt},
        {"Apr 8 98", "10:23:45", std::nullopt},
        {std::string(8, '\0'), "10:23:45", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measuredAtIso(c.date, c.time), c.iso) << c.date << " " << c.time;
}

// The JSON number of a single is the value of its shortest text (0.1f is 0.1,
// not 0.100000001490116), so every reader of doubles shows the single's digits.
TEST(ExportMetadata, RealsAreWrittenWithTheSinglesShortestDigits) {
    std::mt19937 random(1998);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns reach subnormals, both signs, NaN and infinity; JSON has no number
        // for the last two, hence null.
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        const std::string text = realJson(f).dump();
        if (!std::isfinite(f)) {
            ASSERT_EQ(text, "null");
            continue;
        }
        char shortest[32];
        const std::string expected(shortest, std::to_chars(shortest, shortest + 32, f).ptr);
        double ofShortest = 0;
        std::from_chars(expected.data(), expected.data() + expected.size(), ofShortest);
        // Compared as numbers, so another notation of the same value passes. The next check makes
        // sure the shortest digits still narrow to the original single.
        ASSERT_EQ(json::parse(text).get<double>(), ofShortest) << text << " " << expected;
        ASSERT_EQ(static_cast<float>(ofShortest), f) << expected;
    }
}

TEST(ExportMetadata, FieldTableNamesEveryMemberOnce) {
    // A set drops duplicates, so a name used twice in place of another would leave fewer than 36.
    std::set<std::string> names;
    for (const HeaderField& field : headerFields()) names.insert(field.name);
    EXPECT_EQ(names.size(), 36u);
    EXPECT_EQ(headerJson(MeasurementHeader{}).size(), 36u);
}

// The README's table of dates is what the program reads: each row's cells,
// `MeasuredDate`, `MeasuredTime` and `measured_at`, in code spans or empty.
TEST(HeaderTexts, TheDatesOfTheReadmeReadAsItSays) {
    const std::string readme = test::readFile(std::string(KELDRAN_SOURCE_DIR) + "/README.md");
    size_t at = readme.find("<!-- dates:");
    ASSERT_NE(at, std::string::npos);
    // Returns what stands between the first two backticks, or an empty string for a cell without a
    // code span.
    const auto cell = [](std::string_view text) {
        const size_t open = text.find('`');
        if (open == std::string_view::npos) return std::string();
        return std::string(text.substr(open + 1, text.find('`', open + 1) - open - 1));
    };
    int rows = 0;
    // Moves to the newline before the separator row, which skips the table's heading.
    at = readme.find("\n|---", at);
    // at is on that newline, so the search starts one further to find the end of the separator
    // row. Rows are read until a line does not begin with a bar.
    for (at = readme.find('\n', at + 1) + 1; readme.compare(at, 1, "|") == 0;
         at = readme.find('\n', at) + 1) {
        const std::string line = readme.substr(at, readme.find('\n', at) - at);
        std::vector<std::string> cells;
        // Starts past the leading bar; each later bar closes a cell, so three cells need four
        // bars.
        size_t start = 1;
        for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            cells.push_back(cell(std::string_view(line).substr(start, bar - start)));
        ASSERT_EQ(cells.size(), 3u) << line;
        SCOPED_TRACE(line);
        const std::optional<std::string> read = measuredAtIso(cells[0], cells[1]);
        // The table writes null where no date can be read.
        EXPECT_EQ(read.value_or("null"), cells[2]);
        ++rows;
    }
    // Without this the test would pass having checked nothing if the loop met no rows.
    EXPECT_GE(rows, 5);
}

}  // namespace
}  // namespace keldran
