/*
 * Runs the screen dialogue that ends with a drive, a directory and a base name in the run state.
 * An attempt lists a directory, has it confirmed and then takes a file name; a name that is not
 * bare starts the whole attempt again. The steps share state.choice, whose enteredPath and
 * currentParts are overwritten by each entry, so the confirmed directory has to be copied to
 * state.location before the file name is read. Listing failures are not caught here and leave the
 * dialogue as exceptions.
 */
#include "dialogue/DataSetChoice.h"

#include <cerrno>

#include "dialogue/PathDialogues.h"
#include "dialogue/Screens.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostDirectory.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

// Width of a cell whose name and extension fit: 8 + 4 + 6. It is also the room demanded before
// another cell may follow on the same row.
constexpr int kCellWidth = 18;

// The armed trap turns each failure of the listing into the not-found ending.
[[noreturn]] void raiseListingFailure(int err, const std::string& what) {
    const FailureNumber number =
        err == ENODEV ? FailureNumber::deviceUnavailable : failureNumberForHostError(err);
    raiseFailure(number, what + ": " + hostErrorText(err));
}

void startScreen(Console& c) {
    clearScreen(c);
    showBanner(c);
    locate(c, 12, 1);
}

void writeRule(Console& c) {
    setColor(c, 5);
    writeLine(c, std::string(79, '='));
}

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Base name to 8, "." and extension to 4, the directory mark: 18 characters.
// Longer host names widen the cell instead of being cut.
std::string cellText(const DirectoryEntry& e) {
    std::string extension = e.extension.empty() ? "" : "." + e.extension;
    return padded(e.name, 8) + padded(extension, 4) + (e.isDirectory ? "<DIR> " : "      ");
}

void writeCells(Console& c, const std::vector<DirectoryEntry>& entries) {
    for (const DirectoryEntry& e : entries) {
        std::string cell = cellText(e);
        // Columns count from 1, so one less than the cursor's column is the number already filled.
        int used = cursorColumn(c) - 1;
        // Only a widened cell can overrun the row; it starts a row of its own.
        if (used > 0 && used + static_cast<int>(cell.size()) > kScreenColumns) lineEnd(c);
        writeText(c, cell);
        // Ends the row unless another ordinary cell would leave at least one column free. On 80
        // columns, three cells fill 54 and 54 + 18 = 72 lets a fourth follow; after it 72 + 18 =
        // 90 ends the row.
        if (cursorColumn(c) - 1 + kCellWidth >= kScreenColumns) lineEnd(c);
    }
    lineEnd(c);
}

void showFileList(Console& c, const std::string& pattern, const std::string& directory) {
    // The search runs first, but its outcome is reported in two stages: a missing device stops at
    // once, while other errors wait until the current directory has been shown.
    const HostResult<std::vector<DirectoryEntry>> entries = findEntries(pattern);
    if (entries.error() == ENODEV)
        raiseListingFailure(entries.error(), "no drives on this host: " + pattern);
    const HostResult<std::string> current = currentDirectory();
    if (!current.ok()) raiseListingFailure(current.error(), "current directory");
    writeLine(c, current.value());
    if (!entries.ok()) raiseListingFailure(entries.error(), "listing " + pattern);
    // An empty listing counts as a failure, so the confirmation question is reached only with at
    // least one entry on the screen.
    if (entries.value().empty())
        raiseFailure(FailureNumber::fileNotFound, "no match for " + pattern);
    writeCells(c, entries.value());
    const HostResult<uint64_t> bytes = freeSpace(directory);
    if (!bytes.ok()) raiseListingFailure(bytes.error(), "free space");
    // In full: the 32-bit figure of old would wrap on today's disks.
    writeText(c, " " + std::to_string(bytes.value()) + " ");
    writeLine(c, kFreeSpaceText);
}

// The framed listing of a directory's header files; it arms the failure trap.
void listHeaderFiles(RunState& s, const std::string& drive, const std::string& directory,
                     std::string_view extension) {
    Console& c = s.console;
    writeRule(c);
    setColor(c, 4);
    ringBell(c);
    writeText(c, "Path which you gave me is ");
    setColor(c, 3);
    writeLine(c, drive + directory);
    setColor(c, 4);
    writeText(c, "Current Path is ");
    setColor(c, 7);
    // Armed just before the first step that can raise a listing failure, and left armed on return;
    // readDefaultDirectory switches it off at the next attempt.
    s.trapArmed = true;
    // Nothing is put between directory and "*.", so a directory that is not empty must bring its
    // own closing separator.
    showFileList(c, drive + directory + "*." + std::string(extension), drive + directory);
    writeRule(c);
    setColor(c, 7);
}

