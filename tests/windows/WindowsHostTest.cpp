// The Windows backend on a real disk under wine or Windows: CP932 names at
// the wide API, drive letters and "\", temporaries moved over their final
// names, and the injected failures of the file calls.
#include <gtest/gtest.h>

#include <cerrno>

#include "codepage/Cp932.h"
#include "platform/HostDirectory.h"
#include "platform/HostFiles.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"
#include "platform/TemporaryFile.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WinCalls.h"
#include "windows/WindowsHostFixture.h"

namespace keldran {
namespace {

using test::WindowsTempDir;
using windows::winCalls;

// "テスト" and "表" (its second byte is 0x5C, the separator's byte) in CP932.
const std::string kTestCp932 = "\x83\x65\x83\x58\x83\x67";
const std::string kTableCp932 = "\x95\x5C";

// The directory as a program name: CP932, "\" between the components, the drive first.
std::string programNameOf(const WindowsTempDir& dir) {
    std::string name = utf8ToCp932(dir.host());
    for (char& ch : name)
        if (ch == '/') ch = '\\';
    return name;
}

std::string readWhole(const std::string& hostPath) {
    int fd = -1;
    EXPECT_EQ(openForReading(hostPath, fd), 0) << hostPath;
    std::string bytes(64, '\0');
    size_t got = 0;
    EXPECT_EQ(readAt(fd, 0, bytes.data(), bytes.size(), got), 0);
    EXPECT_EQ(closeFile(fd), 0);
    bytes.resize(got);
    return bytes;
}

TEST(WindowsPaths, AProgramNameWithDriveAndCp932ComponentsOpensItsFile) {
    WindowsTempDir dir;
    dir.write(u8"テスト.DM", "katakana");
    dir.write(u8"表.DM", "second byte 5C");
    const std::string base = programNameOf(dir);
    ASSERT_TRUE(namesDrive(base));

    const std::optional<std::string> katakana = hostPathFor(base + kTestCp932 + ".DM");
    ASSERT_TRUE(katakana);
    EXPECT_EQ(readWhole(*katakana), "katakana");
    // 0x95 0x5C is one character: its 0x5C separates nothing.
    const std::optional<std::string> table = hostPathFor(base + kTableCp932 + ".dm");
    ASSERT_TRUE(table);
    EXPECT_EQ(readWhole(*table), "second byte 5C");
}

TEST(WindowsPaths, EachComponentTakesItsSpellingOnTheDisk) {
    WindowsTempDir dir;
    dir.write(u8"SAMPLE.DM", "x");
    EXPECT_EQ(entryIgnoringCase(dir.host(), "sample.dm"), "SAMPLE.DM");
    EXPECT_EQ(entryIgnoringCase(dir.host(), "missing.dm"), std::nullopt);
    EXPECT_EQ(entryIgnoringCase(dir.host(), "*.DM"), std::nullopt);  // no wildcard is a name
    const std::string resolved = resolveHostPath(dir.host() + "sample.dm");
    EXPECT_EQ(resolved.substr(resolved.size() - 9), "SAMPLE.DM");
    // A drive that is not there: the path is kept as built.
    EXPECT_EQ(hostPathFor("Q:\\DATA\\X.DM"), "Q:/DATA/X.DM");
}

TEST(WindowsFiles, OpenForReadingRefusesDirectoriesDevicesAndMissingFiles) {
    WindowsTempDir dir;
    int fd = -1;
    EXPECT_EQ(openForReading(dir.host(), fd), EISDIR);
    EXPECT_EQ(openForReading(dir.host() + "none.DM", fd), ENOENT);
    EXPECT_EQ(openForReading(dir.host() + "nodir/none.DM", fd), ENOENT);
    EXPECT_EQ(openForReading("NUL", fd), ENXIO);
    EXPECT_EQ(fd, -1);
}

TEST(WindowsFiles, ReadAtStopsShortOnlyAtTheEnd) {
    WindowsTempDir dir;
    dir.write(u8"A.0", "0123456789");
    int fd = -1;
    ASSERT_EQ(openForReading(dir.host() + "A.0", fd), 0);
    char buffer[8];
    size_t got = 0;
    EXPECT_EQ(readAt(fd, 6, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "6789");
    EXPECT_EQ(readAt(fd, 100, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(closeFile(fd), 0);
}

TEST(WindowsFiles, FactsOfTellTheSameFileUnderAnySpelling) {
    WindowsTempDir dir;
    dir.write(u8"Data.TMA", "12345");
    const FileFacts a = factsOf(dir.host() + "Data.TMA");
    const FileFacts b = factsOf(dir.host() + "DATA.tma");
    EXPECT_TRUE(a.exists);
    EXPECT_FALSE(a.isDirectory);
    EXPECT_EQ(a.size, 5u);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_TRUE(factsOf(dir.host()).isDirectory);
    EXPECT_FALSE(factsOf(dir.host() + "none").exists);
}

TEST(WindowsOutput, AStreamOutputIsADeviceNeverAFile) {
    WindowsTempDir dir;
    dir.write(u8"OLD.TMA", "kept");
    int fd = -1;
    EXPECT_EQ(openStreamOutput(dir.host() + "OLD.TMA", fd), EEXIST);
    EXPECT_EQ(dir.read(u8"OLD.TMA"), "kept");
    EXPECT_EQ(openStreamOutput(dir.host() + "NEW.TMA", fd), ENOENT);
    EXPECT_EQ(openStreamOutput(dir.host(), fd), EISDIR);
    ASSERT_EQ(openStreamOutput("NUL", fd), 0);
    EXPECT_EQ(writeAll(fd, "gone", 4), 0);
    EXPECT_EQ(closeFile(fd), 0);
}

TEST(WindowsOutput, TheRememberedTemporaryIsRemovedOrPutInPlace) {
    WindowsTempDir dir;
    std::string first, second;
    int fd = -1;
    ASSERT_EQ(createTemporaryBeside(dir.host() + "A.TMA", first, fd), 0);
    EXPECT_EQ(writeAll(fd, "a", 1), 0);
    removeRememberedTemporary();  // as Ctrl+C does, the file still open
    EXPECT_EQ(closeFile(fd), 0);
    EXPECT_FALSE(factsOf(first).exists);
    ASSERT_EQ(createTemporaryBeside(dir.host() + "B.TMA", second, fd), 0);
    EXPECT_EQ(writeAll(fd, "b", 1), 0);
    EXPECT_EQ(closeFile(fd), 0);
    placeRememberedTemporary();  // as the console's closing does after its grace
    EXPECT_EQ(dir.read(u8"B.TMA"), "b");
    EXPECT_FALSE(factsOf(second).exists);
}

TEST(WindowsOutput, TheTemporaryIsExclusiveAndReplacesTheFinalFile) {
    WindowsTempDir dir;
    dir.write(u8"OUT.TMA", "old contents, longer than the new");
    const std::string final = dir.host() + "OUT.TMA";
    std::string first, second;
    int fd1 = -1, fd2 = -1;
    ASSERT_EQ(createTemporaryBeside(final, first, fd1), 0);
    ASSERT_EQ(createTemporaryBeside(final, second, fd2), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(writeAll(fd1, "new", 3), 0);
    EXPECT_EQ(closeFile(fd1), 0);
    EXPECT_EQ(closeFile(fd2), 0);
    EXPECT_EQ(moveIntoPlace(first, final), 0);
    discardTemporary(second);
    EXPECT_EQ(dir.read(u8"OUT.TMA"), "new");
    EXPECT_FALSE(factsOf(first).exists);
    EXPECT_FALSE(factsOf(second).exists);
}

// The failures a disk gives, injected at the table of Windows calls.
class InjectedCalls : public ::testing::Test {
  protected:
    ~InjectedCalls() override { winCalls() = windows::realWinCalls(); }
    WindowsTempDir dir;
};

TEST_F(InjectedCalls, AFullDiskAndABadSectorBecomeTheirErrnos) {
    winCalls().writeFile = [](HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) -> BOOL {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    };
    winCalls().readFile = [](HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) -> BOOL {
        SetLastError(ERROR_CRC);
        return FALSE;
    };
    dir.write(u8"A.0", "data");
    std::string temporary;
    int out = -1;
    ASSERT_EQ(createTemporaryBeside(dir.host() + "B.TMA", temporary, out), 0);
    EXPECT_EQ(writeAll(out, "x", 1), ENOSPC);
    EXPECT_EQ(closeFile(out), 0);
    discardTemporary(temporary);
    int in = -1;
    ASSERT_EQ(openForReading(dir.host() + "A.0", in), 0);
    char buffer[4];
    size_t got = 0;
    EXPECT_EQ(readAt(in, 0, buffer, sizeof buffer, got), EIO);
    EXPECT_EQ(closeFile(in), 0);
}

TEST_F(InjectedCalls, ARefusedMoveLeavesTheFinalFileAsItWas) {
    winCalls().moveFileEx = [](LPCWSTR, LPCWSTR, DWORD) -> BOOL {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    };
    dir.write(u8"OUT.TMA", "old");
    std::string temporary;
    int fd = -1;
    ASSERT_EQ(createTemporaryBeside(dir.host() + "OUT.TMA", temporary, fd), 0);
    EXPECT_EQ(closeFile(fd), 0);
    EXPECT_EQ(moveIntoPlace(temporary, dir.host() + "OUT.TMA"), EACCES);
    discardTemporary(temporary);
    EXPECT_EQ(dir.read(u8"OUT.TMA"), "old");
}

TEST(WindowsListing, APatternWithDriveAndBackslashesListsMatchesInOrder) {
    WindowsTempDir dir;
    for (const char8_t* name : {u8"b.dm", u8"A.DM", u8"テスト.DM", u8"C.TMA", u8".hidden.DM"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path() / "SUB.DM");
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(findEntries(programNameOf(dir) + "*.DM", entries), 0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[1].name, "SUB");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "b");
    EXPECT_EQ(entries[2].extension, "dm");
    EXPECT_EQ(entries[3].name, kTestCp932);
    EXPECT_EQ(findEntries(programNameOf(dir) + "nodir\\*.DM", entries), ENOENT);
}

TEST(WindowsListing, TheCurrentDirectoryAndTheFreeSpaceNameTheDrive) {
    std::string current;
    ASSERT_EQ(currentDirectory(current), 0);
    ASSERT_GE(current.size(), 3u);
    EXPECT_EQ(current.substr(1, 2), ":\\") << current;
    uint64_t bytes = 0;
    EXPECT_EQ(freeSpace(current.substr(0, 3), bytes), 0);
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(freeSpace("", bytes), 0);
}

TEST(WindowsLongPaths, OnlyAWholePathOverTheLimitTakesThePrefix) {
    const std::wstring folder(100, L'f');
    const std::wstring longName = L"C:\\" + folder + L"\\" + folder + L"\\" + folder;
    const struct {
        std::wstring path, expected;
    } cases[] = {
        {L"C:\\DATA\\RUN1.DM", L"C:\\DATA\\RUN1.DM"},
        {L"NUL", L"NUL"},
        {longName + L"\\X.DM", L"\\\\?\\" + longName + L"\\X.DM"},
        // "." and ".." mean nothing behind the prefix: the whole form resolves them.
        {longName + L"\\.\\sub\\..\\X.DM", L"\\\\?\\" + longName + L"\\X.DM"},
        {L"\\\\server\\share\\" + folder + folder + folder,
         L"\\\\?\\UNC\\server\\share\\" + folder + folder + folder},
        {L"\\\\?\\" + longName, L"\\\\?\\" + longName},
    };
    for (const auto& c : cases) EXPECT_EQ(windows::longPathOf(c.path), c.expected);
    // Every host path reaches the API so.
    EXPECT_EQ(windows::widePath("C:/" + std::string(300, 'f') + "/X.DM"),
              L"\\\\?\\C:\\" + std::wstring(300, L'f') + L"\\X.DM");
}

// Folders nested until the path is over 300 characters, made and removed
// through the prefix (the C runtime's calls stop at the limit).
class LongFolder {
  public:
    explicit LongFolder(const WindowsTempDir& dir) : host_(dir.host()) {
        std::wstring path = L"\\\\?\\" + dir.path().wstring();
        for (int i = 0; i < 4; ++i) {
            const std::string part(70, static_cast<char>('a' + i));
            path += L"\\" + windows::wideOf(part);
            host_ += part + "/";
            EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
            made_.push_back(path);
        }
        EXPECT_GT(host_.size(), 300u);
    }
    ~LongFolder() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
    const std::string& host() const { return host_; }

  private:
    std::string host_;
    std::vector<std::wstring> made_;
};

TEST(WindowsLongPaths, APathOverTheLimitIsWrittenReadListedAndResolved) {
    WindowsTempDir dir;
    const LongFolder longFolder(dir);
    const std::string& folder = longFolder.host();
    std::string temporary;
    int fd = -1;
    ASSERT_EQ(createTemporaryBeside(folder + "OUT.TMA", temporary, fd), 0);
    EXPECT_EQ(writeAll(fd, "long", 4), 0);
    EXPECT_EQ(closeFile(fd), 0);
    ASSERT_EQ(moveIntoPlace(temporary, folder + "OUT.TMA"), 0);
    EXPECT_EQ(readWhole(folder + "OUT.TMA"), "long");
    EXPECT_EQ(factsOf(folder + "OUT.TMA").size, 4u);
    EXPECT_EQ(resolveHostPath(folder + "out.tma"), folder + "OUT.TMA");
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(findEntries(utf8ToCp932(folder) + "*.TMA", entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "OUT");
    EXPECT_EQ(removeFile(folder + "OUT.TMA"), 0);
    EXPECT_FALSE(factsOf(folder + "OUT.TMA").exists);
}

}  // namespace
}  // namespace keldran
