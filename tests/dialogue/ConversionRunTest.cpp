// The conversion as the run flow drives it: a RunState pointing at a data set
// in a temporary directory, the files read back, the echo read off the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "dataset/SampleLines.h"
#include "dialogue/ConversionScreen.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"
#include "support/ConvertFixture.h"
#include "support/SysCallsGuard.h"

namespace keldran {
namespace {

using test::DataSet;
using test::rowText;
using test::SysCallsGuard;
namespace fs = std::filesystem;

// Opens the file in layout 1 only; layout 2 has no header line. Lines end in CR LF on the host as
// well, so the comparisons are made byte for byte.
constexpr const char* kHeaderLine = "    sec,       K,    miro m\r\n";

// Five samples at the edges that matter: time 0, values below 1, negatives,
// -32768 overflowing the comma file's temperature, 32767.
struct FiveSamples : ::testing::Test {
    // Step 5 puts the samples 0.5 s apart, and resolution 0.002 turns count 1234 into 2.468. The
    // set is a member, so it exists before the constructor body writes its channel files.
    DataSet set{"SAMPLE", 5, 0.002f, 5};
    FiveSamples() { set.writeChannels({3413, 1, 3601, -100, -32768}, {0, 1, 1234, -1234, 32767}); }
};

TEST_F(FiveSamples, LayoutOneFileAndEcho) {
    set.convert(1);
    // The fields are 8, 7 and 10 columns wide after their commas are taken off. -2621.44 needs 8
    // columns where 7 are free, so it is written in full behind a % sign and the line grows. The
    // echo below has room for it and shows no % sign.
    EXPECT_EQ(set.output(), std::string(kHeaderLine) +
                                "     0.0, 273.04,     0.000\r\n"
                                "     0.5,   0.08,     0.002\r\n"
                                "     1.0, 288.08,     2.468\r\n"
                                "     1.5,  -8.00,    -2.468\r\n"
                                "     2.0,%-2621.44,    65.534\r\n");
    const ScreenModel& s = set.state.console.screen;
    EXPECT_EQ(rowText(s, 1), "Nr.= 1      0.0  sec   273.04  K       0.000 um");
    EXPECT_EQ(rowText(s, 3), "Nr.= 3      1.0  sec   288.08  K       2.468 um");
    EXPECT_EQ(rowText(s, 5), "Nr.= 5      2.0  sec -2621.44  K      65.534 um");
    EXPECT_EQ(rowText(s, 6), "");
    EXPECT_EQ(set.state.outputFileName, set.state.location.directory + "SAMPLE.TMA");
}

TEST_F(FiveSamples, LayoutTwoFileAndEcho) {
    set.convert(2);
    // The tab layout leaves out the time and all padding, and drops trailing zeros and the zero
    // before the point: 0.08 becomes .08 and -8.00 becomes -8. The echo keeps its fixed decimals
    // but loses the sample number.
    EXPECT_EQ(set.output(),
              "273.04\t0\r\n.08\t.002\r\n288.08\t2.468\r\n-8\t-2.468\r\n-2621.44\t65.534\r\n");
    const ScreenModel& s = set.state.console.screen;
    EXPECT_EQ(rowText(s, 2), "     0.5  sec     0.08  K       0.002 um");
    EXPECT_EQ(rowText(s, 4), "     1.5  sec    -8.00  K      -2.468 um");
}

TEST_F(FiveSamples, ChannelFilesAreLeftAsTheyWere) {
    const std::string before0 = test::readFile(set.file(".0"));
    // With read permission alone, a conversion that opened the channels for writing would be
    // refused by the system for an ordinary user.
    fs::permissions(set.file(".0"), fs::perms::owner_read);
    fs::permissions(set.file(".1"), fs::perms::owner_read);
    set.convert(1);
    EXPECT_EQ(test::readFile(set.file(".0")), before0);
    // Five records of two bytes each, so nothing was appended or cut off.
    EXPECT_EQ(fs::file_size(set.file(".1")), 10u);
}

TEST(Conversion, NoSamplesGiveTheHeaderLineOrAnEmptyFile) {
    // The count is signed, and 0 or less means no samples. -32768 is the extreme, the value that
    // has no positive counterpart in 16 bits.
    for (int16_t points : {0, -1, -32768}) {
        for (int16_t layout : {1, 2}) {
            DataSet set("EMPTY", 5, 0.1f, points);
            set.writeChannels({100}, {100});
            set.convert(layout);
            EXPECT_EQ(set.output(), layout == 1 ? kHeaderLine : "") << points;
            // 24 bare line ends are 24 empty rows: without samples nothing is echoed.
            EXPECT_EQ(test::screenText(set.state.console.screen), std::string(24, '\n'));
        }
    }
}

TEST(Conversion, ShortAndOddChannelFilesReadZeroForMissingRecords) {
    DataSet set("SHORT", 1, 0.1f, 4);
    // The lone byte is taken as the low half of a record whose high half is 0, which makes count
    // 11 and 11 * 0.08 = 0.88.
    test::writeFile(set.file(".0"), test::channelBytes({3601}) + "\x0b");  // 1.5 records
    test::writeFile(set.file(".1"), "");
    set.convert(2);
    // Count 11 from the lone byte, then zeros; lengths all +0.
    EXPECT_EQ(set.output(), "288.08\t0\r\n.88\t0\r\n0\t0\r\n0\t0\r\n");
}

TEST(Conversion, ResolutionZeroGivesPlusZeroLengths) {
    // Step -1 gives times 0.0 and -0.1. The negative counts times resolution 0 would be -0 in IEEE
    // arithmetic, and a sign printed from that would show up in the length column.
    DataSet set("NORES", -1, 0.0f, 2);
    set.writeChannels({-1, -2}, {-32768, -5});
    set.convert(1);
    EXPECT_EQ(set.output(), std::string(kHeaderLine) +
                                "     0.0,  -0.08,     0.000\r\n"
                                "    -0.1,  -0.16,     0.000\r\n");
}

// 32767 is the largest 16-bit sample number, so a 16-bit counter that is advanced once more before
// the end test would not stop here.
TEST(Conversion, TheLongestDataSetEndsAfterSample32767) {
    for (int16_t layout : {1, 2}) {
        DataSet set("LONG", 1, 0.1f, 32767);
        // Three records and an empty channel 1 leave the rest of the samples at count 0, which is
        // why the last line holds zeros. Its time is 32766 * 0.1 = 3276.6.
        set.writeChannels({1, 2, 3}, {});
        set.convert(layout);
        const std::string out = set.output();
        const std::string lastLine = layout == 1 ? "  3276.6,   0.00,     0.000\r\n" : "0\t0\r\n";
        const size_t lines = static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
        // The header line accounts for the one extra line of layout 1.
        EXPECT_EQ(lines, layout == 1 ? 32768u : 32767u);
        EXPECT_EQ(out.substr(out.size() - lastLine.size()), lastLine);
        const ScreenModel& s = set.state.console.screen;
        // Each echo ends its row, so the cursor has moved on to an empty row 24 and the last echo
        // stands on row 23.
        EXPECT_EQ(rowText(s, 24), "");
        EXPECT_EQ(rowText(s, 23), std::string(layout == 1 ? "Nr.= 32767 " : "") +
                                      "  3276.6  sec     0.00  K       0.000 um");
    }
}

TEST(Conversion, SevenDigitTimesOverflowInFileAndEcho) {
    for (int16_t layout : {1, 2}) {
        // Step 32767 is 3276.7 s. Sample 306 at 305 * 3276.7 = 999393.5 just fills the 8 columns,
        // and sample 307 at 1002670.2 is the first that does not fit. The tab file holds no times,
        // so its check is left to the echo.
        DataSet set("SLOW", 32767, 0.1f, 307);
        set.writeChannels({}, {});
        set.convert(layout);
        const std::string out = set.output();
        if (layout == 1) {
            EXPECT_NE(out.find("\r\n999393.5,   0.00,     0.000\r\n"
                               "%1002670.2,   0.00,     0.000\r\n"),
                      std::string::npos);
        }
        EXPECT_EQ(rowText(set.state.console.screen, 23),
                  std::string(layout == 1 ? "Nr.= 307 " : "") +
                      "%1002670.2  sec     0.00  K       0.000 um");
    }
}

TEST(Conversion, AnExistingOutputFileIsReplaced) {
    DataSet set("OLD", 5, 0.1f, 1);
    set.writeChannels({3413}, {0});
    // The old file is far longer than the 10 bytes written now, so opening it without truncation
    // would leave a tail of x behind.
    test::writeFile(set.file(".TMA"), std::string(100000, 'x'));
    set.convert(2);
    EXPECT_EQ(set.output(), "273.04\t0\r\n");
}

TEST(Conversion, TheOutputOfAnotherDataSetSpeltInAnotherCaseIsLeftAlone) {
    DataSet set("D", 5, 0.1f, 1);
    set.writeChannels({3413}, {0});
    // D.DM and d.DM are two data sets on a host that tells case apart, and d.TMA belongs to the
    // second. An output name matched without regard to case would overwrite it, so the new file
    // has to be D.TMA beside it.
    test::writeFile(set.file(".DM"), std::string(256, '\0'));
    test::writeFile(set.dir / "d.DM", std::string(256, '\0'));
    test::writeFile(set.dir / "d.TMA", "the other's\r\n");
    set.convert(2);
    EXPECT_EQ(test::readFile(set.dir / "d.TMA"), "the other's\r\n");
    EXPECT_EQ(set.output(), "273.04\t0\r\n");
}

TEST(Conversion, MissingChannelFileFailsBeforeAnythingIsCreated) {
    for (const char* missing : {".0", ".1"}) {
        DataSet set("GONE", 5, 0.1f, 3);
        set.writeChannels({1}, {1});
        fs::remove(set.file(missing));
        // Armed beforehand, so that the false expected below shows the attempt turned it off.
        set.state.trapArmed = true;
        EXPECT_EQ(set.convertForFailure(1), 53) << missing;
        EXPECT_FALSE(set.state.trapArmed);
        // Opening must not create the missing channel, nor leave an output file behind, and no
        // opened channel may stay in the state although the other file was there.
        EXPECT_FALSE(fs::exists(set.file(missing)));
        EXPECT_FALSE(fs::exists(set.file(".TMA")));
        EXPECT_FALSE(set.state.channels.has_value());
    }
}

TEST(Conversion, PathFailuresWhenOpening) {
    {
        DataSet set("GONE", 5, 0.1f, 1);
        // The directory itself is missing, which gives 76 and not the 53 of a file missing from an
        // existing directory.
        set.state.location.directory += "NOSUCHDIR\\";
        EXPECT_EQ(set.convertForFailure(1), 76);
    }
    {
        DataSet set("DRIVE", 5, 0.1f, 1);
        set.state.location.drive = "A:";
        EXPECT_EQ(set.convertForFailure(1), 76);
        // The output name has been composed with its drive in front even though the opening
        // failed.
        EXPECT_EQ(set.state.outputFileName, "A:" + set.state.location.directory + "DRIVE.TMA");
    }
    {
        DataSet set("ISDIR", 5, 0.1f, 1);
        set.writeChannels({1}, {1});
        fs::remove(set.file(".1"));
        // A directory in the place of a channel file exists but cannot be read as one: 75, and
        // again before any output is created. The next block does the same to the output name.
        fs::create_directory(set.file(".1"));
        EXPECT_EQ(set.convertForFailure(1), 75);
        EXPECT_FALSE(fs::exists(set.file(".TMA")));
    }
    {
        DataSet set("OUTDIR", 5, 0.1f, 1);
        set.writeChannels({1}, {1});
        fs::create_directory(set.file(".TMA"));
        EXPECT_EQ(set.convertForFailure(1), 75);
    }
}

TEST(Conversion, AFullDeviceFailsOnceWhenTheFilesAreClosed) {
    DataSet set("FULL", 5, 0.1f, 3);
    set.writeChannels({1, 2, 3}, {1, 2, 3});
    // On Linux /dev/full can be opened, but each write to it fails with ENOSPC. The link lets the
    // output open normally, so the error first appears when the buffer is written out.
    fs::create_symlink("/dev/full", set.file(".TMA"));
    set.state.layout = Layout::comma;
    // Opening, writing and closing are called one by one here to show which step fails. The three
    // short lines stay in the buffer, so closing is the first to write.
    openConversionFiles(set.state);
    writeOutputFile(set.state);  // everything still fits in the buffer
    try {
        closeAllFiles(set.state);
        ADD_FAILURE() << "closing onto a full device must fail";
    } catch (const Failure& f) {
        EXPECT_EQ(numberOf(f.number), 61);
        EXPECT_NE(f.detail.find("FULL.TMA"), std::string::npos) << f.detail;
    }
    // The descriptor and the channels have to be reset although closing threw; a second close
    // relies on this to find nothing left to do.
    EXPECT_EQ(set.state.output.fd, -1);
    EXPECT_FALSE(set.state.channels.has_value());
    EXPECT_NO_THROW(closeAllFiles(set.state));  // the ending closes again: nothing happens
}

// Lets the first `limit` bytes through, then the disk is full.
size_t bytesLeft;
// Takes the place of write and may accept less than it is given. With 1000 bytes left and a larger
// request it writes 1000 and returns 1000, and the caller's next attempt for the rest gets -1 with
// ENOSPC. It goes through realSysCalls, since sysCalls().write is this very function while the
// test runs.
ssize_t shortWrite(int fd, const void* data, size_t count) {
    if (bytesLeft == 0) {
        errno = ENOSPC;
        return -1;
    }
    size_t n = count < bytesLeft ? count : bytesLeft;
    bytesLeft -= n;
    return realSysCalls().write(fd, data, n);
}

TEST(Conversion, ADiskFillingUpKeepsWhatWasWrittenBefore) {
    DataSet good("GOOD", 1, 0.1f, 5000);
    good.writeChannels({3413, 3601}, {1234, -1234});
    good.convert(1);
    const std::string whole = good.output();
    // 5001 lines of 29 bytes make 145029 bytes. They must exceed two buffers, so that the disk
    // fills up in the middle of a full second buffer and not at the closing.
    ASSERT_GT(whole.size(), 2 * kOutputBufferBytes);

    DataSet set("FILLS", 1, 0.1f, 5000);
    set.writeChannels({3413, 3601}, {1234, -1234});
    // Installed after the reference conversion, which therefore ran on the real write.
    SysCallsGuard guard;
    // The first buffer passes whole and the second stops after 1000 bytes, so the file must equal
    // exactly that much of the reference.
    bytesLeft = kOutputBufferBytes + 1000;
    sysCalls().write = shortWrite;
    EXPECT_EQ(set.convertForFailure(1), 61);
    guard.restore();
    EXPECT_EQ(set.output(), whole.substr(0, kOutputBufferBytes + 1000));
    // The failure stopped the echo where the buffer was written out.
    EXPECT_LT(set.state.console.screen.scrollCount(), 5000u);
    EXPECT_EQ(set.state.output.fd, -1);
}

TEST(Conversion, TheInterruptKeyLeavesEveryLineWrittenBeforeIt) {
    DataSet set("BREAK", 5, 0.1f, 10);
    set.writeChannels({1, 2, 3, 4, 5}, {});
    // Runs on screen changes: once the echo of sample 3 stands on row 3, the interrupt key (code
    // 3) is typed. rfind with position 0 tests just the start of the row.
    set.port.onScreenChanged = [](test::ScriptedPort& port, const ScreenModel& s) {
        if (rowText(s, 3).rfind("Nr.= 3 ", 0) == 0) port.type("\x03");
    };
    set.state.layout = Layout::comma;
    openConversionFiles(set.state);
    // The three lines are still in the buffer when Interrupted leaves the function, so they reach
    // the file through the closing that follows.
    EXPECT_THROW(writeOutputFile(set.state), Interrupted);
    closeAllFiles(set.state);  // as the ending does
    EXPECT_EQ(set.output(), std::string(kHeaderLine) +
                                "     0.0,   0.08,     0.000\r\n"
                                "     0.5,   0.16,     0.000\r\n"
                                "     1.0,   0.24,     0.000\r\n");
    EXPECT_EQ(rowText(set.state.console.screen, 4), "*Break*");
}

// The echo is made only when it is placed, as one row of single cells:
// whatever the values, it is 1 to 80 printable ASCII bytes.
TEST(Conversion, TheEchoOfAnyValueIsOneRowOfText) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f,           -0.0f,
                            1e-45f,         -1e-45f,
                            0.005f,         -99999.995f,
                            9999999.0f,     1e7f,
                            -1e7f,          3.4028235e38f,
                            -3.4028235e38f, inf,
                            -inf,           std::numeric_limits<float>::quiet_NaN()};
    // 2 layouts, 3 numbers and 14 * 14 value pairs make 1176 echoes. The length is -a, so it meets
    // the same extremes with the sign turned.
    for (Layout layout : {Layout::comma, Layout::tab})
        for (int16_t number : {int16_t{1}, int16_t{32767}, int16_t{-32768}})
            for (float a : values)
                for (float b : values) {
                    char text[kMaxSampleLineBytes];
                    const SamplePoint p{number, a, b, -a};
                    // The writer returns the end of the text it wrote and adds no terminator that
                    // is relied on here, so the length is the difference of the two pointers.
                    const std::string_view echo(text, writeEchoText(text, p, layout) - text);
                    ASSERT_GE(echo.size(), 1u);
                    ASSERT_LE(echo.size(), 80u) << echo;
                    for (char c : echo) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << echo;
                }
}

