#include "dataset/DataSetNames.h"

#include <optional>

#include "ground/Failure.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

bool endsWithHeaderExtension(const std::string& name) {
    if (name.size() < 3) return false;
    const std::string tail = name.substr(name.size() - 3);
    return tail[0] == '.' && (tail[1] == 'D' || tail[1] == 'd') &&
           (tail[2] == 'M' || tail[2] == 'm');
}

// "" or the directory with its final "/".
std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

std::optional<std::string> entryIn(DirectoryNames* directories, const std::string& directory,
                                   const std::string& name) {
    return directories ? directories->entries.entryIgnoringCase(directory, name)
                       : entryIgnoringCase(directory, name);
}

// The entry in any case, or the name as built when there is none (and
// *exists false).
std::string fileIn(const std::string& directory, const std::string& name,
                   DirectoryNames* directories = nullptr, bool* exists = nullptr) {
    std::optional<std::string> found = entryIn(directories, directory, name);
    if (exists) *exists = found.has_value();
    return directory + (found ? *found : name);
}

std::string resolvedIn(DirectoryNames* directories, const std::string& directory) {
    return directories ? directories->resolved(directory) : resolveHostPath(directory);
}

}  // namespace

const std::string& DirectoryNames::resolved(const std::string& directory) {
    auto at = resolved_.find(directory);
    if (at == resolved_.end()) at = resolved_.emplace(directory, resolveHostPath(directory)).first;
    return at->second;
}

DataSetFiles nameDataSet(const std::string& argument, const std::string& outputDirectory,
                         bool toStandardOutput, const std::string& outputExtension,
                         DirectoryNames* directories) {
    const std::string stem =
        endsWithHeaderExtension(argument) ? argument.substr(0, argument.size() - 3) : argument;
    const std::string directory = resolvedIn(directories, directoryOf(stem));
    std::string baseName = stem.substr(directoryOf(stem).size());
    if (baseName.empty() || baseName == "." || baseName == "..")
        raiseFailure(FailureNumber::badFileName, "'" + argument + "' names no data set");

    DataSetFiles files;
    if (std::optional<std::string> header = entryIn(directories, directory, baseName + ".DM")) {
        // The other files follow the header's spelling of the base name.
        baseName = header->substr(0, header->size() - 3);
        files.headerPath = directory + *header;
    } else {
        files.headerPath = directory + baseName + ".DM";
    }
    files.channel0Path = fileIn(directory, baseName + ".0", directories);
    files.channel1Path = fileIn(directory, baseName + ".1", directories);
    if (!toStandardOutput) {
        const std::string target = outputDirectory.empty()
                                       ? directory
                                       : withSlash(resolvedIn(directories, outputDirectory));
        files.outputPath =
            fileIn(target, baseName + outputExtension, directories, &files.outputFound);
    }
    return files;
}

std::string outputBeside(const std::string& outputPath, const std::string& outputExtension) {
    const std::string directory = directoryOf(outputPath);
    const std::string name = outputPath.substr(directory.size());
    return fileIn(directory, name.substr(0, name.find_last_of('.')) + outputExtension);
}

}  // namespace keldran
