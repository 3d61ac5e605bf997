/*
 * Gives tests temporary directories, whole-file reads and writes, header bytes, and ways to
 * capture a failure number or a command's status. The directory and the VEL setting are tied to
 * object lifetime, so they are undone when a test leaves its scope early.
 */
#include "support/TestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ground/Failure.h"

namespace keldran::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "keldran-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `tmpl` then holds the name of the new
    // directory.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away the owner's rights on the directory, which would stop the
    // removal. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

std::string le16(int value) {
    // Low byte first: 0x1234 becomes 34 12, and bits above the sixteenth are dropped.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string headerBytes(int mode, int samplingTime, int points) {
    std::string h(256, '\0');
    h.replace(6, 2, le16(mode));
    h.replace(18, 2, le16(samplingTime));
    h.replace(32, 2, le16(points));
    return h;
}

VelGuard::VelGuard(const std::optional<std::string>& value) {
    // Copied into a string because later changes to the environment may invalidate the pointer. An
    // unset VEL stays distinct from an empty one.
    if (const char* old = getenv("VEL")) old_ = old;
    if (value)
        setenv("VEL", value->c_str(), 1);
    else
        unsetenv("VEL");
}

VelGuard::~VelGuard() {
    if (old_)
        setenv("VEL", old_->c_str(), 1);
    else
        unsetenv("VEL");
}

int failureOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const Failure& f) {
        return numberOf(f.number);
    }
    return 0;
}

int runCommand(const std::string& command, std::string* output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // The pipe has been read to its end by now, so the command cannot block on a full one while
    // pclose waits.
    int status = pclose(p);
    if (output) *output = out;
    // A command ended by a signal reports as shells do: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace keldran::test