// Where every line is read, the echo takes its fields from the file's line:
// the same text as the echo of the sample, for values at the fields' edges
// (overflow, rounding up into another place, signs, NaN) and many others.
TEST(Conversion, TheEchoFromTheFileLineIsTheEchoOfTheSample) {
    const float edges[] = {0.0f,
                           -0.0f,
                           0.004999f,
                           0.005f,
                           -0.005f,
                           0.0005f,
                           -0.0005f,
                           0.05f,
                           -0.05f,
                           0.95f,
                           9.995f,
                           999.995f,
                           9999.99f,
                           9999.995f,
                           -999.99f,
                           -999.995f,
                           -9999.99f,
                           99999.95f,
                           999999.9f,
                           999999.95f,
                           -99999.9f,
                           -99999.95f,
                           99999.9995f,
                           999999.999f,
                           -99999.999f,
                           1e7f,
                           3.4e38f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           1e-45f};
    // A fixed seed, so a failing case comes back when the same build runs again.
    std::mt19937 random(41);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_int_distribution<int> count(-32768, 32767);
    const float resolutions[] = {0.1f, 0.002f, 0.0305f, 1.7f, 400.0f};
    // Kind 0 is an edge value with a random sign, kind 1 any bit pattern, including NaN,
    // infinities and subnormals. Kinds 2 and 3 are a count times a resolution, the former shifted
    // by 273.15.
    auto value = [&](int kind) {
        switch (kind) {
            case 0:
                return edges[bits(random) % std::size(edges)] * (bits(random) % 2 ? 1.0f : -1.0f);
            case 1:
                return std::bit_cast<float>(bits(random));
            default:
                return static_cast<float>(count(random)) * resolutions[bits(random) % 5] +
                       (kind == 2 ? 273.15f : 0.0f);
        }
    };
    for (int i = 0; i < 100000; ++i) {
        // The kinds are the last three base-4 digits of i, so each run of 64 samples meets all 64
        // combinations: i = 27 gives kinds 3, 2 and 1.
        const SamplePoint p{static_cast<int16_t>(count(random)), value(i % 4), value((i / 4) % 4),
                            value((i / 16) % 4)};
        for (Layout layout : {Layout::comma, Layout::tab}) {
            char line[kMaxSampleLineBytes], exact[kMaxSampleLineBytes], ofLine[kMaxSampleLineBytes];
            const std::string_view l(line, writeSampleLine(line, p, layout) - line);
            const std::string_view want(exact, writeEchoText(exact, p, layout) - exact);
            const std::string_view got(ofLine, writeEchoOfLine(ofLine, p, layout, l) - ofLine);
            ASSERT_EQ(got, want) << l;
        }
    }
}

