// The Windows build against this one: keldran.exe of the mingw cross build,
// run under wine, writes the same .TMA bytes and the same --info text for the
// example and the fixtures' data sets, in both layouts. Skipped when there is
// no cross-built program (make windows) or no wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CommandFixture.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using batchtest::quoted;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::readFile;
using test::runCommand;
using test::TempDir;

namespace fs = std::filesystem;

// Every kind of data set the Linux tests convert: the example, both ends of
// every template, the 16-bit counter's last sample, channel files shorter
// than the header says, no mode, one sample.
const std::vector<std::string> kDataSets = {"SAMPLE", "LIMITS", "FULL", "SHORT", "NOMODE", "ONE"};

void writeDataSets(const fs::path& dir) {
    for (const char* ext : {".DM", ".0", ".1"})
        fs::copy_file(fs::path(KELDRAN_SOURCE_DIR) / "examples" / (std::string("SAMPLE") + ext),
                      dir / (std::string("SAMPLE") + ext));
    writeDataSet(dir, "LIMITS", simpleHeader(2, 32767, 400), spreadCounts(400, 1),
                 spreadCounts(400, 2));
    writeDataSet(dir, "FULL", simpleHeader(1, 1, 32767), spreadCounts(32767, 3),
                 spreadCounts(32767, 4));
    writeDataSet(dir, "SHORT", simpleHeader(2, 7, 50), spreadCounts(20, 5), spreadCounts(20, 6));
    test::writeFile(dir / "SHORT.1", readFile(dir / "SHORT.1") + "\x05");
    writeDataSet(dir, "NOMODE", simpleHeader(0, 5, 3), {100, -1, 32767}, {1000, 0, -32768});
    writeDataSet(dir, "ONE", simpleHeader(1, 10, 1), {3413}, {1234});
}

bool haveWindowsBuild() {
    return fs::exists(KELDRAN_WINDOWS_BINARY) && runCommand("command -v wine >/dev/null") == 0;
}

std::string names() {
    std::string list;
    for (const std::string& name : kDataSets) list += " " + name + ".DM";
    return list;
}

// Runs `program` with `arguments` in `dir`; its standard output goes to `out`.
int run(const std::string& program, const std::string& arguments, const fs::path& dir,
        const fs::path& out) {
    return runCommand("cd " + quoted(dir.string()) + " && " + program + " " + arguments + " >" +
                      quoted(out.string()) + " 2>/dev/null </dev/null");
}

std::string wine() {
    return "WINEDEBUG=-all WINEPREFIX=" + quoted(KELDRAN_WINEPREFIX) + " wine " +
           quoted(KELDRAN_WINDOWS_BINARY);
}

TEST(WindowsBuild, ConvertsEveryDataSetToTheLinuxBuildsBytesInBothLayouts) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    writeDataSets(dir.path());
    for (int layout : {1, 2}) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        const std::string linuxDir = "linux" + std::to_string(layout);
        const std::string windowsDir = "windows" + std::to_string(layout);
        fs::create_directory(dir / linuxDir);
        fs::create_directory(dir / windowsDir);
        const std::string options = "-q -l " + std::to_string(layout) + " -o ";
        ASSERT_EQ(run(quoted(KELDRAN_BINARY), options + linuxDir + names(), dir.path(), dir / "l"),
                  0);
        ASSERT_EQ(run(wine(), options + windowsDir + names(), dir.path(), dir / "w"), 0);
        for (const std::string& name : kDataSets) {
            const std::string expected = readFile(dir / linuxDir / (name + ".TMA"));
            const std::string written = readFile(dir / windowsDir / (name + ".TMA"));
            EXPECT_FALSE(expected.empty()) << name;
            EXPECT_EQ(written.size(), expected.size()) << name;
            EXPECT_TRUE(written == expected) << name << ".TMA differs";
        }
        EXPECT_EQ(batchtest::entriesOf(dir / windowsDir).size(),
                  kDataSets.size());  // no temporaries
    }
}

