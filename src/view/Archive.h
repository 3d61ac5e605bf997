// The data sets the viewer may show: the roots given, the header files found
// below them, and the check that a path stays inside a root once every link
// is resolved. Nothing is cached: each listing walks the roots again, so a
// data set that appears, goes or changes on disk is seen at the next request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldran::view {

struct ArchiveRoot {
    std::string given;  // as typed ("." by default): the commands' names start with it
    std::string real;   // the real path of the folder, or of the header file
    bool isFile = false;
};

struct DataSetEntry {
    std::string id;          // relative to its root, "/"-separated, without ".DM"
    std::string path;        // relative to its root, with the extension as spelled on the disk
    std::string headerPath;  // host path of the header as the commands would name it
};

// A relative path that names something below its root: no empty, "." or
// ".." component, nothing hidden, no "\\", no absolute start, no control byte.
bool isSafeRelativePath(std::string_view path);

class Archive {
  public:
    // Raises a Failure naming the first root that does not exist.
    explicit Archive(const std::vector<std::string>& roots);

    const std::vector<ArchiveRoot>& roots() const { return roots_; }
    // Every data set below the roots, sorted by root and path; an id found in
    // two roots is listed once, from the first.
    std::vector<DataSetEntry> list() const;
    std::optional<DataSetEntry> find(std::string_view id) const;
    // True when the file, links resolved, lies inside a root (or does not exist).
    bool inside(const std::string& hostPath) const;

  private:
    std::vector<ArchiveRoot> roots_;
};

// Walks no deeper and lists no more than this.
inline constexpr int kMaxFolderDepth = 16;
inline constexpr size_t kMaxFilesWalked = 200000;

}  // namespace keldran::view
