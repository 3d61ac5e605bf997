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
    // Going byte by byte cannot split a character: the second byte of a CP932 pair is 0x40 or
    // above, and "/" is 0x2F. As host() ends with "/", the result ends with "\" and a file name
    // can be appended directly.
    for (char& ch : name)
        if (ch == '/') ch = '\\';
    return name;
}

std::string readWhole(const std::string& hostPath) {
    const HostResult<ReadableFile> file = openForReading(hostPath);
    EXPECT_TRUE(file.ok()) << hostPath;
    // One read of at most 64 bytes from offset 0, so what a test compares through this must be no
    // longer than that. The string is cut to the count read afterwards.
    std::string bytes(64, '\0');
    const HostResult<size_t> got = readAt(file.value().fd, 0, bytes.data(), bytes.size());
    EXPECT_TRUE(got.ok());
    EXPECT_TRUE(closeFile(file.value().fd).ok());
    bytes.resize(got.value());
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
    // The file was written as ".DM" and is asked for as ".dm", so the case of the extension must
    // not matter either.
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
    // "SAMPLE.DM" has nine characters; only this tail is compared, not the directories before it.
    EXPECT_EQ(resolved.substr(resolved.size() - 9), "SAMPLE.DM");
    // A drive that is not there: the path is kept as built.
    EXPECT_EQ(hostPathFor("Q:\\DATA\\X.DM"), "Q:/DATA/X.DM");
}

TEST(WindowsFiles, OpenForReadingRefusesDirectoriesDevicesAndMissingFiles) {
    WindowsTempDir dir;
    EXPECT_EQ(openForReading(dir.host()).error(), EISDIR);
    EXPECT_EQ(openForReading(dir.host() + "none.DM").error(), ENOENT);
    // Windows tells a missing file from a missing folder on the way by two different error codes;
    // both have to arrive as ENOENT.
    EXPECT_EQ(openForReading(dir.host() + "nodir/none.DM").error(), ENOENT);
    EXPECT_EQ(openForReading("NUL").error(), ENXIO);
}

TEST(WindowsFiles, ReadAtStopsShortOnlyAtTheEnd) {
    WindowsTempDir dir;
    dir.write(u8"A.0", "0123456789");
    const HostResult<ReadableFile> file = openForReading(dir.host() + "A.0");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value().size, 10u);
    const int fd = file.value().fd;
    char buffer[8];
    // Eight bytes are asked for at offset 6 of ten, so four are left: a short count is a success
    // and means the end was reached.
    HostResult<size_t> got = readAt(fd, 6, buffer, sizeof buffer);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(std::string(buffer, got.value()), "6789");
    // An offset past the end is no error either but a count of 0, though ReadFile itself can
    // report the end of the file as a failure when it is given an offset.
    got = readAt(fd, 100, buffer, sizeof buffer);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), 0u);
    EXPECT_TRUE(closeFile(fd).ok());
}

TEST(WindowsFiles, FactsOfTellTheSameFileUnderAnySpelling) {
    WindowsTempDir dir;
    dir.write(u8"Data.TMA", "12345");
    const FileFacts a = factsOf(dir.host() + "Data.TMA");
    const FileFacts b = factsOf(dir.host() + "DATA.tma");
    EXPECT_TRUE(a.exists);
    EXPECT_FALSE(a.isDirectory);
    EXPECT_EQ(a.size, 5u);
    // The file number tells files apart only within one volume, so device and inode must both
    // agree before two spellings count as the same file.
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_TRUE(factsOf(dir.host()).isDirectory);
    EXPECT_FALSE(factsOf(dir.host() + "none").exists);
}

TEST(WindowsOutput, AStreamOutputIsADeviceNeverAFile) {
    WindowsTempDir dir;
    dir.write(u8"OLD.TMA", "kept");
    // An existing file gives EEXIST and a missing one ENOENT, so the call neither empties a file
    // nor makes one; the contents are read back to show that the refusal came before any harm.
    EXPECT_EQ(openStreamOutput(dir.host() + "OLD.TMA").error(), EEXIST);
    EXPECT_EQ(dir.read(u8"OLD.TMA"), "kept");
    EXPECT_EQ(openStreamOutput(dir.host() + "NEW.TMA").error(), ENOENT);
    EXPECT_EQ(openStreamOutput(dir.host()).error(), EISDIR);
    const HostResult<int> device = openStreamOutput("NUL");
    ASSERT_TRUE(device.ok());
    EXPECT_TRUE(writeAll(device.value(), "gone", 4).ok());
    EXPECT_TRUE(closeFile(device.value()).ok());
}

