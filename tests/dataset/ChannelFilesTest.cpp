/*
 * Checks how channel files are opened, read by record number and closed, using files made in
 * temporary directories. A record is two bytes, low byte first, and record numbers start at 1. A
 * reader is opened, read in any record order and closed; its descriptor is -1 after a close or a
 * failed open. Host errors that are hard to cause for real are injected by replacing entries of
 * the system call table.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "dataset/ChannelFiles.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"
#include "support/ConvertFixture.h"
#include "support/SysCallsGuard.h"

namespace keldran {
namespace {

using test::channelBytes;
using test::failureOf;
using test::SysCallsGuard;
using test::TempDir;
using test::writeFile;

TEST(ChannelFiles, CountsAreSignedLittleEndianAndZeroPastTheEnd) {
    TempDir dir;
    // -32768, -1, 0x1234, then half a record: its byte is the low byte.
    writeFile(dir / "A.0", std::string("\x00\x80\xff\xff\x34\x12\x7f", 7));
    ChannelReader reader;
    openChannelFile(reader, (dir / "A.0").string());
    EXPECT_EQ(readChannelCount(reader, 1), -32768);
    EXPECT_EQ(readChannelCount(reader, 2), -1);
    EXPECT_EQ(readChannelCount(reader, 3), 0x1234);
    // Seven bytes hold three records and a half; the missing high byte counts as zero, so 7F reads
    // as 127 and not as a failure.
    EXPECT_EQ(readChannelCount(reader, 4), 0x7f);
    EXPECT_EQ(readChannelCount(reader, 5), 0);
    EXPECT_EQ(readChannelCount(reader, 32767), 0);
    EXPECT_EQ(readChannelCount(reader, 2), -1);  // back again after the far record
    closeChannelFile(reader);
    EXPECT_EQ(reader.fd, -1);
    closeChannelFile(reader);  // a second close does nothing
}

TEST(ChannelFiles, EveryRecordOfAFullFileIsReadInPlace) {
    TempDir dir;
    std::vector<int16_t> counts;
    // The products wrap into the signed range, so both signs occur: 4682 * 7 = 32774 is stored as
    // -32762.
    for (int i = 1; i <= 32767; ++i) counts.push_back(static_cast<int16_t>(i * 7));
    writeFile(dir / "A.1", channelBytes(counts) + "extra records are ignored");
    ChannelReader reader;
    openChannelFile(reader, (dir / "A.1").string());
    // The counter is an int because an int16_t could never pass 32767 and end the loop.
    for (int n = 1; n <= 32767; ++n)
        ASSERT_EQ(readChannelCount(reader, static_cast<int16_t>(n)), counts[n - 1]) << n;
    closeChannelFile(reader);
}

TEST(ChannelFiles, OpenFailuresAndNothingIsCreated) {
    TempDir dir;
    std::filesystem::create_directory(dir / "D.0");
    struct Case {
        std::string path;
        int failure;
    };
    const Case cases[] = {
        {(dir / "MISSING.0").string(), 53},
        {(dir / "NODIR" / "A.0").string(), 76},
        {(dir / "D.0").string(), 75},  // a directory is no channel file
    };
    for (const Case& c : cases) {
        ChannelReader reader;
        EXPECT_EQ(failureOf([&] { openChannelFile(reader, c.path); }), c.failure) << c.path;
        EXPECT_EQ(reader.fd, -1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "MISSING.0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "NODIR"));
}

TEST(ChannelFiles, HostErrorsGiveTheirFailureNumbers) {
    TempDir dir;
    writeFile(dir / "A.0", channelBytes({1, 2}));
    const std::string path = (dir / "A.0").string();
    SysCallsGuard guard;
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer.
    static int injected;
    sysCalls().open = [](const char*, int, mode_t) {
        errno = injected;
        return -1;
    };
    for (auto [err, failure] : {std::pair{EACCES, 70}, {EMFILE, 67}, {EIO, 72}, {ELOOP, 75}}) {
        injected = err;
        ChannelReader reader;
        EXPECT_EQ(failureOf([&] { openChannelFile(reader, path); }), failure) << err;
    }

    // The real calls come back first, so that the open succeeds and only the read fails.
    guard.restore();
    ChannelReader reader;
    openChannelFile(reader, path);
    sysCalls().pread = [](int, void*, size_t, off_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    // Caught by hand because the detail text is checked as well as the number: it must name the
    // file.
    try {
        readChannelCount(reader, 1);
        ADD_FAILURE() << "a failed read must raise";
    } catch (const Failure& f) {
        EXPECT_EQ(numberOf(f.number), 72);
        EXPECT_NE(f.detail.find(path), std::string::npos) << f.detail;
    }
    closeChannelFile(reader);
}

}  // namespace
}  // namespace keldran
