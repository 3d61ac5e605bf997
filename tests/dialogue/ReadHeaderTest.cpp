// readHeader against real files: every field at its offset, short and empty
// files, the resolution carried between reads, and the failures of opening
// and reading, with the file closed and nothing created.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/HeaderFile.h"
#include "dialogue/ReportScreen.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/SysCallsGuard.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using test::rowText;
using test::TempDir;
using test::writeFile;

// Byte i holds the value i, so every field's value names its own offset.
std::string patternRecord(size_t size) {
    // Sizes up to 256 keep every byte distinct; byte 256 would hold 0 again and no longer name its
    // offset.
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// Gives the text a field must hold in the pattern record: offset 34 and width 6 yield the bytes 34
// to 39.
std::string bytesFrom(int first, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(first + i);
    return bytes;
}

// Program names separate directories with "\".
std::string programName(const fs::path& path) {
    std::string name = path.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Linux lists each open descriptor as a symbolic link in /proc/self/fd, so a file left open shows
// up as a link to its path. Those links hold resolved paths, hence canonical, which throws if the
// file doesn't exist.
bool isOpenInThisProcess(const fs::path& file) {
    const fs::path wanted = fs::canonical(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // With an error_code, an entry whose link can't be read is passed over instead of ending
        // the search with an exception.
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target == wanted) return true;
    }
    return false;
}

// The state lives as long as the test, so successive reads go into the same header. The tests on
// short files and on the carried resolution depend on this.
struct HeaderFiles : ::testing::Test, test::ScriptedRun {
    TempDir dir;

    std::string put(const std::string& name, const std::string& bytes) {
        writeFile(dir / name, bytes);
        return programName(dir / name);
    }
    // Writes under the same name each time, so every call replaces the previous record before
    // reading it.
    void read(const std::string& bytes) { readHeader(state, put("SAMPLE.DM", bytes)); }

    // Returns 0 when the read succeeds. An exception of another type isn't caught here and fails
    // the test by itself.
    int failureNumber(const std::string& name) {
        try {
            readHeader(state, name);
        } catch (const Failure& f) {
            return numberOf(f.number);
        }
        return 0;
    }
};

struct IntField {
    const char* name;
    int16_t MeasurementHeader::*member;
    int16_t expected;  // in the pattern record
};
// Values are stored low byte first: HeaderInt1 at offset 2 has the bytes 02 03 and reads as
// 0x0302. Entries must stay in offset order, two bytes apart from 0 to 32, because the test of
// short files picks them by index.
const IntField kIntFields[] = {
    {"HeaderInt0", &MeasurementHeader::HeaderInt0, 0x0100},
    {"HeaderInt1", &MeasurementHeader::HeaderInt1, 0x0302},
    {"HeaderInt2", &MeasurementHeader::HeaderInt2, 0x0504},
    {"TMAmode", &MeasurementHeader::TMAmode, 0x0706},
    {"Ch0RecSCALE", &MeasurementHeader::Ch0RecSCALE, 0x0908},
    {"Ch1RecSCALE", &MeasurementHeader::Ch1RecSCALE, 0x0B0A},
    {"Ch2RecSCALE", &MeasurementHeader::Ch2RecSCALE, 0x0D0C},
    {"Ch3RecSCALE", &MeasurementHeader::Ch3RecSCALE, 0x0F0E},
    {"TMAinitialLength", &MeasurementHeader::TMAinitialLength, 0x1110},
    {"SamplingTime", &MeasurementHeader::SamplingTime, 0x1312},
    {"RecorderDerivativeTime", &MeasurementHeader::RecorderDerivativeTime, 0x1514},
    {"HeatingCoolingRate", &MeasurementHeader::HeatingCoolingRate, 0x1716},
    {"HeatingCoolingRateUnit", &MeasurementHeader::HeatingCoolingRateUnit, 0x1918},
    {"TargetTemperature", &MeasurementHeader::TargetTemperature, 0x1B1A},
    {"HoldTime", &MeasurementHeader::HoldTime, 0x1D1C},
    {"HoldTimeUnit", &MeasurementHeader::HoldTimeUnit, 0x1F1E},
    {"MeasDataPoint", &MeasurementHeader::MeasDataPoint, 0x2120},
};
// Twenty bytes hold ten two-byte integers, so entries 0 to 9 come from the file and entry 10, at
// offset 20, is the first beyond its end.
constexpr size_t kIntFieldsInTwentyBytes = 10;

struct RealField {
    const char* name;
    float MeasurementHeader::*member;
    uint32_t expectedBits;
};
// The lowest byte of each value is the field's offset: 0x3F3E3D3C starts at 0x3C, which is 60.
const RealField kRealFields[] = {
    {"SampleSize", &MeasurementHeader::SampleSize, 0x3F3E3D3C},
    {"HcRateNum", &MeasurementHeader::HcRateNum, 0x63626160},
    {"SamplingInterval", &MeasurementHeader::SamplingInterval, 0x67666564},
    {"Ch1ExpRange", &MeasurementHeader::Ch1ExpRange, 0x7B7A7978},
    {"Ch2ExpRange", &MeasurementHeader::Ch2ExpRange, 0x7F7E7D7C},
    {"TMAstandardSampleCODE", &MeasurementHeader::TMAstandardSampleCODE, 0xCBCAC9C8},
};

struct TextField {
    const char* name;
    std::string MeasurementHeader::*member;
    int offset;
    int width;
};
// Together with the two tables above, these entries cover bytes 0 to 221 without gap or overlap.
// MeasMode, for example, follows the last integer at 34 and ends at 40, where SampleName begins;
// UsedSystemVer ends at 222.
const TextField kTextFields[] = {
    {"MeasMode", &MeasurementHeader::MeasMode, 34, 6},
    {"SampleName", &MeasurementHeader::SampleName, 40, 20},
    {"SamplePan", &MeasurementHeader::SamplePan, 64, 16},
    {"Atmosphere", &MeasurementHeader::Atmosphere, 80, 16},
    {"MeasuredDate", &MeasurementHeader::MeasuredDate, 104, 8},
    {"MeasuredTime", &MeasurementHeader::MeasuredTime, 112, 8},
    {"OperaterName", &MeasurementHeader::OperaterName, 128, 16},
    {"MeasFileName", &MeasurementHeader::MeasFileName, 144, 12},
    {"BlankFileName", &MeasurementHeader::BlankFileName, 156, 12},
    {"StandardSampleName", &MeasurementHeader::StandardSampleName, 168, 12},
    {"comments", &MeasurementHeader::comments, 180, 20},
    {"DataDiskName", &MeasurementHeader::DataDiskName, 204, 12},
    {"UsedSystemVer", &MeasurementHeader::UsedSystemVer, 216, 6},
};

void expectPatternFields(const MeasurementHeader& h) {
    for (const auto& f : kIntFields) EXPECT_EQ(h.*f.member, f.expected) << f.name;
    for (const auto& f : kRealFields)
        EXPECT_EQ(std::bit_cast<uint32_t>(h.*f.member), f.expectedBits) << f.name;
    for (const auto& f : kTextFields)
        EXPECT_EQ(h.*f.member, bytesFrom(f.offset, f.width)) << f.name;
}

// firstZeroInt is an index into kIntFields, not a byte offset. Reals and texts are all expected to
// be zero, which holds only for files of at most 34 bytes. An absent text is a string of zero
// bytes in its full width, not an empty string.
void expectAllZero(const MeasurementHeader& h, size_t firstZeroInt) {
    for (size_t i = firstZeroInt; i < std::size(kIntFields); ++i)
        EXPECT_EQ(h.*kIntFields[i].member, 0) << kIntFields[i].name;
    for (const auto& f : kRealFields) EXPECT_EQ(std::bit_cast<uint32_t>(h.*f.member), 0u) << f.name;
    for (const auto& f : kTextFields)
        EXPECT_EQ(h.*f.member, std::string(static_cast<size_t>(f.width), '\0')) << f.name;
}

// 256 bytes (222..255 non-zero) and exactly 222 bytes decode alike.
TEST_F(HeaderFiles, EveryFieldComesFromItsOffsetAndTheTailIsIgnored) {
    // 222 is the end of the last field, 216 + 6, so the shorter file has just enough bytes for all
    // fields.
    for (size_t size : {size_t{256}, size_t{222}}) {
        SCOPED_TRACE(size);
        read(patternRecord(size));
        expectPatternFields(state.header);
    }
    EXPECT_FALSE(isOpenInThisProcess(dir / "SAMPLE.DM"));
}

TEST_F(HeaderFiles, ShortAndEmptyFilesReadAsZeroFilled) {
    // The full record first puts non-zero values into the fields. Without it, zeros after the
    // short read could be left from the initial state; the same goes for the empty file below.
    read(patternRecord(256));
    read(patternRecord(20));
    for (size_t i = 0; i < kIntFieldsInTwentyBytes; ++i)
        EXPECT_EQ(state.header.*kIntFields[i].member, kIntFields[i].expected) << kIntFields[i].name;
    expectAllZero(state.header, kIntFieldsInTwentyBytes);

    read(patternRecord(256));
    read("");
    expectAllZero(state.header, 0);
}

TEST_F(HeaderFiles, ValuesAreTakenUnchecked) {
    std::string record(256, '\0');
    // Replaces exactly as many bytes as it inserts, so the record keeps its 256 bytes and later
    // offsets don't shift.
    auto place = [&](int offset, const std::string& bytes) {
        record.replace(offset, bytes.size(), bytes);
    };
    place(32, "\xE8\x03");                           // MeasDataPoint 1000
    // Bytes containing a zero need the explicit length, since a string made from a plain literal
    // would stop at the first zero byte.
    place(0, std::string("\x00\x80", 2));            // -32768
    place(2, "\xFF\x7F");                            // 32767
    place(4, "\xFF\xFF");                            // -1
    // Low byte first, these are the bits 0x41200000, the single 10.0.
    place(60, std::string("\x00\x00\x20\x41", 4));   // 10.0
    place(96, std::string("\x00\x00\x00\x80", 4));   // negative zero
    place(120, std::string("\x01\x00\xC0\x7F", 4));  // a NaN, kept bit for bit
    place(124, std::string("\x00\x00\x80\xFF", 4));  // minus infinity
    place(34, std::string("A\0\r\n\x1A\xDF", 6));    // control bytes are text too
    read(record);

    const MeasurementHeader& h = state.header;
    EXPECT_EQ(h.MeasDataPoint, 1000);
    EXPECT_EQ(h.HeaderInt0, -32768);
    EXPECT_EQ(h.HeaderInt1, 32767);
    EXPECT_EQ(h.HeaderInt2, -1);
    EXPECT_EQ(h.SampleSize, 10.0f);
    // Compared as bits because negative zero equals zero as a float and a NaN equals nothing, not
    // even itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(h.HcRateNum), 0x80000000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(h.Ch1ExpRange), 0x7FC00001u);
    EXPECT_EQ(std::bit_cast<uint32_t>(h.Ch2ExpRange), 0xFF800000u);
    EXPECT_EQ(h.MeasMode, std::string("A\0\r\n\x1A\xDF", 6));
}

TEST_F(HeaderFiles, ResolutionCarriesOverModesOtherThanOneAndTwo) {
    // TMAmode lies at offset 6; the rest of the record is zero.
    auto withMode = [](const std::string& modeBytes) {
        std::string record(256, '\0');
        record.replace(6, 2, modeBytes);
        return record;
    };
    struct Step {
        std::string modeBytes;
        float resolution;
    };
    // The order matters, as each step starts from the resolution the one before left. Mode 1 sets
    // 0.1 and mode 2 sets 0.002, while 0, 3, 257 and -1 keep the old value. The bytes of 257 would
    // pass for mode 1 if only the low byte were looked at.
    const Step steps[] = {
        {std::string("\0\0", 2), 0.0f},  // nothing to carry yet
        {std::string("\1\0", 2), 0.1f},       {std::string("\0\0", 2), 0.1f},
        {std::string("\2\0", 2), 0.002f},     {std::string("\3\0", 2), 0.002f},
        {std::string("\1\1", 2), 0.002f},  // 257, not 1
        {std::string("\xFF\xFF", 2), 0.002f}, {std::string("\1\0", 2), 0.1f},
    };
    for (const Step& step : steps) {
        read(withMode(step.modeBytes));
        EXPECT_EQ(state.header.Resolution, step.resolution) << "mode " << state.header.TMAmode;
    }
}

// A missing header used to be created empty and shown as all zeros.
TEST_F(HeaderFiles, AMissingFileIsNotFoundAndNothingIsCreated) {
    // The text is there to show that a failed open comes before the screen is cleared.
    writeText(state.console, "File name ? SAMPLE");
    EXPECT_THROW(readHeader(state, programName(dir / "SAMPLE.DM")), Failure);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(rowText(state.console.screen, 1), "File name ? SAMPLE");  // not cleared
}

TEST_F(HeaderFiles, OpenFailuresAreNumberedAndLeaveTheScreen) {
    fs::create_directory(dir / "HEADER.DM");
    ASSERT_EQ(mkfifo((dir / "PIPE.DM").c_str(), 0600), 0);
    // A plain file that the third case uses as if it were a directory.
    put("FILE", "x");
    struct Case {
        std::string name;
        int number;
    };
    // The number is 53 when only the file is missing, 76 when the path to it can't be followed,
    // and 75 when the name leads to a directory or a FIFO.
    const Case cases[] = {
        {programName(dir / "SAMPLE.DM"), 53},
        {programName(dir / "NODIR" / "SAMPLE.DM"), 76},
        {programName(dir / "FILE" / "SAMPLE.DM"), 76},
        {"A:\\DATA\\SAMPLE.DM", 76},
        {programName(dir / "HEADER.DM"), 75},  // a directory
        {programName(dir / "PIPE.DM"), 75},    // a FIFO: refused, never waited on
    };
    writeText(state.console, "dialogue");
    for (const Case& c : cases) EXPECT_EQ(failureNumber(c.name), c.number) << c.name;
    EXPECT_EQ(rowText(state.console.screen, 1), "dialogue");
}

TEST_F(HeaderFiles, AWriteProtectedFileIsReadAndLeftAsItWas) {
    const std::string name = put("SAMPLE.DM", patternRecord(256));
    fs::permissions(dir / "SAMPLE.DM", fs::perms::owner_read);
    // Without write permission on the directory either, the read has to manage without creating a
    // file beside the header.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    readHeader(state, name);
    expectPatternFields(state.header);
    EXPECT_EQ(test::readFile(dir / "SAMPLE.DM"), patternRecord(256));
}

// Failures after the open come on the cleared screen, with the file closed.
TEST_F(HeaderFiles, ReadAndCloseFailuresCloseTheFileOnTheClearedScreen) {
    test::SysCallsGuard guard;
    const std::string name = put("SAMPLE.DM", patternRecord(256));
    writeText(state.console, "dialogue");

    // Opening still works and only reading fails, so this reaches the path where a descriptor is
    // already held.
    sysCalls().pread = [](int, void*, size_t, off_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(failureNumber(name), 72);
    EXPECT_EQ(rowText(state.console.screen, 1), "");
    EXPECT_FALSE(isOpenInThisProcess(dir / "SAMPLE.DM"));

    // Brings the real pread back, so that the next failure can only come from close.
    guard.restore();
    sysCalls().close = [](int fd) {
        realSysCalls().close(fd);
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(failureNumber(name), 72);
    guard.restore();
    EXPECT_FALSE(isOpenInThisProcess(dir / "SAMPLE.DM"));
}

}  // namespace
}  // namespace keldran
