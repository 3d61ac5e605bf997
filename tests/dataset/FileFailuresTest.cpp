// The reason given for a file that could not be opened, told from what is on
// the disk: Windows reports a file in place of a directory as a path not found.
#include <gtest/gtest.h>

#include <cerrno>

#include "dataset/FileFailures.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

TEST(FileFailures, TheReasonSaysWhichPartOfThePathIsWrong) {
    test::TempDir dir;
    test::writeFile(dir / "afile.svg", "");
    const std::string base = dir.str() + "/";
    struct Case {
        int err;
        const char* path;
        const char* reason;
    };
    const Case kCases[] = {
        {ENOTDIR, "afile.svg/x.svg", "not a directory"},
        {ENOENT, "afile.svg/x.svg", "not a directory"},
        {ENOENT, "afile.svg/sub/x.svg", "not a directory"},
        {ENOENT, "missing/x.svg", "no such directory"},
        {ENOENT, "missing/sub/x.svg", "no such directory"},
        {ENOENT, "x.svg", "no such file or directory"},
        {EACCES, "x.svg", "permission denied"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(openFailureText(c.err, base + c.path), c.reason);
    }
}

}  // namespace
}  // namespace keldran
