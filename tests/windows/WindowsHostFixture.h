// A fresh directory under the Windows temporary folder, named with CP932
// names as the program sees them; removed with everything in it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace keldran::test {

class WindowsTempDir {
  public:
    WindowsTempDir();
    ~WindowsTempDir();
    WindowsTempDir(const WindowsTempDir&) = delete;
    WindowsTempDir& operator=(const WindowsTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The directory as a host path (UTF-8, "/" at the end).
    std::string host() const;
    // Writes `bytes` to the file `name` (UTF-8) in the directory.
    void write(const std::u8string& name, const std::string& bytes) const;
    std::string read(const std::u8string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace keldran::test