TEST(WindowsBuild, InfoAndStandardOutputGiveTheSameBytes) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    writeDataSets(dir.path());
    run(quoted(KELDRAN_BINARY), "--info" + names(), dir.path(), dir / "linux.txt");
    run(wine(), "--info" + names(), dir.path(), dir / "windows.txt");
    EXPECT_EQ(readFile(dir / "windows.txt"), readFile(dir / "linux.txt"));
    run(quoted(KELDRAN_BINARY), "-l 2 -o - SAMPLE", dir.path(), dir / "linux.tma");
    // The Windows program takes "\" and the drive of wine's root (Z:) in its names.
    const std::string windowsName = "Z:" + dir.path().string() + "/sample.dm";
    std::string backslashed = windowsName;
    for (char& ch : backslashed)
        if (ch == '/') ch = '\\';
    run(wine(), "-l 2 -o - " + batchtest::quoted(backslashed), dir.path(), dir / "windows.tma");
    const std::string expected = readFile(dir / "linux.tma");
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(readFile(dir / "windows.tma") == expected) << "standard output differs";
}

// The rows of a piped dialogue's text but the free-space row ("... バイト..."),
// which changes between two runs.
std::vector<std::string> rowsWithoutFreeSpace(const std::string& text) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        if (row.find("\xE3\x83\x90\xE3\x82\xA4\xE3\x83\x88") == std::string::npos)
            rows.push_back(std::move(row));
        start = end + 1;
    }
    return rows;
}

// A directory as the Windows program names it (wine's drive Z: is "/"), and
// as its screen shows that name (0x5C is the yen sign).
std::string windowsName(const fs::path& directory) {
    std::string name = "Z:" + directory.string();
    for (char& ch : name)
        if (ch == '/') ch = '\\';
    return name;
}

std::string onScreen(const std::string& name) {
    std::string shown;
    for (char ch : name) shown += ch == '\\' ? std::string("\xC2\xA5") : std::string(1, ch);
    return shown;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Keys from a pipe go through the same key decoder; the screen becomes the
// plain text stream. The Windows program names its directories with the drive.
TEST(WindowsBuild, APipedDialogueWritesTheLinuxBuildsTextAndFile) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    for (const char* side : {"linux", "windows"}) {
        fs::create_directory(dir / side);
        writeDataSets(dir / side);
    }
    // In a subshell: run() gives the command /dev/null as its input.
    const auto piped = [](const std::string& path, const std::string& program) {
        return "(printf ' %s\\rYSAMPLE\\rY2\\r ' " + batchtest::quoted(path) + " | env -u VEL " +
               program + ")";
    };
    const std::string windowsData = windowsName(dir / "windows") + "\\";
    run(piped((dir / "linux").string() + "/", quoted(KELDRAN_BINARY)), "", dir.path(),
        dir / "linux.txt");
    run(piped(windowsData, wine()), "", dir.path(), dir / "windows.txt");

    std::string linuxText = readFile(dir / "linux.txt");
    replaceAll(linuxText, (dir / "linux").string() + "/", onScreen(windowsData));
    replaceAll(linuxText, "Current Path is " + dir.path().string(),
               "Current Path is " + onScreen(windowsName(dir.path())));
    const std::vector<std::string> expected = rowsWithoutFreeSpace(linuxText);
    const std::vector<std::string> shown = rowsWithoutFreeSpace(readFile(dir / "windows.txt"));
    EXPECT_GT(expected.size(), 3000u);
    EXPECT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < std::min(shown.size(), expected.size()); ++i)
        if (shown[i] != expected[i]) {
            ADD_FAILURE() << "row " << i + 1 << ": shown [" << shown[i] << "], expected ["
                          << expected[i] << "]";
            break;
        }
    EXPECT_TRUE(readFile(dir / "windows" / "SAMPLE.TMA") == readFile(dir / "linux" / "SAMPLE.TMA"));
}

// The other commands in the same directory layout on both sides, so that
// even the names they print agree.
TEST(WindowsBuild, TheOtherCommandsGiveTheSameBytes) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    for (const char* side : {"linux", "windows"}) {
        fs::create_directory(dir / side);
        writeDataSets(dir / side);
        fs::create_directory(dir / side / "out");
    }
    const std::vector<std::string> commands = {"export -q -o out SAMPLE LIMITS SHORT",
                                               "analyze SAMPLE LIMITS", "analyze --json SAMPLE",
                                               "info --json" + names(), "plot SAMPLE LIMITS"};
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        const std::string out = "stdout" + std::to_string(i);
        const int linuxStatus =
            run(quoted(KELDRAN_BINARY), commands[i], dir / "linux", dir / "linux" / out);
        const int windowsStatus = run(wine(), commands[i], dir / "windows", dir / "windows" / out);
        EXPECT_EQ(windowsStatus, linuxStatus);
        EXPECT_TRUE(readFile(dir / "windows" / out) == readFile(dir / "linux" / out))
            << "standard output differs";
    }
    const std::vector<std::string> exported = batchtest::entriesOf(dir / "linux" / "out");
    EXPECT_EQ(exported.size(), 6u);  // NAME.csv and NAME.json of each
    EXPECT_EQ(batchtest::entriesOf(dir / "windows" / "out"), exported);
    for (const std::string& name : exported)
        EXPECT_TRUE(readFile(dir / "windows" / "out" / name) ==
                    readFile(dir / "linux" / "out" / name))
            << name << " differs";
}

