/*
 * Reads a data set's header together with the warnings found on the way, and builds the metadata
 * object from the two. metadataOf works on the ReadDataSet it is given, so a warning added to it
 * after reading goes into the metadata as well.
 */
#include "cli/DataSetMetadata.h"

#include "cli/DataSetOutput.h"
#include "cli/Usage.h"
#include "dataset/HeaderFile.h"
#include "export/ExportMetadata.h"
#include "platform/HostPaths.h"

namespace keldran {

ReadDataSet readDataSetHeader(const std::string& argument, const std::string& outputDirectory,
                              bool toStandardOutput, const std::string& outputExtension) {
    return readDataSetHeader(
        nameDataSet(argument, outputDirectory, toStandardOutput, outputExtension));
}

ReadDataSet readDataSetHeader(const DataSetFiles& files) {
    ReadDataSet set;
    set.files = files;
    size_t recordLength = 0;
    set.header = readHeaderFile(set.files.headerPath, &recordLength);
    // A short record is no failure: the header is kept with the bytes it has, and the warning
    // tells how many those were.
    if (recordLength < kHeaderRecordSize)
        set.warnings.push_back("header file " + shownPath(set.files.headerPath) + " holds " +
                               std::to_string(recordLength) + " of the " +
                               std::to_string(kHeaderRecordSize) +
                               " bytes of its record; the rest reads as 0");
    // No conversion has run that could supply the channel sizes, so this form looks them up from
    // the files.
    for (std::string& warning : shortChannelWarnings(set.files, set.header))
        set.warnings.push_back(std::move(warning));
    return set;
}

nlohmann::ordered_json metadataOf(const ReadDataSet& set,
                                  const std::optional<std::string>& dataFile) {
    MetadataSources sources;
    sources.version = versionNumber();
    sources.headerFile = set.files.headerPath;
    sources.channel0File = set.files.channel0Path;
    sources.channel1File = set.files.channel1Path;
    sources.dataFile = dataFile;
    sources.warnings = set.warnings;
    return exportMetadata(set.header, sources);
}

}  // namespace keldran
