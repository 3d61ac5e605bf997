#include "cli/DataSetOutput.h"

#include "dataset/Conversion.h"
#include "dataset/FileFailures.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostFiles.h"
#include "platform/TemporaryFile.h"

namespace keldran {

namespace {

constexpr int kStandardOutputFd = 1;

[[noreturn]] void raiseOutputFailure(const std::string& step, int err, const std::string& path) {
    raiseFailure(failureNumberForHostError(err),
                 "cannot " + step + " output file " + path + ": " + openFailureText(err, path));
}

std::string recordCountText(uint64_t bytes) {
    std::string text = std::to_string(bytes / 2) + (bytes / 2 == 1 ? " record" : " records");
    if (bytes % 2 != 0) text += " and 1 byte";
    return text;
}

void writeToStandardOutput(const DataSetFiles& files, const MeasurementHeader& header,
                           Layout layout) {
    convertDataSet(header, files.channel0Path, files.channel1Path, kStandardOutputFd,
                   "standard output", layout);
}

void writeThroughTemporary(const DataSetFiles& files, const MeasurementHeader& header,
                           Layout layout) {
    std::string temporary;
    int fd = -1;
    if (int err = createTemporaryBeside(files.outputPath, temporary, fd); err != 0)
        raiseOutputFailure("create", err, files.outputPath);
    try {
        convertDataSet(header, files.channel0Path, files.channel1Path, fd, files.outputPath,
                       layout);
    } catch (...) {
        closeFile(fd);
        discardTemporary(temporary);
        throw;
    }
    // A full disk may show only when the file is closed.
    if (int err = closeFile(fd); err != 0) {
        discardTemporary(temporary);
        raiseOutputFailure("write", err, files.outputPath);
    }
    if (int err = moveIntoPlace(temporary, files.outputPath); err != 0) {
        discardTemporary(temporary);
        raiseOutputFailure("create", err, files.outputPath);
    }
}

}  // namespace

std::vector<std::string> shortChannelWarnings(const DataSetFiles& files,
                                              const MeasurementHeader& header) {
    std::vector<std::string> warnings;
    if (header.MeasDataPoint < 1) return warnings;
    const auto wanted = static_cast<uint64_t>(header.MeasDataPoint);
    for (const std::string* path : {&files.channel0Path, &files.channel1Path}) {
        const FileFacts facts = factsOf(*path);
        if (!facts.exists || facts.isDirectory || facts.size / 2 >= wanted) continue;
        warnings.push_back("channel file " + *path + " holds " + recordCountText(facts.size) +
                           " of the " + std::to_string(wanted) +
                           " samples of its header; the missing ones convert as 0");
    }
    return warnings;
}

void convertToOutput(const DataSetFiles& files, const MeasurementHeader& header, Layout layout) {
    if (files.outputPath.empty())
        writeToStandardOutput(files, header, layout);
    else
        writeThroughTemporary(files, header, layout);
}

}  // namespace keldran