// The SVG writer is ours in both builds, and so is every number it writes:
// the same picture bytes for one and several data sets, the analysis marks,
// the axes in degrees Celsius and a Japanese sample name in CP932.
TEST(WindowsBuild, SvgPicturesAreTheLinuxBuildsBytes) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    for (const char* side : {"linux", "windows"}) {
        fs::create_directory(dir / side);
        writeDataSets(dir / side);
        // 試料 in CP932.
        writeDataSet(dir / side, "NAMED",
                     batchtest::HeaderBytes()
                         .integer(batchtest::kTMAmode, 1)
                         .integer(batchtest::kSamplingTime, 5)
                         .integer(batchtest::kMeasDataPoint, 3000)
                         .text(40, "\x8E\x8E\x97\xBF")
                         .bytes(),
                     spreadCounts(3000, 7), spreadCounts(3000, 8));
    }
    const std::vector<std::string> commands = {
        "plot -o a.svg SAMPLE", "plot -o b.svg --size 640x480 --x time SAMPLE LIMITS FULL",
        "plot -o c.svg --celsius --y strain --cte 310:370 --tg auto SAMPLE",
        "plot -o d.svg NAMED SHORT"};
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        const std::string out = "stdout" + std::to_string(i);
        const int linuxStatus =
            run(quoted(KELDRAN_BINARY), commands[i], dir / "linux", dir / "linux" / out);
        EXPECT_EQ(run(wine(), commands[i], dir / "windows", dir / "windows" / out), linuxStatus);
        const std::string picture = std::string(1, static_cast<char>('a' + i)) + ".svg";
        const std::string expected = readFile(dir / "linux" / picture);
        EXPECT_NE(expected.find("<text"), std::string::npos);
        EXPECT_TRUE(readFile(dir / "windows" / picture) == expected) << picture << " differs";
    }
}

// Every cell of every sheet of a workbook, as openpyxl reads it: one line
// each, "SHEET!CELL TYPE VALUE"; empty when openpyxl is not there.
std::string cellsOf(const fs::path& workbook) {
    TempDir dir;
    test::writeFile(dir / "cells.py",
                    "import sys, openpyxl\n"
                    "book = openpyxl.load_workbook(sys.argv[1])\n"
                    "for sheet in book.worksheets:\n"
                    "    for row in sheet.iter_rows():\n"
                    "        for cell in row:\n"
                    "            if cell.value is not None:\n"
                    "                print(sheet.title + '!' + cell.coordinate,\n"
                    "                      type(cell.value).__name__, repr(cell.value))\n"
                    "    print(sheet.title, 'charts', len(sheet._charts))\n");
    std::string cells;
    const int status = runCommand("/usr/bin/python3 " + quoted((dir / "cells.py").string()) + " " +
                                      quoted(workbook.string()) + " 2>&1",
                                  &cells);
    EXPECT_EQ(status, 0) << cells;
    return cells;
}

// The workbook is libxlsxwriter's in both builds (Debian's on Linux, built
// from its sources into the .exe): openpyxl reads the same cells from both.
TEST(WindowsBuild, WorkbooksHoldTheLinuxBuildsCells) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    if (runCommand("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs python3-openpyxl";
    TempDir dir;
    // A folder named in Japanese, as on the lab's PCs: the library opens its
    // files by their names in the ANSI code page, UTF-8 by the manifest.
    const std::string folder = "出力";
    for (const char* side : {"linux", "windows"}) {
        fs::create_directory(dir / side);
        writeDataSets(dir / side);
        fs::create_directory(dir / side / folder);
    }
    const std::string command = "export -q -f xlsx -o " + folder + " SAMPLE LIMITS NOMODE ONE";
    EXPECT_EQ(run(wine(), command, dir / "windows", dir / "windows" / "stdout"),
              run(quoted(KELDRAN_BINARY), command, dir / "linux", dir / "linux" / "stdout"));
    const std::vector<std::string> written = batchtest::entriesOf(dir / "linux" / folder);
    EXPECT_EQ(written.size(), 4u);
    EXPECT_EQ(batchtest::entriesOf(dir / "windows" / folder), written);  // no part files left
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        const std::string expected = cellsOf(dir / "linux" / folder / name);
        EXPECT_NE(expected.find("Data!A2 int 1"), std::string::npos) << expected.substr(0, 400);
        EXPECT_NE(expected.find("Metadata!"), std::string::npos);
        EXPECT_TRUE(cellsOf(dir / "windows" / folder / name) == expected) << "the cells differ";
    }
}

