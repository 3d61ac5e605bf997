#include "cli/DataSetOutput.h"

#include "cli/FileOutput.h"
#include "dataset/Conversion.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

constexpr int kStandardOutputFd = 1;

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
        writeThroughTemporary(files.outputPath, [&](int fd, const std::string&) {
            convertDataSet(header, files.channel0Path, files.channel1Path, fd, files.outputPath,
                           layout);
        });
}

}  // namespace keldran