// Where every line is read, the echoes of a conversion count the sample
// number on from the last one and take the fields from the file's line:
// each the echo of its sample, for noisy drifting counts in both layouts,
// several sampling times and both sensitivities, numbered 1 to 32767 in turn
// (every carry into another digit) and then from wherever a number comes.
TEST(Conversion, TheEchoesOfAConversionAreTheEchoesOfItsSamples) {
    // The last pair drives times and lengths far past their fields, so overflowing fields are also
    // taken from the file's line.
    const ScaleInputs inputs[] = {{5, 0.002f}, {8, 0.1f}, {11, 0.002f}, {32767, 1e6f}};
    const int16_t jumps[] = {1, 9, 10, 99, 100, 5000, 32766, 32767, 1, 2, 3, -5, -4, 0, 1};
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 20);
    // Limits the value before the cast, because converting a double outside the 16-bit range is
    // undefined behaviour.
    auto clamp = [](double v) {
        return static_cast<int16_t>(std::fmax(-32768, std::fmin(32767, v)));
    };
    for (const ScaleInputs& in : inputs) {
        for (Layout layout : {Layout::comma, Layout::tab}) {
            // One object serves a whole run, since it carries the last sample number from call to
            // call. A new one per sample would not exercise the counting.
            LineEchoes echoes(layout);
            auto check = [&](int16_t n) {
                // The counts drift with n: channel 0 from 3700 to about 7796, channel 1 from
                // -20000 through 0 near n = 13333 to about 29150. Signs and digit counts thus
                // change along the way.
                const ReadSample sample{n, clamp(3700 + n / 8.0 + noise(random)),
                                        clamp(-20000 + 1.5 * n + 10 * noise(random)), in};
                const SamplePoint p = sample.point();
                char line[kMaxSampleLineBytes], exact[kMaxSampleLineBytes],
                    echo[kMaxSampleLineBytes];
                const std::string_view l(line, writeSampleLine(line, p, layout) - line);
                const std::string_view want(exact, writeEchoText(exact, p, layout) - exact);
                const std::string_view got(echo, echoes.write(echo, sample, l) - echo);
                ASSERT_EQ(got, want) << n;
            };
            // The counter is an int because an int16_t could not pass 32767 to end the loop.
            for (int n = 1; n <= 32767; ++n) check(static_cast<int16_t>(n));
            // Starts from the state left by 32767. Steps such as 9 to 10 and -5 to -4 follow on,
            // while 100 to 5000 and 3 to -5 do not, so counting on and starting afresh both occur.
            for (const int16_t n : jumps) check(n);
        }
    }
}

}  // namespace
}  // namespace keldran