TEST(WindowsOutput, TheRememberedTemporaryIsRemovedOrPutInPlace) {
    WindowsTempDir dir;
    const HostResult<NamedTemporary> first = createTemporaryBeside(dir.host() + "A.TMA");
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(writeAll(first.value().fd, "a", 1).ok());
    // The call takes no path: it acts on the temporary that createTemporaryBeside remembered.
    removeRememberedTemporary();  // as Ctrl+C does, the file still open
    // Closed before the check below, because Windows may keep a deleted file's name until the last
    // handle on it is gone.
    EXPECT_TRUE(closeFile(first.value().fd).ok());
    EXPECT_FALSE(factsOf(first.value().path).exists);
    const HostResult<NamedTemporary> second = createTemporaryBeside(dir.host() + "B.TMA");
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(writeAll(second.value().fd, "b", 1).ok());
    EXPECT_TRUE(closeFile(second.value().fd).ok());
    // Here too no name is passed, so B.TMA must have been remembered as the final name when the
    // temporary was made.
    placeRememberedTemporary();  // as the console's closing does after its grace
    EXPECT_EQ(dir.read(u8"B.TMA"), "b");
    EXPECT_FALSE(factsOf(second.value().path).exists);
}

TEST(WindowsOutput, TheTemporaryIsExclusiveAndReplacesTheFinalFile) {
    WindowsTempDir dir;
    dir.write(u8"OUT.TMA", "old contents, longer than the new");
    const std::string final = dir.host() + "OUT.TMA";
    // Two temporaries for the same final name exist at the same time, so the second must find a
    // name of its own instead of opening the first one's file.
    const HostResult<NamedTemporary> first = createTemporaryBeside(final);
    const HostResult<NamedTemporary> second = createTemporaryBeside(final);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.value().path, second.value().path);
    EXPECT_TRUE(writeAll(first.value().fd, "new", 3).ok());
    // Both files are closed before the move, since Windows can refuse to rename a file that is
    // still open.
    EXPECT_TRUE(closeFile(first.value().fd).ok());
    EXPECT_TRUE(closeFile(second.value().fd).ok());
    EXPECT_TRUE(moveIntoPlace(first.value().path, final).ok());
    // The second temporary was not moved, so it has to be discarded by its own path; this must
    // leave the OUT.TMA just put in place alone.
    discardTemporary(second.value().path);
    EXPECT_EQ(dir.read(u8"OUT.TMA"), "new");
    EXPECT_FALSE(factsOf(first.value().path).exists);
    EXPECT_FALSE(factsOf(second.value().path).exists);
}

// The failures a disk gives, injected at the table of Windows calls.
class InjectedCalls : public ::testing::Test {
  protected:
    // winCalls() gives the one table that the file functions share, so a call replaced here would
    // go on failing in later tests if it were not put back. This body runs before the member dir
    // is destroyed, so the directory is removed with the real calls in the table.
    ~InjectedCalls() override { winCalls() = windows::realWinCalls(); }
    WindowsTempDir dir;
};

TEST_F(InjectedCalls, AFullDiskAndABadSectorBecomeTheirErrnos) {
    // Each replacement sets the last error and returns FALSE, as the real call reports a failure;
    // the errno expected below is derived from that code.
    winCalls().writeFile = [](HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) -> BOOL {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    };
    winCalls().readFile = [](HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) -> BOOL {
        SetLastError(ERROR_CRC);
        return FALSE;
    };
    // The fixture writes through the C++ stream and not through the table, so this file gets its
    // data although writeFile is made to fail. Opening and closing are not replaced, so only the
    // transfers themselves report an error.
    dir.write(u8"A.0", "data");
    const HostResult<NamedTemporary> out = createTemporaryBeside(dir.host() + "B.TMA");
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(writeAll(out.value().fd, "x", 1).error(), ENOSPC);
    EXPECT_TRUE(closeFile(out.value().fd).ok());
    discardTemporary(out.value().path);
    const HostResult<ReadableFile> in = openForReading(dir.host() + "A.0");
    ASSERT_TRUE(in.ok());
    char buffer[4];
    EXPECT_EQ(readAt(in.value().fd, 0, buffer, sizeof buffer).error(), EIO);
    EXPECT_TRUE(closeFile(in.value().fd).ok());
}

TEST_F(InjectedCalls, ARefusedMoveLeavesTheFinalFileAsItWas) {
    winCalls().moveFileEx = [](LPCWSTR, LPCWSTR, DWORD) -> BOOL {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    };
    dir.write(u8"OUT.TMA", "old");
    const HostResult<NamedTemporary> temporary = createTemporaryBeside(dir.host() + "OUT.TMA");
    ASSERT_TRUE(temporary.ok());
    EXPECT_TRUE(closeFile(temporary.value().fd).ok());
    EXPECT_EQ(moveIntoPlace(temporary.value().path, dir.host() + "OUT.TMA").error(), EACCES);
    // The refused move leaves the temporary where it was, so whoever asked for the move still has
    // to remove it.
    discardTemporary(temporary.value().path);
    EXPECT_EQ(dir.read(u8"OUT.TMA"), "old");
}