void readDefaultDirectory(RunState& s) {
    ChoiceTexts& t = s.choice;
    t.defaultDirectory = environmentValue("VEL").value_or("");
    // Comes before the early return, so that an attempt without VEL also starts with the trap off.
    s.trapArmed = false;
    if (t.defaultDirectory.empty()) return;
    t.enteredPath = t.defaultDirectory;
    t.currentParts = splitPath(t.enteredPath);
    listHeaderFiles(s, t.currentParts.drive, t.currentParts.directory, "DM");
    // Keeps only the drive and directory of VEL and drops a file name in it. If that leaves
    // nothing, enteredPath is still filled, which keeps tryChoice from asking for a directory
    // after the listing.
    t.defaultDirectory = t.currentParts.drive + t.currentParts.directory;
}

void askDirectory(RunState& s) {
    Console& c = s.console;
    ChoiceTexts& t = s.choice;
    lineEnd(c);
    setColor(c, 5);
    writeText(c, "Please give me your ");
    setColor(c, 3);
    writeText(c, "directory ");
    setColor(c, 5);
    writeLine(c, "which TMA DATA_files exist.");
    lineEnd(c);
    setColor(c, 7);
    // An empty entry is split and listed like any other; the loop in tryChoice then asks again.
    t.enteredPath = enterDirectoryName(c);
    t.currentParts = splitPath(t.enteredPath);
    listHeaderFiles(s, t.currentParts.drive, t.currentParts.directory, "DM");
}

void confirmDirectory(RunState& s) {
    Console& c = s.console;
    // Any answer but "Y" leads to a fresh screen and another directory. askDirectory replaces
    // currentParts, so the question refers to the listing shown last.
    for (;;) {
        lineEnd(c);
        writeText(c, "Your wanted TMA File is in this Directory ?  ");
        if (askYesNo(c) == "Y") return;
        startScreen(c);
        askDirectory(s);
    }
}

// Overwrites the answered question with the file-name instructions.
void blankQuestionRow(Console& c) {
    // The row is read once, before writeLine moves the cursor, so both locate calls reach the same
    // row. The answered question must be on the row just above the cursor.
    int row = cursorRow(c);
    locate(c, row - 1, 1);
    writeLine(c, std::string(kScreenColumns, ' '));
    locate(c, row - 1, 1);
}

// One attempt; false when the typed name was not a bare name and the
// choice must start again.
bool tryChoice(RunState& s) {
    Console& c = s.console;
    ChoiceTexts& t = s.choice;
    startScreen(c);
    // A path left from a rejected attempt would otherwise end the directory loop below before it
    // had asked anything.
    t.enteredPath.clear();
    readDefaultDirectory(s);
    if (t.defaultDirectory.empty())
        while (t.enteredPath.empty()) askDirectory(s);
    confirmDirectory(s);
    // Taken now because the file-name entry below reuses currentParts.
    s.location.drive = t.currentParts.drive;
    s.location.directory = t.currentParts.directory;
    blankQuestionRow(c);
    setColor(c, 3);
    writeLine(c, "   Please tell me your file_name within the above list.");
    writeLine(c, "   You may type only file_name without DIRECTORY and <.DM>.");
    setColor(c, 7);
    lineEnd(c);
    t.enteredPath = enterFileName(c);
    t.currentParts = splitPath(t.enteredPath);
    const PathParts& p = t.currentParts;
    // A drive or directory typed here would compete with the confirmed one, so it is refused
    // rather than merged. The location already holds the new directory at this point, but its base
    // name and headerFileName change only on success.
    if (!p.drive.empty() || !p.directory.empty() || p.name.empty()) return false;
    s.location.baseName = p.name;
    s.headerFileName = s.location.drive + s.location.directory + s.location.baseName + ".DM";
    return true;
}

}  // namespace

// There is no limit on attempts; the loop ends with a complete choice or with an exception from a
// step.
void chooseDataSet(RunState& state) {
    while (!tryChoice(state)) {
    }
}

}  // namespace keldran
