/*
 * Turns the name of a data set into the host paths of its header, two channel files and output, by
 * looking names up in directory entries without opening the files. The argument or program name is
 * split into directory and base name, and both naming functions then end in namedIn. There the
 * header is found first, and its spelling of the base name steers the lookup of the others. A
 * DirectoryNames carries resolved directories and entries through these steps and, when the caller
 * passes its own, from one data set to the next.
 */
#include "dataset/DataSetNames.h"

#include <optional>

#include "codepage/Cp932.h"
#include "ground/Failure.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// Looks at the last three bytes only, so ".DM" alone passes and leaves an empty base name, which
// nameDataSet refuses.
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

// An empty directory stays empty: a slash added to it would turn the current directory into the
// root.
std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

std::optional<std::string> entryIn(DirectoryNames& directories, const std::string& directory,
                                   const std::string& name) {
    return directories.entries.entryIgnoringCase(directory, name);
}

// True only when the lookup gives back the very spelling asked for: if it answers "run1.dm" for
// "RUN1.DM", the entry exists but the result is false.
bool hasExactEntry(DirectoryNames& directories, const std::string& directory,
                   const std::string& name) {
    const std::optional<std::string> found = entryIn(directories, directory, name);
    return found && *found == name;
}

constexpr const char* kHeaderExtensions[] = {".DM", ".dm", ".Dm", ".dM"};

// The header entry of `baseName`: `typedName` when that file exists as
// spelt, else the base name in its own spelling with the extension in any
// case, else any spelling.
std::optional<std::string> headerEntry(DirectoryNames& directories, const std::string& directory,
                                       const std::string& baseName, const std::string& typedName) {
    if (!typedName.empty() && hasExactEntry(directories, directory, typedName)) return typedName;
    // The base name must match exactly in this pass, only the extension may vary: for "Run1", an
    // entry "Run1.dm" is taken before "RUN1.DM".
    for (const char* extension : kHeaderExtensions)
        if (hasExactEntry(directories, directory, baseName + extension))
            return baseName + extension;
    return entryIn(directories, directory, baseName + ".DM");
}

bool headerSpeltAs(DirectoryNames& directories, const std::string& directory,
                   const std::string& baseName) {
    for (const char* extension : kHeaderExtensions)
        if (hasExactEntry(directories, directory, baseName + extension)) return true;
    return false;
}

// The entry in any case, or the name as built when there is none (and
// *exists false).
std::string fileIn(DirectoryNames& directories, const std::string& directory,
                   const std::string& name, bool* exists = nullptr) {
    std::optional<std::string> found = entryIn(directories, directory, name);
    if (exists) *exists = found.has_value();
    return directory + (found ? *found : name);
}

// An output: as fileIn, but an entry in another spelling that a header of
// the directory spells so belongs to that header's data set and is not taken.
std::string outputIn(DirectoryNames& directories, const std::string& directory,
                     const std::string& name, bool* exists = nullptr) {
    std::optional<std::string> found = entryIn(directories, directory, name);
    // Asked for "run1.TMA" where "RUN1.TMA" and "RUN1.DM" exist, the entry found is dropped and
    // "run1.TMA" is used as a new name. Without "RUN1.DM" the existing "RUN1.TMA" would be taken
    // and replaced.
    if (found && *found != name &&
        headerSpeltAs(directories, directory, found->substr(0, found->find_last_of('.'))))
        found.reset();
    // Set after the drop above, so an entry left to another data set counts as not found.
    if (exists) *exists = found.has_value();
    return directory + (found ? *found : name);
}

