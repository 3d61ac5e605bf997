#include "cli/OutputClaims.h"

#include "ground/Failure.h"

namespace keldran {

NamedDataSets nameEveryDataSet(const std::vector<std::string>& arguments,
                               const std::string& outputDirectory, bool toStandardOutput,
                               const std::string& outputExtension) {
    NamedDataSets named;
    for (const std::string& argument : arguments) {
        try {
            named.files.push_back(
                nameDataSet(argument, outputDirectory, toStandardOutput, outputExtension));
        } catch (const Failure&) {
            named.files.emplace_back();
        }
    }
    named.earlierWriters.resize(named.files.size());
    for (size_t i = 0; i < named.files.size(); ++i) {
        const std::optional<DataSetFiles>& later = named.files[i];
        if (!later || later->outputPath.empty()) continue;
        for (size_t j = 0; j < i; ++j)
            if (named.files[j] && named.files[j]->outputPath == later->outputPath)
                named.earlierWriters[i].push_back(j);
    }
    return named;
}

DataSetFiles filesOf(const NamedDataSets& named, size_t index, const std::string& argument,
                     const std::string& outputDirectory, bool toStandardOutput,
                     const std::string& outputExtension) {
    if (named.files[index]) return *named.files[index];
    return nameDataSet(argument, outputDirectory, toStandardOutput, outputExtension);
}

void refuseWhenWrittenBefore(const NamedDataSets& named, size_t index, const DataSetFiles& files,
                             RunProgress& run) {
    for (size_t earlier : named.earlierWriters[index])
        if (run.succeeded(earlier))
            raiseFailure(
                FailureNumber::fileAlreadyExists,
                "output file " + files.outputPath + " was already written for an earlier data set");
}

}  // namespace keldran
