/*
 * Checks path resolution, directory listing, the current directory, free space and environment
 * values against real temporary directories. Names go in with "\" or "/" and in code page bytes,
 * and come out as UTF-8 host paths; names read from the host travel the other way. Failures and
 * call counts come from replacing entries of sysCalls() while a SysCallsGuard is in scope, so
 * ordinary calls must come before the replacement or after a restore. CwdGuard and EnvGuard put
 * back the process-wide state that these tests change, since tests may share one process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/HostDirectory.h"
#include "platform/HostPaths.h"
#include "platform/SysCalls.h"
#include "support/SysCallsGuard.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;

// Declared after the TempDir it enters, so it is destroyed first and the process has left the
// directory before TempDir's destructor runs.
class CwdGuard {
  public:
    // old_ is initialised before the body changes directory, so it holds the directory to return
    // to.
    explicit CwdGuard(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
    ~CwdGuard() { fs::current_path(old_); }

  private:
    fs::path old_;
};

// 表 (95 5C) and ソ (83 5C) end in the byte of "\".
const std::string kHyou = "\x95\x5C";
// The UTF-8 forms are what the tests create on disk; the two-byte forms are what they ask for and
// expect back.
const std::string kHyouUtf8 = "\xE8\xA1\xA8";
const std::string kSo = "\x83\x5C";
const std::string kSoUtf8 = "\xE3\x82\xBD";

TEST(HostPathFor, ResolvesEachComponentInAnyCaseExactFirst) {
    TempDir dir;
    fs::create_directories(dir / "Data" / "sub");
    writeFile(dir / "Data" / "sub" / "sample.dm", "");
    writeFile(dir / "Data" / "sub" / "Twin.0", "");
    writeFile(dir / "Data" / "sub" / "TWIN.0", "");
    writeFile(dir / "Data" / "sub" / "twin.0", "");
    std::string root = dir.str();
    struct Case {
        std::string name;
        std::string host;
    };
    // A name spelt exactly as an entry wins over other spellings. "tWIN.0" has no exact entry, and
    // "W" (57) sorts before "w" (77), so TWIN.0 comes before Twin.0 and twin.0. Below a missing
    // component the rest is kept as asked, which is why "Data" and "X" follow "NONE" unchanged. A
    // trailing separator and the components "." and ".." stay in the result.
    const Case cases[] = {
        {root + "\\DATA\\SUB\\SAMPLE.DM", root + "/Data/sub/sample.dm"},
        {root + "/data/Sub/Sample.Dm", root + "/Data/sub/sample.dm"},
        {root + "\\Data\\sub\\twin.0", root + "/Data/sub/twin.0"},  // exact
        {root + "\\Data\\sub\\Twin.0", root + "/Data/sub/Twin.0"},  // exact
        {root + "\\Data\\sub\\tWIN.0", root + "/Data/sub/TWIN.0"},  // first in byte order
        // Missing parts are built as given, with "/" for "\".
        {root + "\\DATA\\SUB\\SAMPLE.TMA", root + "/Data/sub/SAMPLE.TMA"},
        {root + "\\NONE\\Data\\X", root + "/NONE/Data/X"},
        {root + "\\DATA\\", root + "/Data/"},
        {root + "\\DATA\\..\\data\\.\\SUB", root + "/Data/../Data/./sub"},
    };
    for (const Case& c : cases) EXPECT_EQ(hostPathFor(c.name), c.host) << c.name;
}

TEST(HostPathFor, ResolvesRelativeNamesFromTheCurrentDirectory) {
    TempDir dir;
    fs::create_directories(dir / "data");
    writeFile(dir / "data" / "SAMPLE.DM", "");
    CwdGuard cwd(dir.path());
    EXPECT_EQ(hostPathFor("DATA\\sample.dm"), "data/SAMPLE.DM");
    // The file lies in data, not here, so nothing matches and the name comes back as asked.
    EXPECT_EQ(hostPathFor("Sample.DM"), "Sample.DM");
    EXPECT_EQ(hostPathFor(""), "");
    EXPECT_EQ(hostPathFor("..\\"), "../");
}

// A ":" in the first component gives no path at all, however many letters stand before it and
// whether or not a separator follows.
TEST(HostPathFor, ANameWithADriveNamesNothing) {
    for (const char* name :
         {"A:", "A:SAMPLE.DM", "A:\\DATA\\S.DM", "b:/x", "AB:", "AB:*.DM", "ABC:DEF\\X"})
        EXPECT_EQ(hostPathFor(name), std::nullopt) << name;
    // A ":" past the first component is an ordinary byte.
    EXPECT_EQ(hostPathFor("/nonexistent-keldran/a:b"), "/nonexistent-keldran/a:b");
}

TEST(HostPathFor, DoubleByteNamesBecomeUtf8AndKeepTheirSecondByte) {
    TempDir dir;
    fs::create_directories(dir / kHyouUtf8);
    writeFile(dir / kHyouUtf8 / (kSoUtf8 + ".DM"), "");
    std::string root = dir.str();
    // Both characters end in 5C. Splitting at that byte would cut each name in two, so a match
    // shows that the scan steps over whole characters; the extension is still matched in any case.
    EXPECT_EQ(hostPathFor(root + "\\" + kHyou + "\\" + kSo + ".dm"),
              root + "/" + kHyouUtf8 + "/" + kSoUtf8 + ".DM");
    // ア (83 41) and ヂ (83 61) differ only in a second byte that would fold as a letter.
    writeFile(dir / "\xE3\x82\xA2", "");
    // Only ア exists. Folding byte 61 to 41 would wrongly find it for ヂ, so the right answer is the
    // missing name itself, turned into UTF-8.
    EXPECT_EQ(hostPathFor(root + "/\x83\x61"), root + "/\xE3\x83\x82");
    EXPECT_EQ(hostPathFor(root + "/\x83\x41"), root + "/\xE3\x82\xA2");
    EXPECT_TRUE(sameNameIgnoringCase("Sample.dm", "SAMPLE.DM"));
    EXPECT_FALSE(sameNameIgnoringCase("SAMPLE.DM", "SAMPLE.DN"));
}

// The entries read once answer as entryIgnoringCase does, name by name.
TEST(DirectoryEntries, AnswerAsEachNameAskedAloneReadingTheDirectoryOnce) {
    TempDir dir;
    fs::create_directories(dir / "Sub");
    for (const char* name : {"Twin.0", "TWIN.0", "twin.0", "Run.DM", "caf\xC3\xA9.DM"})
        writeFile(dir / name, "");
    fs::create_symlink(dir / "missing", dir / "Gone.DM");  // listed, not there
    const std::string names[] = {"Twin.0", "twin.0",         "tWIN.0",         "RUN.DM",  "run.dm",
                                 "Run.DM", "CAF\xC3\xA9.DM", "CAF\xC3\x89.DM", "gone.dm", "Gone.DM",
                                 "sub",    "none.DM",        "Run.DM.",        "Run.D"};
    // The answers of the free function are gathered first, while opendir is still the real one,
    // and serve as the expected values for the shared listing.
    std::vector<std::optional<std::string>> alone;
    for (const std::string& name : names) alone.push_back(entryIgnoringCase(dir.str() + "/", name));
    // Static, so that the lambda below can count without a capture and still be stored as a plain
    // function pointer.
    static int opened = 0;
    test::SysCallsGuard guard;
    // The static is initialised only once in a process, so a repeated run of this test needs the
    // reset.
    opened = 0;
    sysCalls().opendir = [](const char* path) {
        ++opened;
        return realSysCalls().opendir(path);
    };
    DirectoryEntries entries;
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(entries.entryIgnoringCase(dir.str() + "/", names[i]), alone[i]) << names[i];
    // Fourteen names, found and missing alike, cost a single opendir.
    EXPECT_EQ(opened, 1);
    {
        // An object that already holds one directory's entries must still answer for another
        // directory name; the empty one stands for the current directory.
        CwdGuard cwd(dir.path());
        EXPECT_EQ(entries.entryIgnoringCase("", "run.dm"), "Run.DM");
    }
    // A directory that cannot be listed is asked name by name: exact names
    // are still found.
    sysCalls().opendir = [](const char*) -> DIR* {
        errno = EACCES;
        return nullptr;
    };
    // A new object is needed here, because the one above already holds a listing and would not
    // show the failure.
    DirectoryEntries unlisted;
    EXPECT_EQ(unlisted.entryIgnoringCase(dir.str() + "/", "Run.DM"), "Run.DM");
    // Run.DM exists, but only a listing could connect it with another spelling, so the answer is
    // no entry.
    EXPECT_EQ(unlisted.entryIgnoringCase(dir.str() + "/", "run.dm"), std::nullopt);
}

// At namespace scope because countedOpendir is a plain function with nowhere else to keep the
// count. Set it to 0 right before the calls to be counted.
int opendirCalls = 0;

DIR* countedOpendir(const char* path) {
    ++opendirCalls;
    return realSysCalls().opendir(path);
}

TEST(DirectoryEntries, NamesThereAsSpeltAreFoundWithoutListingAndAnswerAsTheListingDoes) {
    TempDir dir;
    fs::create_directories(dir / "Sub");
    for (const char* name : {"RUN.DM", "RUN.0", "run.0", "123.0", "Mixed.Dm"})
        writeFile(dir / name, "");
    fs::create_symlink(dir / "missing", dir / "Gone.DM");
    // With this link both spellings exist and lead to one file. That looks the same as a file
    // system that ignores case, so even an exact name needs the listing here.
    fs::create_symlink(dir / "RUN.DM", dir / "run.dm");  // another spelling, the same file
    const std::string directory = dir.str() + "/";
    // Each row asked of a directory not listed yet, then of a listed one.
    const std::pair<std::string, std::optional<std::string>> kRows[] = {
        {"RUN.DM", "RUN.DM"},     {"run.dm", "run.dm"},     {"Run.dm", "RUN.DM"},
        {"RUN.0", "RUN.0"},       {"run.0", "run.0"},       {"123.0", "123.0"},
        {"Mixed.Dm", "Mixed.Dm"}, {"MIXED.DM", "Mixed.Dm"}, {"Gone.DM", "Gone.DM"},
        {"gone.dm", "Gone.DM"},   {"sub", "Sub"},           {"none.DM", std::nullopt},
    };
    test::SysCallsGuard guard;
    sysCalls().opendir = countedOpendir;
    for (const auto& [name, entry] : kRows) {
        DirectoryEntries fresh;
        opendirCalls = 0;
        EXPECT_EQ(fresh.entryIgnoringCase(directory, name), entry) << name;
        // Only a name there as spelt in no other spelling of the same file
        // is answered without the listing.
        const bool alone =
            entry == name && name != "RUN.DM" && name != "run.dm" && name != "Gone.DM";
        // RUN.0 and run.0 are separate files, so each is answered with no opendir. RUN.DM and
        // run.dm reach the same file, Gone.DM is a link to nothing, and Run.dm is no entry's exact
        // spelling, so each of these costs one.
        EXPECT_EQ(opendirCalls, alone ? 0 : 1) << name;
        // Asking for a missing name first forces the listing, so the row's own name is then
        // answered from it.
        DirectoryEntries listed;
        (void)listed.entryIgnoringCase(directory, "none.DM");
        EXPECT_EQ(listed.entryIgnoringCase(directory, name), entry) << name;
    }
    // A batch's names stop being looked up alone after the first few.
    DirectoryEntries batch;
    // RUN.0 alone needs no listing, as its row above shows. The single opendir over three times
    // the limit therefore comes from the number of names asked, and later names reuse that
    // listing.
    opendirCalls = 0;
    for (int i = 0; i < 3 * DirectoryEntries::kNamesBeforeListing; ++i)
        EXPECT_EQ(batch.entryIgnoringCase(directory, "RUN.0"), "RUN.0");
    EXPECT_EQ(opendirCalls, 1);
}

// A file system that ignores case (FAT, or a case-folding ext4 directory)
// finds "RUN.DM" for an entry spelt "run.dm": the spelling then comes from
// the listing, not from the name asked.
TEST(DirectoryEntries, ADirectoryThatIgnoresCaseGivesTheEntrysOwnSpelling) {
    TempDir dir;
    writeFile(dir / "run.dm", "");
    writeFile(dir / "7.0", "");
    // Static for the capture-free stat replacement below, and assigned in a separate statement so
    // that a repeated run takes the new temporary directory.
    static std::string directory;
    directory = dir.str() + "/";
    test::SysCallsGuard guard;
    // Imitates a case-ignoring file system by lowering the letters of the entry name. The
    // directory part is left alone, because the real file system underneath may tell its capitals
    // apart.
    sysCalls().stat = [](const char* path, struct stat* info) {
        std::string folded = path;
        for (size_t i = directory.size(); i < folded.size(); ++i)
            if (folded[i] >= 'A' && folded[i] <= 'Z') folded[i] = static_cast<char>(folded[i] + 32);
        return realSysCalls().stat(folded.c_str(), info);
    };
    sysCalls().opendir = countedOpendir;
    // Even "run.dm", the entry's true spelling, costs a listing: stat succeeds for every spelling
    // and so cannot tell which one is stored.
    for (const std::string asked : {"RUN.DM", "Run.Dm", "run.dm"}) {
        DirectoryEntries entries;
        opendirCalls = 0;
        EXPECT_EQ(entries.entryIgnoringCase(directory, asked), "run.dm") << asked;
        EXPECT_EQ(opendirCalls, 1) << asked;
    }
    DirectoryEntries entries;
    opendirCalls = 0;
    EXPECT_EQ(entries.entryIgnoringCase(directory, "7.0"), "7.0");  // no letters to fold
    EXPECT_EQ(opendirCalls, 0);
}

TEST(LastSeparator, SkipsTheSecondByteOfADoubleByteCharacter) {
    EXPECT_EQ(lastSeparator("A\\B/C"), 3u);
    // The bytes are 5C 95 5C. The last 5C belongs to the character, so the separator is the one at
    // 0.
    EXPECT_EQ(lastSeparator("\\" + kHyou), 0u);
    EXPECT_EQ(lastSeparator(kHyou), std::string::npos);
    EXPECT_EQ(lastSeparator(""), std::string::npos);
}

// Joins each entry into one string, such as "SAMPLE|DM" or "X|DM|dir", in the order given, so that
// a single comparison covers name, extension, kind and sorting.
std::vector<std::string> cellsOf(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name + "|" + e.extension + (e.isDirectory ? "|dir" : ""));
    return out;
}

TEST(FindEntries, MatchesTheExtensionInAnyCaseHidesDotNamesAndSortsByName) {
    TempDir dir;
    for (const char* name : {"sample.dm", "SAMPLE.DM", "b.Dm", ".hidden.DM", "X.DMA", "DM",
                             "notes.txt", "long name.tar.dm", "README"})
        writeFile(dir / name, "");
    fs::create_directories(dir / "X.DM");
    fs::create_directories(dir / "other");
    fs::create_symlink(dir / "other", dir / "link.dm");
    HostResult<std::vector<DirectoryEntry>> entries = findEntries(dir.str() + "\\*.DM");
    ASSERT_TRUE(entries.ok());
    // The order is that of the bytes: "S" (53), "X" (58), then the small letters from "b" (62).
    // The extension starts after the last dot, so "long name.tar" is a name, and the file "DM" has
    // no extension to match. A link to a directory counts as a directory.
    EXPECT_EQ(cellsOf(entries.value()),
              (std::vector<std::string>{"SAMPLE|DM", "X|DM|dir", "b|Dm", "link|dm|dir",
                                        "long name.tar|dm", "sample|dm"}));
    // "?" takes exactly one character, which leaves X and b; "*" takes both DM and DMA.
    entries = findEntries(dir.str() + "/?.*");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(cellsOf(entries.value()), (std::vector<std::string>{"X|DM|dir", "X|DMA", "b|Dm"}));
}

TEST(FindEntries, ListsTheCurrentDirectoryForABarePattern) {
    TempDir dir;
    fs::create_directories(dir / "Data");
    writeFile(dir / "Data" / "ONE.DM", "");
    writeFile(dir / "TOP.DM", "");
    CwdGuard cwd(dir.path());
    HostResult<std::vector<DirectoryEntry>> entries = findEntries("*.DM");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(cellsOf(entries.value()), std::vector<std::string>{"TOP|DM"});
    // The directory part of a pattern is resolved in any case too, so "data" lists Data.
    entries = findEntries("data\\*.DM");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(cellsOf(entries.value()), std::vector<std::string>{"ONE|DM"});
}

TEST(FindEntries, ReportsWhatCannotBeListed) {
    TempDir dir;
    writeFile(dir / "file", "");
    EXPECT_EQ(findEntries(dir.str() + "/none/*.DM").error(), ENOENT);
    EXPECT_EQ(findEntries(dir.str() + "/file/*.DM").error(), ENOTDIR);
    EXPECT_EQ(findEntries("A:\\*.DM").error(), ENODEV);
    EXPECT_EQ(findEntries("AB:*.DM").error(), ENODEV);
    // A directory that can be read but holds no match is a success with an empty list, not an
    // error.
    const HostResult<std::vector<DirectoryEntry>> entries = findEntries(dir.str() + "/*.DM");
    ASSERT_TRUE(entries.ok());
    EXPECT_TRUE(entries.value().empty());
    test::SysCallsGuard guard;
    sysCalls().opendir = [](const char*) -> DIR* {
        errno = EACCES;
        return nullptr;
    };
    EXPECT_EQ(findEntries(dir.str() + "/*.DM").error(), EACCES);
}

TEST(FindEntries, NamesWithoutACodePageFormAreShownWithAReplacement) {
    TempDir dir;
    // The literal is split because "d" and "a" are hexadecimal digits and would otherwise be read
    // as part of the \x80 escape.
    writeFile(dir / ("\xF0\x9F\x98\x80"
                     "data.DM"),
              "");  // an emoji: no CP932 form
    writeFile(dir / (kHyouUtf8 + ".DM"), "");
    writeFile(dir / "bad\xFF.DM", "");  // not even UTF-8
    const HostResult<std::vector<DirectoryEntry>> entries = findEntries(dir.str() + "/*.DM");
    ASSERT_TRUE(entries.ok());
    // Sorting goes by the host's bytes, not by the text shown: 62 for "bad", E8 for 表, F0 for the
    // emoji. By the shown text "?data" would come first. The four bytes of the emoji become a
    // single "?".
    EXPECT_EQ(cellsOf(entries.value()),
              (std::vector<std::string>{"bad?|DM", kHyou + "|DM", "?data|DM"}));
}

TEST(CurrentDirectory, IsTheHostsAbsolutePathInTheCodePage) {
    TempDir dir;
    fs::create_directories(dir / kHyouUtf8);
    CwdGuard cwd(dir / kHyouUtf8);
    const HostResult<std::string> text = currentDirectory();
    ASSERT_TRUE(text.ok());
    // getcwd gives a path free of symbolic links, while the temporary directory may have been
    // reached through one, hence the canonical form.
    EXPECT_EQ(text.value(), fs::canonical(dir.path()).string() + "/" + kHyou);
    test::SysCallsGuard guard;
    sysCalls().getcwd = [](char*, size_t) -> char* {
        errno = ENOENT;
        return nullptr;
    };
    EXPECT_EQ(currentDirectory().error(), ENOENT);
}

// Stands in for statvfs and notes the path it was asked about. Its members are static because the
// call table takes a plain function.
struct StatvfsProbe {
    static inline std::string path;
    static int call(const char* p, struct statvfs* info) {
        path = p;
        *info = {};
        // The two sizes differ on purpose. f_bavail counts units of f_frsize, so 1000000 * 4096 =
        // 4096000000 is expected; multiplying by f_bsize would give twice that.
        info->f_bsize = 8192;
        info->f_frsize = 4096;
        info->f_bavail = 1000000;  // the user's share
        info->f_bfree = 2000000;   // root's reserve included: not counted
        return 0;
    }
};

TEST(FreeSpace, IsTheUsersShareInFullForTheResolvedDirectory) {
    TempDir dir;
    fs::create_directories(dir / "Data");
    test::SysCallsGuard guard;
    sysCalls().statvfs = StatvfsProbe::call;
    const HostResult<uint64_t> bytes = freeSpace(dir.str() + "\\DATA\\");
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(), 4096000000u);  // past 2147483647: no wrap
    EXPECT_EQ(StatvfsProbe::path, dir.str() + "/Data/");
    // An empty name means the current directory and must reach statvfs as ".", since the system
    // call rejects an empty path.
    ASSERT_TRUE(freeSpace("").ok());
    EXPECT_EQ(StatvfsProbe::path, ".");
    EXPECT_EQ(freeSpace("A:").error(), ENODEV);
    // The probe succeeds for any path, so the real statvfs has to be back before a missing
    // directory can be reported.
    guard.restore();
    EXPECT_EQ(freeSpace(dir.str() + "/none/").error(), ENOENT);
}

// Puts one environment variable back at the end of the scope. The optional keeps a variable that
// was unset apart from one that was set but empty, so each returns to its own state.
class EnvGuard {
  public:
    // The value is copied, because a later setenv may invalidate the pointer getenv returned.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(EnvironmentValue, TakesTheEntryOfExactlyThatName) {
    EnvGuard vel("VEL"), velx("VELX"), lower("vel");
    // VEL is removed while a longer name and a lower-case one are set, so a match by prefix or in
    // any case would return "/wrong/".
    unsetenv("VEL");
    setenv("VELX", "/wrong/", 1);
    setenv("vel", "/wrong/", 1);
    EXPECT_EQ(environmentValue("VEL"), std::nullopt);
    setenv("VEL", "/home/lab/data/", 1);
    EXPECT_EQ(environmentValue("VEL"), "/home/lab/data/");
    // Set but empty is a value of its own, distinct from the missing variable above.
    setenv("VEL", "", 1);
    EXPECT_EQ(environmentValue("VEL"), "");
    setenv("VEL", ("/" + kHyouUtf8 + "/").c_str(), 1);
    EXPECT_EQ(environmentValue("VEL"), "/" + kHyou + "/");
}

}  // namespace
}  // namespace keldran
