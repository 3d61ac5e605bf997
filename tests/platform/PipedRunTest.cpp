// The program with input and output that are no terminal.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace keldran {
namespace {

TEST(PipedRun, EndOfInputEndsTheRunAndTheOutputIsPlainText) {
    test::TempDir dir;
    std::string command =
        "cd " + dir.str() + " && timeout 20 " + KELDRAN_BINARY + " < /dev/null > out.txt 2>&1";
    // If the program waited for input, timeout would end it after 20 seconds with status 124, so a
    // hang fails here too. 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(test::runCommand(command), 130) << "no hang, the exit status of *Break*";
    std::string out = test::readFile(dir / "out.txt");
    EXPECT_NE(out.find("    File Converter     <<KELDRAN>>  Ver.3.01    08 Apr.1998.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Push Any Key !!"), std::string::npos);
    EXPECT_NE(out.find("*Break*"), std::string::npos) << "the end of input is the interrupt";
    // Standard error goes to the same file, so this covers both streams.
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no escape sequences";
}

}  // namespace
}  // namespace keldran
