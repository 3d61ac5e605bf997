/*
 * Sends a converted data set to its output file or to standard output, and words the warnings
 * about its header and channel files. An empty output path is what selects standard output.
 * Channel sizes come from the conversion or from looking at the files, and either way end in the
 * same comparison with the header's sample count.
 */
#include "cli/DataSetOutput.h"

#include "dataset/Conversion.h"
#include "dataset/OutputFile.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostFiles.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

constexpr int kStandardOutputFd = 1;

std::string recordCountText(uint64_t bytes) {
    // A record is two bytes: 2 bytes read as "1 record", 5 bytes as "2 records and 1 byte".
    std::string text = std::to_string(bytes / 2) + (bytes / 2 == 1 ? " record" : " records");
    if (bytes % 2 != 0) text += " and 1 byte";
    return text;
}

ChannelSizes writeToStandardOutput(const DataSetFiles& files, const MeasurementHeader& header,
                                   Layout layout) {
    return convertDataSet(header, files.channel0Path, files.channel1Path, kStandardOutputFd,
                          "standard output", layout);
}

void warnWhenShort(std::vector<std::string>& warnings, const std::string& path, uint64_t size,
                   uint64_t wanted, MissingRecords missing) {
    // Whole records are compared, so an odd last byte does not count as a sample: with 3 wanted, 5
    // bytes hold 2 and warn, 7 bytes hold 3 and do not.
    if (size / 2 >= wanted) return;
    warnings.push_back("channel file " + shownPath(path) + " holds " + recordCountText(size) +
                       " of the " + std::to_string(wanted) + " samples of its header; " +
                       (missing == MissingRecords::readAsZero
                            ? "the missing ones convert as 0"
                            : "only the samples in both channel files are used"));
}

}  // namespace

std::vector<std::string> shortChannelWarnings(const DataSetFiles& files,
                                              const MeasurementHeader& header) {
    // UINT64_MAX stands for a file that cannot be measured. Halved it is 2^63 - 1, no less than
    // any signed 64-bit count, so warnWhenShort stays silent.
    const auto sizeOf = [](const std::string& path) {
        const FileFacts facts = factsOf(path);
        // Nothing to warn of where there is no file to convert from.
        return facts.exists && !facts.isDirectory ? facts.size : UINT64_MAX;
    };
    return shortChannelWarnings(files, header,
                                {sizeOf(files.channel0Path), sizeOf(files.channel1Path)});
}

std::vector<std::string> shortChannelWarnings(const DataSetFiles& files,
                                              const MeasurementHeader& header,
                                              const ChannelSizes& sizes, MissingRecords missing) {
    std::vector<std::string> warnings;
    // Tested before the cast, which would turn a count of -1 into 2^64 - 1 and make every channel
    // file look short.
    if (header.MeasDataPoint < 1) return warnings;
    const auto wanted = static_cast<uint64_t>(header.MeasDataPoint);
    warnWhenShort(warnings, files.channel0Path, sizes.channel0, wanted, missing);
    warnWhenShort(warnings, files.channel1Path, sizes.channel1, wanted, missing);
    return warnings;
}

void warnOfUnknownMode(std::vector<std::string>& warnings, const DataSetFiles& files,
                       const MeasurementHeader& header) {
    if (header.TMAmode == 1 || header.TMAmode == 2) return;
    warnings.push_back("header file " + shownPath(files.headerPath) + " has TMAmode " +
                       std::to_string(header.TMAmode) +
                       ", neither MACRO (1) nor MICRO (2): every length change converts as 0");
}

void writeOutput(const DataSetFiles& files, const std::function<void(int fd)>& write) {
    writeOutputFile(files.outputPath, files.outputFound, write);
}

ChannelSizes convertToOutput(const DataSetFiles& files, const MeasurementHeader& header,
                             Layout layout) {
    if (files.outputPath.empty()) return writeToStandardOutput(files, header, layout);
    ChannelSizes sizes;
    // The sizes leave the callback through the captured reference, so `sizes` is filled in only
    // once writeOutput has called it.
    writeOutput(files, [&](int fd) {
        sizes = convertDataSet(header, files.channel0Path, files.channel1Path, fd, files.outputPath,
                               layout);
    });
    return sizes;
}

}  // namespace keldran