TEST(WindowsListing, APatternWithDriveAndBackslashesListsMatchesInOrder) {
    WindowsTempDir dir;
    for (const char8_t* name : {u8"b.dm", u8"A.DM", u8"テスト.DM", u8"C.TMA", u8".hidden.DM"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path() / "SUB.DM");
    const HostResult<std::vector<DirectoryEntry>> found = findEntries(programNameOf(dir) + "*.DM");
    ASSERT_TRUE(found.ok());
    const std::vector<DirectoryEntry>& entries = found.value();
    // Four of the six names remain: C.TMA has another extension and .hidden.DM is left out, while
    // b.dm matches in spite of its case and the directory SUB.DM counts as an entry.
    ASSERT_EQ(entries.size(), 4u);
    // The order is that of the CP932 bytes: "A" is 0x41, "S" 0x53, "b" 0x62, and the katakana name
    // begins with 0x83. Names come without their extension.
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[1].name, "SUB");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "b");
    EXPECT_EQ(entries[2].extension, "dm");
    EXPECT_EQ(entries[3].name, kTestCp932);
    // A folder that does not exist is an error, not an empty list.
    EXPECT_EQ(findEntries(programNameOf(dir) + "nodir\\*.DM").error(), ENOENT);
}

TEST(WindowsListing, TheCurrentDirectoryAndTheFreeSpaceNameTheDrive) {
    const HostResult<std::string> cwd = currentDirectory();
    ASSERT_TRUE(cwd.ok());
    const std::string& current = cwd.value();
    ASSERT_GE(current.size(), 3u);
    EXPECT_EQ(current.substr(1, 2), ":\\") << current;
    // The first three characters are the root of the drive, such as "C:\".
    const HostResult<uint64_t> bytes = freeSpace(current.substr(0, 3));
    ASSERT_TRUE(bytes.ok());
    EXPECT_GT(bytes.value(), 0u);
    EXPECT_TRUE(freeSpace("").ok());
}

TEST(WindowsLongPaths, OnlyAWholePathOverTheLimitTakesThePrefix) {
    const std::wstring folder(100, L'f');
    // 3 + 100 + 1 + 100 + 1 + 100 makes 305 characters, over the 260 of MAX_PATH before a file
    // name is added.
    const std::wstring longName = L"C:\\" + folder + L"\\" + folder + L"\\" + folder;
    // Short paths and the device name stay as they are. For a network path "\\?\UNC\" takes the
    // place of the two leading backslashes, and a path that has the prefix already must not get a
    // second one.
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
        // Each level adds 70 letters and a separator, 284 characters in all, and the temporary
        // directory's own path brings the rest. host_ and path grow in step: the first is the
        // UTF-8 form with "/" for the tests, the second the wide form for the direct calls.
        for (int i = 0; i < 4; ++i) {
            const std::string part(70, static_cast<char>('a' + i));
            path += L"\\" + windows::wideOf(part);
            host_ += part + "/";
            // CreateDirectoryW makes a single level, so the outer folder has to exist before the
            // next one.
            EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
            made_.push_back(path);
        }
        EXPECT_GT(host_.size(), 300u);
    }
    ~LongFolder() {
        // RemoveDirectoryW takes only an empty folder, hence the innermost first; a test must have
        // removed its files by then.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
    const std::string& host() const { return host_; }

  private:
    std::string host_;
    std::vector<std::wstring> made_;
};

TEST(WindowsLongPaths, APathOverTheLimitIsWrittenReadListedAndResolved) {
    WindowsTempDir dir;
    // Declared after dir and so destroyed before it: the nested folders are gone when dir removes
    // its own tree.
    const LongFolder longFolder(dir);
    const std::string& folder = longFolder.host();
    const HostResult<NamedTemporary> temporary = createTemporaryBeside(folder + "OUT.TMA");
    ASSERT_TRUE(temporary.ok());
    EXPECT_TRUE(writeAll(temporary.value().fd, "long", 4).ok());
    EXPECT_TRUE(closeFile(temporary.value().fd).ok());
    ASSERT_TRUE(moveIntoPlace(temporary.value().path, folder + "OUT.TMA").ok());
    EXPECT_EQ(readWhole(folder + "OUT.TMA"), "long");
    EXPECT_EQ(factsOf(folder + "OUT.TMA").size, 4u);
    EXPECT_EQ(resolveHostPath(folder + "out.tma"), folder + "OUT.TMA");
    // findEntries takes a program name, so the host path goes to CP932 first; its "/" separators
    // are left as they are.
    const HostResult<std::vector<DirectoryEntry>> entries =
        findEntries(utf8ToCp932(folder) + "*.TMA");
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries.value().size(), 1u);
    EXPECT_EQ(entries.value()[0].name, "OUT");
    // Besides testing the removal, this empties the innermost folder so that LongFolder can take
    // the folders down.
    EXPECT_TRUE(removeFile(folder + "OUT.TMA").ok());
    EXPECT_FALSE(factsOf(folder + "OUT.TMA").exists);
}

}  // namespace
}  // namespace keldran
