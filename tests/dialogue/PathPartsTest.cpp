/*
 * Tables of paths pin down how splitPath cuts a path into drive, directory, name and extension. A
 * colon within the first three bytes ends the drive, the last slash or backslash ends the
 * directory, and the last dot after that starts the extension. Colon and separators stay with
 * their parts, while the dot between name and extension is dropped.
 */
#include <gtest/gtest.h>

#include "dialogue/PathParts.h"

namespace keldran {

// Failure messages show the four parts.
inline void PrintTo(const PathParts& p, std::ostream* os) {
    *os << "{" << p.drive << "|" << p.directory << "|" << p.name << "|" << p.extension << "}";
}

namespace {

struct SplitCase {
    const char* path;
    PathParts parts;
};

TEST(SplitPath, CutsTypedPathsIntoTheirFourParts) {
    // Dots before the last separator don't count, so D.1 stays whole in the directory. In A.B.C
    // only the last dot cuts, leaving A.B as the name. Names are cut to eight bytes: ABCDEFGHIJ
    // becomes ABCDEFGH. The colon of ABC:DEF is the fourth byte, too late for a drive, so it stays
    // in the name.
    const SplitCase cases[] = {
        {"", {"", "", "", ""}},
        {"A:", {"A:", "", "", ""}},
        {"A:\\", {"A:", "\\", "", ""}},
        {"A:\\DATA", {"A:", "\\", "DATA", ""}},
        {"A:\\DATA\\", {"A:", "\\DATA\\", "", ""}},
        {"A:DATA", {"A:", "", "DATA", ""}},
        {"\\DATA\\X", {"", "\\DATA\\", "X", ""}},
        {"DATA", {"", "", "DATA", ""}},
        {"DATA\\", {"", "DATA\\", "", ""}},
        {"..\\DATA", {"", "..\\", "DATA", ""}},
        {"A:\\DATA\\SAMPLE01.DM", {"A:", "\\DATA\\", "SAMPLE01", "DM"}},
        {"A:\\D.1\\N.X", {"A:", "\\D.1\\", "N", "X"}},
        {"SAMPLE.", {"", "", "SAMPLE", ""}},
        {".DM", {"", "", "", "DM"}},
        {"A.B.C", {"", "", "A.B", "C"}},
        {"ABCDEFGHIJ.DM", {"", "", "ABCDEFGH", "DM"}},
        {"AB:", {"AB:", "", "", ""}},
        {"ABC:DEF", {"", "", "ABC:DEF", ""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(splitPath(c.path), c.parts) << "path " << c.path;
}

TEST(SplitPath, TakesTheSlashAsASeparatorToo) {
    const SplitCase cases[] = {
        {"/", {"", "/", "", ""}},
        {"/home/lab/data/", {"", "/home/lab/data/", "", ""}},
        {"/home/lab/data", {"", "/home/lab/", "data", ""}},
        {"data/sample.dm", {"", "data/", "sample", "dm"}},
        {"../x", {"", "../", "x", ""}},
        {"A:/DATA/", {"A:", "/DATA/", "", ""}},
        {"A:\\DATA/S.DM", {"A:", "\\DATA/", "S", "DM"}},  // the last of either kind
        {"A:/DATA\\S.DM", {"A:", "/DATA\\", "S", "DM"}},
        {"/d.1/n", {"", "/d.1/", "n", ""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(splitPath(c.path), c.parts) << "path " << c.path;
}

TEST(SplitPath, ShortAndOddPathsKeepTheirBytes) {
    // The limit of eight counts bytes: LONGERNAME loses its last two, while the six bytes above
    // 0x7F or mixed with them in the last case come through unchanged.
    const SplitCase cases[] = {
        {"X", {"", "", "X", ""}},
        {".", {"", "", ".", ""}},  // one byte: no extension
        {":", {":", "", "", ""}},
        {"A:X", {"A:", "", "X", ""}},
        {"\\.D", {"", "\\", "", "D"}},
        {"\\X", {"", "\\", "X", ""}},
        {"sample.dm", {"", "", "sample", "dm"}},  // case as typed
        {"LONGERNAME", {"", "", "LONGERNA", ""}},
        {"\x83\x66\x81\x5B\x83\x5E.DM", {"", "", "\x83\x66\x81\x5B\x83\x5E", "DM"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(splitPath(c.path), c.parts) << "path " << c.path;
}

}  // namespace
}  // namespace keldran
