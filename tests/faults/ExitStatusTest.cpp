// The exit status of whole piped runs of the real program, one per ending,
// so a script that pipes keys in can tell a conversion from a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "faults/FaultFixture.h"
#include "tmux/TmuxSession.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;

struct PipedEnding {
    const char* name;
    std::function<void(const fs::path& dataDir)> prepare;
    const char* keys;  // piped in; the run ends where they do
    int status;
    const char* shown;
};

void noChange(const fs::path&) {}

const PipedEnding kEndings[] = {
    {"conversion", noChange, " YS\rY1\r ", 0, "All converts were completed !!"},
    {"notFound", [](const fs::path& d) { fs::remove(d / "S.DM"); }, " YS\r ", 1,
     "Sorry! Files cannot be found!"},
    {"failureReport",
     [](const fs::path& d) {
         fs::remove(d / "S.0");
         fs::create_directory(d / "S.0");
     },
     " YS\rY1\r", 1, "(ERR=75)"},
    {"breakAtTheEndOfInput", noChange, " YS\rY", 130, "*Break*"},
    {"breakByTheInterruptKey", noChange, " YS\rY\x03", 130, "*Break*"},
};

class ExitStatus : public ::testing::TestWithParam<PipedEnding> {};

TEST_P(ExitStatus, OfAPipedRunTellsItsEnding) {
    const PipedEnding& e = GetParam();
    test::TempDir dir;
    test::writeFaultDataSet(dir.path(), "S", 3);
    e.prepare(dir.path());
    test::writeFile(dir / "keys", e.keys);
    const std::string at = test::shellQuote(dir.str());
    const int status = test::runCommand(
        "cd " + at + " && VEL=" + test::shellQuote(dir.str() + "/") + " timeout 20 " +
        test::shellQuote(KELDRAN_BINARY) + " < keys > out.txt 2>&1");
    EXPECT_EQ(status, e.status);
    const std::string out = test::readFile(dir / "out.txt");
    EXPECT_NE(out.find(e.shown), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitStatus, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExitStatus, AFileSizeLimitEndsInTheFullDiskReport) {
    // ulimit -f 1 stops the file at 512 bytes, inside the second sample line.
    test::TempDir dir;
    test::writeFaultDataSet(dir.path(), "S", 100);
    test::writeFile(dir / "keys", " YS\rY1\r");
    // The screen goes through a pipe, which the limit does not cut.
    test::runCommand("cd " + test::shellQuote(dir.str()) +
                     " && { (ulimit -f 1; VEL=" + test::shellQuote(dir.str() + "/") +
                     " exec timeout 20 " + test::shellQuote(KELDRAN_BINARY) +
                     " < keys 2>&1); echo $? > status; } | cat > out.txt");
    EXPECT_EQ(test::readFile(dir / "status"), "1\n") << "not killed by SIGXFSZ";
    const std::string out = test::readFile(dir / "out.txt");
    EXPECT_NE(out.find("(ERR=61)"), std::string::npos) << out;
    EXPECT_EQ(fs::file_size(dir / "S.TMA"), 512u) << "what was written stays";
}

}  // namespace
}  // namespace keldran
