/*
 * Gives a test a directory of its own, writes and reads files there byte for byte, and removes the
 * whole tree when the object goes.
 */
#include "windows/WindowsHostFixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace keldran::test {

WindowsTempDir::WindowsTempDir() {
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the directory exists already, so the loop goes on to the
    // next number until this object has made one itself.
    for (unsigned n = GetTickCount();; ++n) {
        path_ = base / ("keldran-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(n % 100000));
        if (std::filesystem::create_directory(path_)) return;
    }
}

WindowsTempDir::~WindowsTempDir() {
    // With an error code remove_all does not throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string WindowsTempDir::host() const {
    const std::u8string text = path_.generic_u8string() + u8"/";
    return std::string(text.begin(), text.end());
}

void WindowsTempDir::write(const std::u8string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write a test file");
}

std::string WindowsTempDir::read(const std::u8string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace keldran::test
