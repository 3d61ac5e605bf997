/*
 * Loads shared libraries on demand and looks up symbols in them. moduleSymbol keeps one record for
 * each module name, holding either its handle or the reason it failed, so openModule runs once for
 * each name. Handles are not closed here, so the addresses found stay usable.
 */
#include "platform/Modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace keldran {

namespace {

std::string programDirectory() {
    char path[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    // readlink adds no terminating zero, so the text is built from the length n.
    // "/opt/bin/keldran" gives "/opt/bin".
    if (n <= 0) return ".";
    const std::string program(path, static_cast<size_t>(n));
    return program.substr(0, program.find_last_of('/'));
}

// The module's handle; tried in the build tree first, then where an install puts it.
void* openModule(const std::string& name, std::string& error) {
    const std::string directory = programDirectory();
    for (const std::string& path :
         {directory + "/" + name + ".so", directory + "/../lib/keldran/modules/" + name + ".so"}) {
        // RTLD_NOW makes an unresolved function fail here, where it can be reported, rather than
        // at its first call.
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        const char* why = ::dlerror();
        error = why ? why : "cannot load " + path;
    }
    return nullptr;
}

}  // namespace

void* moduleSymbol(const std::string& name, const char* symbol, std::string& error) {
    struct Loaded {
        void* handle;
        std::string error;  // why it could not be loaded: told again at every later call
    };
    static std::mutex lock;
    static std::map<std::string, Loaded> modules;
    // Held through the load, so two threads asking for the same module cannot both open it.
    std::lock_guard<std::mutex> guard(lock);
    auto at = modules.find(name);
    if (at == modules.end()) {
        Loaded loaded{nullptr, {}};
        loaded.handle = openModule(name, loaded.error);
        at = modules.emplace(name, std::move(loaded)).first;
    }
    // The handle decides, not the text: `error` may hold the first path's message although the
    // second path loaded.
    if (!at->second.handle) {
        error = at->second.error;
        return nullptr;
    }
    void* address = ::dlsym(at->second.handle, symbol);
    if (!address) error = "the module " + name + " has no " + symbol;
    return address;
}

}  // namespace keldran
