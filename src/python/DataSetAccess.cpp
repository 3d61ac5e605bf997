/*
 * Opens, converts, analyses and finds data sets for the Python module by handing the argument to
 * the functions the commands use. A `Failure` from below is caught in the public calls and
 * rethrown as `AccessFailure`, its text made printable and its header checked for absence.
 * Conversion without an output directory goes through a file in memory that is read back into a
 * string. The calls share no state here: results travel in returned values, and warnings are
 * gathered beside them.
 */
#include "python/DataSetAccess.h"

#include <cerrno>

#include "cli/AnalyzeCommand.h"
#include "cli/DataSetMetadata.h"
#include "cli/DataSetOutput.h"
#include "cli/Messages.h"
#include "dataset/Conversion.h"
#include "dataset/DataSetNames.h"
#include "dataset/FileFailures.h"
#include "dataset/HeaderFile.h"
#include "dataset/SampleSet.h"
#include "export/ExportMetadata.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostEntries.h"
#include "platform/HostFiles.h"
#include "platform/HostPaths.h"

namespace keldran::python {

namespace {

// Deeper than any archive goes; a bound for directories mounted into themselves.
constexpr int kDeepestDirectory = 32;

// The failure's number does not say which file was not found; it could be a channel file. So the
// argument is resolved again and the header itself looked for, and a present header gives false.
bool headerIsMissing(const Failure& failure, const std::string& argument) {
    if (failure.number != FailureNumber::fileNotFound &&
        failure.number != FailureNumber::pathNotFound)
        return false;
    try {
        return !factsOf(nameDataSet(argument, {}, true).headerPath).exists;
    } catch (const Failure&) {
        // A second failure while naming is dropped, so the caller still hears of the first.
        return false;
    }
}

AccessFailure accessFailure(const Failure& failure, const std::string& argument) {
    return {printableName(failureText(failure, argument)), headerIsMissing(failure, argument)};
}

// The bytes of a file in memory, from its start.
std::string readBack(int fd, const std::string& argument) {
    std::string text;
    char block[64 * 1024];
    // `got` starts at a full block so that the loop runs at least once; a read that fills less
    // than a block is taken as the end. 150000 bytes come as 65536, 65536 and 18928; exactly 65536
    // bytes need a second read, which gives 0.
    for (size_t got = sizeof block; got == sizeof block;) {
        const HostResult<size_t> read = readAt(fd, text.size(), block, sizeof block);
        if (!read.ok())
            throw AccessFailure{printableName(argument + ": " + hostErrorText(read.error()))};
        got = read.value();
        text.append(block, got);
    }
    return text;
}

// The descriptor is owned here and closed on both ways out, also when `readBack` throws.
// `warnings` is replaced, not added to.
std::string convertedText(const DataSetFiles& files, const MeasurementHeader& header, Layout layout,
                          const std::string& argument, std::vector<std::string>& warnings) {
    const HostResult<int> memory = createMemoryFile();
    if (!memory.ok())
        throw AccessFailure{
            printableName(argument + ": no file in memory: " + hostErrorText(memory.error()))};
    const int fd = memory.value();
    try {
        const ChannelSizes sizes = keldran::convertDataSet(
            header, files.channel0Path, files.channel1Path, fd, "memory", layout);
        warnings = shortChannelWarnings(files, header, sizes);
        std::string text = readBack(fd, argument);
        (void)closeFile(fd);
        return text;
    } catch (...) {
        (void)closeFile(fd);
        throw;
    }
}

// At least one character must stand before the dot: "a.DM" and "a.dm" pass, ".DM" does not.
bool isHeaderName(const std::string& name) {
    const size_t size = name.size();
    return size > 3 && name[size - 3] == '.' && (name[size - 2] == 'D' || name[size - 2] == 'd') &&
           (name[size - 1] == 'M' || name[size - 1] == 'm');
}

void collectDataSets(const std::string& directory, int depth, std::vector<std::string>& found) {
    const HostResult<std::vector<HostEntry>> read = readHostDirectory(directory);
    // The starting directory has depth 0, so entries are still taken at depth 32 and dropped at
    // 33. An unreadable directory adds nothing and does not stop the scan.
    if (!read.ok() || depth > kDeepestDirectory) return;
    const std::vector<HostEntry>& entries = read.value();
    const std::string prefix =
        directory.empty() || directory.back() == '/' ? directory : directory + "/";
    for (const HostEntry& entry : entries)
        if (!entry.isDirectory && isHeaderName(entry.name)) found.push_back(prefix + entry.name);
    // A second pass over the same entries, so that a directory's own files precede those of its
    // subdirectories.
    for (const HostEntry& entry : entries)
        if (entry.isDirectory) collectDataSets(prefix + entry.name, depth + 1, found);
}

}  // namespace

OpenedDataSet openDataSet(const std::string& argument) {
    try {
        const ReadDataSet set = readDataSetHeader(argument, {}, true, ".TMA");
        OpenedDataSet opened;
        opened.headerPath = set.files.headerPath;
        opened.metadataLine = metadataLine(metadataOf(set, std::nullopt));
        opened.warnings = set.warnings;
        warnOfUnknownMode(opened.warnings, set.files, set.header);
        opened.counts =
            readSampleCounts(set.header, set.files.channel0Path, set.files.channel1Path);
        opened.initialLengthUm = set.header.TMAinitialLength;
        return opened;
    } catch (const Failure& failure) {
        throw accessFailure(failure, argument);
    }
}

// As the convert command does it, for one data set.
Converted convertDataSet(const std::string& argument, Layout layout, bool toDirectory,
                         const std::string& outputDirectory) {
    Converted converted;
    try {
        const DataSetFiles files = nameDataSet(argument, outputDirectory, !toDirectory);
        const MeasurementHeader header = readHeaderFile(files.headerPath);
        warnOfUnknownMode(converted.warnings, files, header);
        // Kept apart because `convertedText` assigns to the vector it is given; passing
        // `converted.warnings` would lose the mode warning already there.
        std::vector<std::string> shortChannels;
        if (!toDirectory) {
            converted.text = convertedText(files, header, layout, argument, shortChannels);
        } else {
            converted.outputPath = files.outputPath;
            // The inner call writes the file first, and the sizes it returns are what the warnings
            // are judged by.
            shortChannels =
                shortChannelWarnings(files, header, convertToOutput(files, header, layout));
        }
        converted.warnings.insert(converted.warnings.end(), shortChannels.begin(),
                                  shortChannels.end());
        return converted;
    } catch (const Failure& failure) {
        throw accessFailure(failure, argument);
    }
}

std::string analysisLine(const std::string& argument, std::span<const std::string> options) {
    try {
        return analysisJsonLine(argument, options);
    } catch (const Failure& failure) {
        throw accessFailure(failure, argument);
    }
}

std::vector<std::string> dataSetsUnder(const std::string& directory) {
    // `collectDataSets` passes over unreadable directories in silence, so the top one is read here
    // beforehand just for its error. ENOENT alone counts as not found; a refused permission does
    // not.
    if (const int err = readHostDirectory(directory).error(); err != 0) {
        const std::string reason = cannotText("read directory", directory, hostErrorText(err));
        throw AccessFailure{printableName(reason), err == ENOENT};
    }
    std::vector<std::string> found;
    collectDataSets(directory, 0, found);
    return found;
}

}  // namespace keldran::python