// The order matters: baseName may change its spelling with the header found, and the channel and
// output names are built from it afterwards. If "run1" finds "RUN1.DM", the output is named
// "RUN1.TMA" unless an entry in another spelling is taken.
DataSetFiles namedIn(DirectoryNames& directories, const std::string& directory,
                     std::string baseName, const std::string& typedHeader,
                     const std::string& outputDirectory, bool toStandardOutput,
                     const std::string& outputExtension) {
    DataSetFiles files;
    if (std::optional<std::string> header =
            headerEntry(directories, directory, baseName, typedHeader)) {
        // The other files follow the header's spelling of the base name.
        baseName = header->substr(0, header->size() - 3);
        files.headerPath = directory + *header;
    } else {
        // A missing header raises nothing here; the path is still built, so the failure to open it
        // can name the file.
        files.headerPath = directory + baseName + ".DM";
    }
    files.channel0Path = fileIn(directories, directory, baseName + ".0");
    files.channel1Path = fileIn(directories, directory, baseName + ".1");
    // For standard output the output directory is not even resolved; outputPath stays empty and
    // outputFound false.
    if (!toStandardOutput) {
        // File names are appended straight to the directory, so "out" without its slash would give
        // "outRUN1.TMA".
        const std::string target =
            outputDirectory.empty() ? directory : withSlash(directories.resolved(outputDirectory));
        files.outputPath =
            outputIn(directories, target, baseName + outputExtension, &files.outputFound);
    }
    return files;
}

}  // namespace

// The key is the text as given, so "a" and "a/" are resolved separately. The reference returned
// stays valid while further directories are added, since a std::map does not move its elements.
const std::string& DirectoryNames::resolved(const std::string& directory) {
    auto at = resolved_.find(directory);
    if (at == resolved_.end()) at = resolved_.emplace(directory, resolveHostPath(directory)).first;
    return at->second;
}

DataSetFiles nameDataSet(const std::string& argument, const std::string& outputDirectory,
                         bool toStandardOutput, const std::string& outputExtension,
                         DirectoryNames* directories) {
    DirectoryNames once;  // a single data set reads its directories once, too
    DirectoryNames& names = directories ? *directories : once;
    // For "data/RUN1.dm" the stem is "data/RUN1", the directory part "data/", the base name "RUN1"
    // and the typed name "RUN1.dm". Without an extension the typed name is empty, which skips
    // headerEntry's first test.
    const bool typedHeader = endsWithHeaderExtension(argument);
    const std::string stem = typedHeader ? argument.substr(0, argument.size() - 3) : argument;
    const std::string directory = names.resolved(directoryOf(stem));
    const std::string baseName = stem.substr(directoryOf(stem).size());
    // "data/" and "data/.DM" both leave an empty base name, and "data/.." leaves "..", which is a
    // directory and not a data set.
    if (baseName.empty() || baseName == "." || baseName == "..")
        raiseFailure(FailureNumber::badFileName, "'" + argument + "' names no data set");
    const std::string typedName = typedHeader ? argument.substr(directoryOf(argument).size()) : "";
    return namedIn(names, directory, baseName, typedName, outputDirectory, toStandardOutput,
                   outputExtension);
}

std::optional<DataSetFiles> nameProgramDataSet(const std::string& headerFileName) {
    // In CP932 the byte of "\" can also be the second byte of a character, so a plain byte search
    // for it could cut a name in the middle.
    const size_t separator = lastSeparator(headerFileName);
    const size_t nameAt = separator == std::string::npos ? 0 : separator + 1;
    const std::optional<std::string> directory = hostPathFor(headerFileName.substr(0, nameAt));
    if (!directory) return std::nullopt;
    std::string baseName = headerFileName.substr(nameAt);
    if (endsWithHeaderExtension(baseName)) baseName.resize(baseName.size() - 3);
    DirectoryNames names;
    // The typed name is passed empty, so the header is looked up by its base name even when the
    // extension was given. The conversion to UTF-8 comes after the split, which works on the CP932
    // bytes.
    return namedIn(names, *directory, cp932ToUtf8(baseName, "?"), "", "", false, ".TMA");
}

std::string outputBeside(const std::string& outputPath, const std::string& outputExtension,
                         DirectoryNames* directories) {
    // The directory is used as it stands in outputPath and not resolved again.
    const std::string directory = directoryOf(outputPath);
    const std::string name = outputPath.substr(directory.size());
    DirectoryNames once;
    DirectoryNames& names = directories ? *directories : once;
    // Only the last extension is exchanged: "A.B.csv" gives "A.B.json", and a name without a dot
    // keeps all its text.
    return outputIn(names, directory, name.substr(0, name.find_last_of('.')) + outputExtension);
}

}  // namespace keldran
