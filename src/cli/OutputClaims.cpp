#include "cli/OutputClaims.h"

#include <unordered_map>

#include "ground/Failure.h"
#include "platform/HostPaths.h"

namespace keldran {

NamedDataSets nameEveryDataSet(const std::vector<std::string>& arguments,
                               const std::string& outputDirectory, bool toStandardOutput,
                               const std::string& outputExtension, const char* besideExtension) {
    NamedDataSets named;
    DirectoryNames directories;  // most data sets of a batch share their directories
    for (const std::string& argument : arguments) {
        try {
            named.files.push_back(nameDataSet(argument, outputDirectory, toStandardOutput,
                                              outputExtension, &directories));
        } catch (const Failure&) {
            named.files.emplace_back();
        }
        const std::optional<DataSetFiles>& files = named.files.back();
        named.besidePaths.push_back(
            besideExtension && files && !files->outputPath.empty()
                ? outputBeside(files->outputPath, besideExtension, &directories)
                : std::string());
    }
    named.earlierWriters.resize(named.files.size());
    // By output, in order. Names that differ only in case are one claim: on
    // a file system that ignores case they are one file, and where case
    // counts two such outputs (d.csv, D.csv) still leave one metadata file
    // or one reader guessing. The other outputs of a data set (the metadata
    // beside its data) share its output's base name, so they are claimed with it.
    std::unordered_map<std::string, std::vector<size_t>> writers;
    for (size_t i = 0; i < named.files.size(); ++i) {
        const std::optional<DataSetFiles>& later = named.files[i];
        if (!later || later->outputPath.empty()) continue;
        std::vector<size_t>& earlier = writers[foldedName(later->outputPath)];
        named.earlierWriters[i] = earlier;
        earlier.push_back(i);
    }
    return named;
}

DataSetFiles filesOf(const NamedDataSets& named, size_t index, const std::string& argument,
                     const std::string& outputDirectory, bool toStandardOutput,
                     const std::string& outputExtension) {
    if (named.files[index]) return *named.files[index];
    return nameDataSet(argument, outputDirectory, toStandardOutput, outputExtension);
}

std::string besidePathOf(const NamedDataSets& named, size_t index, const DataSetFiles& files,
                         const char* besideExtension) {
    if (!named.besidePaths[index].empty()) return named.besidePaths[index];
    return outputBeside(files.outputPath, besideExtension);
}

NamedDataSets nameEveryInput(const std::vector<std::string>& arguments) {
    return nameEveryDataSet(arguments, {}, true, ".TMA");
}

DataSetFiles inputFilesOf(const NamedDataSets& named, size_t index, const std::string& argument) {
    return filesOf(named, index, argument, {}, true, ".TMA");
}

void refuseWhenWrittenBefore(const NamedDataSets& named, size_t index, const DataSetFiles& files,
                             RunProgress& run) {
    for (size_t earlier : named.earlierWriters[index])
        if (run.succeeded(earlier))
            raiseFailure(FailureNumber::fileAlreadyExists,
                         "output file " + shownPath(files.outputPath) +
                             " was already written for an earlier data set");
}

}  // namespace keldran
