/*
 * Resolves the given roots once, then lists or looks up the header files below them on the disk at
 * each call. A root is a folder or a single header file, and each method treats the two apart.
 * Names shown to the user are built from the root as given, while containment is judged on real
 * paths. An id from a request passes isSafeRelativePath before it touches the disk, and a header
 * found in a folder is returned only if inside() accepts it.
 */
#include "view/Archive.h"

#include <set>

#include "ground/Failure.h"
#include "platform/HostFiles.h"
#include "platform/ViewerHost.h"

namespace keldran::view {

namespace {

// Takes either case of the letters, and needs at least one character before the extension.
bool isHeaderName(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view ext = name.substr(name.size() - 3);
    return ext[0] == '.' && (ext[1] == 'D' || ext[1] == 'd') && (ext[2] == 'M' || ext[2] == 'm');
}

// A root of "." adds nothing, so a name reads "A.DM" and not "./A.DM"; a root ending in a slash
// gets no second one.
std::string joined(const std::string& root, std::string_view relative) {
    if (root == ".") return std::string(relative);
    if (!root.empty() && root.back() == '/') return root + std::string(relative);
    return root + "/" + std::string(relative);
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The slash after the folder is part of the test: "/data2/A.DM" begins with "/data" but does not
// lie below it.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Cuts exactly three characters, the length of ".DM": "x/A.DM" becomes "x/A".
std::string withoutExtension(const std::string& name) {
    return name.substr(0, name.size() - 3);
}

bool sameStem(const std::string& a, const std::string& b) {
    const size_t dotA = a.rfind('.');
    const size_t dotB = b.rfind('.');
    return a.substr(0, dotA) == b.substr(0, dotB);
}

}  // namespace

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.size() > 4096) return false;
    size_t at = 0;
    // Running up to and including the size makes "a/" yield an empty last part, which is refused.
    while (at <= path.size()) {
        const size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, slash - at);
        // The leading dot covers ".", ".." and hidden names in one test.
        if (part.empty() || part.front() == '.') return false;
        for (const char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\' || c == ':')
                return false;
        at = slash + 1;
    }
    return true;
}

Archive::Archive(const std::vector<std::string>& roots) {
    for (const std::string& given : roots) {
        const std::optional<std::string> real = realPathOf(given);
        if (!real) raiseFailure(FailureNumber::pathNotFound, "no such file or folder: " + given);
        const FileFacts facts = factsOf(*real);
        // The extension is judged on the resolved path, so a link counts as what it points to.
        if (!facts.isDirectory && !isHeaderName(*real))
            raiseFailure(FailureNumber::badFileName, "not a folder or a .DM file: " + given);
        roots_.push_back({given, *real, !facts.isDirectory});
    }
}

std::vector<DataSetEntry> Archive::list() const {
    std::vector<DataSetEntry> entries;
    std::set<std::string> ids;
    for (const ArchiveRoot& root : roots_) {
        if (root.isFile) {
            const std::string leaf = leafOf(root.given);
            if (ids.insert(withoutExtension(leaf)).second)
                entries.push_back({withoutExtension(leaf), leaf, root.given});
            continue;
        }
        for (const TreeFile& file : filesBelow(root.real, kMaxFilesWalked, kMaxFolderDepth)) {
            // Whatever is listed from a folder has passed the same path rules that find() applies
            // to an id. Only links need inside() here, which spares a path resolution for each
            // plain file.
            if (!isHeaderName(file.relativePath) || !isSafeRelativePath(file.relativePath) ||
                (file.isLink && !inside(root.real + "/" + file.relativePath)))
                continue;
            const std::string id = withoutExtension(file.relativePath);
            if (ids.insert(id).second)
                entries.push_back({id, file.relativePath, joined(root.given, file.relativePath)});
        }
    }
    return entries;
}

// For "x/A" the folder "x" of each root is read and a header whose stem is "A" is sought, so the
// entry gets the extension as the disk spells it. Roots are tried in their given order, as in
// list(), so the first one holding the id wins.
std::optional<DataSetEntry> Archive::find(std::string_view id) const {
    if (!isSafeRelativePath(id)) return std::nullopt;
    const std::string wanted(id);
    for (const ArchiveRoot& root : roots_) {
        if (root.isFile) {
            const std::string leaf = leafOf(root.given);
            if (withoutExtension(leaf) == wanted) return DataSetEntry{wanted, leaf, root.given};
            continue;
        }
        // Only the folder that holds it is read, not the whole tree.
        const std::string folder = parentOf(wanted);
        const std::string hostFolder = folder == "." ? root.real : root.real + "/" + folder;
        for (const TreeFile& file : filesBelow(hostFolder, kMaxFilesWalked, 0)) {
            if (!isHeaderName(file.relativePath) ||
                withoutExtension(file.relativePath) != leafOf(wanted))
                continue;
            const std::string relative =
                folder == "." ? file.relativePath : folder + "/" + file.relativePath;
            const DataSetEntry entry{wanted, relative, joined(root.given, relative)};
            // Checked for each match, not just for links, because a folder named in the id may
            // itself be a link leading out. A match that fails does not end the search.
            if (inside(entry.headerPath)) return entry;
        }
    }
    return std::nullopt;
}

bool Archive::inside(const std::string& hostPath) const {
    // Nothing there: the reader fails on its own, with nothing read.
    const std::optional<std::string> real = realPathOf(hostPath);
    if (!real) return true;
    for (const ArchiveRoot& root : roots_) {
        if (root.isFile) {
            // A root that is one header also admits its neighbours of the same stem, since a data
            // set has channel files besides the header: "/d/A.DM" admits "/d/A.x" but not
            // "/d/B.DM".
            if (parentOf(*real) == parentOf(root.real) &&
                sameStem(leafOf(*real), leafOf(root.real)))
                return true;
        } else if (startsWithFolder(*real, root.real)) {
            return true;
        }
    }
    return false;
}

}  // namespace keldran::view