// cmd and PowerShell pass "*" and "?" on: the program expands them, in any
// case, and a pattern that matches nothing is a usage error that names it.
// A file dropped on the .exe (its name, no option) names its data set, a
// folder the data sets in it.
TEST(WindowsBuild, WildcardsAndDroppedFilesNameTheirDataSets) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    struct Case {
        std::string arguments;
        int status;
        std::vector<std::string> written;  // .TMA files, beside the data sets or in out/
        std::string errors;
    };
    // Data sets that convert without a warning; "LIM*" alone would match the
    // channel files too.
    const std::vector<Case> cases = {
        {"convert -q -o out l*.dm ?NE.Dm", 0, {"out/LIMITS.TMA", "out/ONE.TMA"}, ""},
        {"convert -q -o out nothing*.DM",
         2,
         {},
         "keldran: no file matches nothing*.DM\nTry 'keldran convert --help' for more "
         "information.\n"},
        {"@SAMPLE.0", 0, {"SAMPLE.TMA"}, ""},  // @: the folder, as the Explorer names it
        {"limits.1 one.tma", 0, {"LIMITS.TMA", "ONE.TMA"}, ""},
        {"@sub", 0, {"sub/FULL.TMA", "sub/LIM2.TMA"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        writeDataSets(dir.path());
        fs::create_directory(dir / "out");
        fs::create_directory(dir / "sub");
        for (const char* ext : {".DM", ".0", ".1"}) {
            fs::rename(dir / (std::string("FULL") + ext),
                       dir / "sub" / (std::string("FULL") + ext));
            fs::copy_file(dir / (std::string("LIMITS") + ext),
                          dir / "sub" / (std::string("LIM2") + ext));
        }
        test::writeFile(dir / "ONE.TMA", "old");
        const std::string errors = (dir / "errors").string();
        std::string arguments = c.arguments;
        if (arguments[0] == '@')
            arguments = quoted(windowsName(dir.path()) + "\\" + arguments.substr(1));
        EXPECT_EQ(runCommand("cd " + quoted(dir.str()) + " && " + wine() + " " + arguments + " 2>" +
                             quoted(errors) + " >/dev/null </dev/null"),
                  c.status);
        EXPECT_EQ(readFile(errors), c.errors);
        std::vector<std::string> written;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.path().extension() == ".TMA" && readFile(entry.path()) != "old")
                written.push_back(fs::relative(entry.path(), dir.path()).generic_string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
    }
}

// What the Windows build was made without is refused as a usage error that
// names it and what stands in for it.
TEST(WindowsBuild, PngAndPdfAreRefusedWithTheReason) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    writeDataSets(dir.path());
    const std::string errors = (dir / "errors").string();
    for (const char* name : {"x.png", "x.PDF"}) {
        EXPECT_EQ(runCommand("cd " + quoted(dir.str()) + " && " + wine() + " plot -o " + name +
                             " SAMPLE 2>" + quoted(errors) + " >/dev/null"),
                  2);
        EXPECT_EQ(readFile(errors),
                  "keldran: a PNG or PDF picture (-o) needs cairo and Pango, which this build was "
                  "made without: -o FILE.svg draws the same picture\nTry 'keldran plot --help' for "
                  "more information.\n");
        EXPECT_FALSE(fs::exists(dir / name));
    }
    std::string help;
    runCommand(wine() + " --help", &help);
    EXPECT_NE(help.find("plot -o: PNG and PDF pictures (cairo and Pango); SVG stays"),
              std::string::npos)
        << help;
    EXPECT_EQ(help.find("export -f xlsx"), std::string::npos) << "workbooks are in";
    EXPECT_NE(help.find("view: the browser viewer (cpp-httplib)"), std::string::npos) << help;
    // The viewer says so before it looks at the folders it was given.
    EXPECT_EQ(runCommand("cd " + quoted(dir.str()) + " && " + wine() +
                         " view --no-browser NOWHERE 2>" + quoted(errors) + " >/dev/null"),
              2);
    EXPECT_EQ(readFile(errors),
              "keldran: keldran view needs cpp-httplib, which this build was made without: plot "
              "-o FILE.svg draws the curves\nTry 'keldran view --help' for more information.\n");
}

// Paths in messages and JSON are shown as Windows shows them, "\\" between
// their components however they were typed, and a "\\" is not escaped there.
TEST(WindowsBuild, PathsInMessagesAndJsonShowBackslashes) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    fs::create_directory(dir / "sub");
    writeDataSets(dir / "sub");
    const struct {
        std::string arguments;
        int status;
        std::string errors;
    } cases[] = {
        {"convert -q 'sub\\NOPE.DM'", 1,  // as a shell word
         "keldran: cannot open header file sub\\NOPE.DM: no such file or directory\n"},
        {"convert -q nodir/NOPE.DM", 1,
         "keldran: cannot open header file nodir\\NOPE.DM: no such directory\n"},
        {"convert -q -o nodir sub/SAMPLE.DM", 1,
         "keldran: cannot create output file nodir\\SAMPLE.TMA: no such directory\n"},
        {"convert -q -o - sub/NOMODE.DM", 0,
         "keldran: warning: header file sub\\NOMODE.DM has TMAmode 0, neither MACRO (1) nor "
         "MICRO (2): every length change converts as 0\n"},
    };
    const std::string errors = (dir / "errors").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(runCommand("cd " + quoted(dir.str()) + " && " + wine() + " " + c.arguments +
                             " 2>" + quoted(errors) + " >/dev/null </dev/null"),
                  c.status);
        EXPECT_EQ(readFile(errors), c.errors);
    }
    std::string json;
    runCommand("cd " + quoted(dir.str()) + " && " + wine() +
                   " analyze --json sub/SAMPLE.DM 2>/dev/null </dev/null | /usr/bin/python3 -c "
                   "'import json, sys; print(json.load(sys.stdin)[\"dataset\"])'",
               &json);
    EXPECT_EQ(json, "sub\\SAMPLE.DM\n");
}

// Windows refuses paths over 260 characters but as "\\?\" paths; wine does
// not, so this shows that the prefixed names reach every call whole: the
// header, the channel files, the listing's spelling, the temporary and its move.
TEST(WindowsBuild, ADataSetDeeperThanTheOldPathLimitConverts) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    fs::path deep = dir.path();
    for (char part : {'a', 'b', 'c', 'd'}) deep /= std::string(70, part);
    fs::create_directories(deep);
    writeDataSets(deep);
    const std::string name = windowsName(deep);
    ASSERT_GT(name.size(), 300u);
    fs::create_directory(deep / "linux");
    ASSERT_EQ(run(quoted(KELDRAN_BINARY), "-q -o linux SAMPLE", deep, dir / "l"), 0);
    EXPECT_EQ(run(wine(), "-q " + quoted(name + "\\sample.dm"), dir.path(), dir / "w"), 0);
    const std::string expected = readFile(deep / "linux" / "SAMPLE.TMA");
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(readFile(deep / "SAMPLE.TMA") == expected) << "SAMPLE.TMA differs";
}

// The application manifest (long paths, UTF-8 as the ANSI code page), the
// version and the icon, read back from the .exe by binutils' windres.
TEST(WindowsBuild, TheProgramDeclaresLongPathsAndCarriesItsVersionAndIcon) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    std::string resources;
    ASSERT_EQ(runCommand("x86_64-w64-mingw32-windres -O rc -i " + quoted(KELDRAN_WINDOWS_BINARY),
                         &resources),
              0);
    std::string version;
    runCommand(quoted(KELDRAN_BINARY) + " --version", &version);
    version = version.substr(8, version.find(' ', 8) - 8);  // "keldran 1.0 (built ...)"
    for (const std::string& expected :
         {std::string("longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/"
                      "WindowsSettings\"\">true</longPathAware>"),
          std::string("requestedExecutionLevel level=\"\"asInvoker\"\""),
          std::string("<activeCodePage xmlns=\"\"http://schemas.microsoft.com/SMI/2019/"
                      "WindowsSettings\"\">UTF-8</activeCodePage>"),
          "VALUE \"ProductVersion\", \"" + version + "\"", std::string("/* RT_GROUP_ICON */")})
        EXPECT_NE(resources.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace keldran
