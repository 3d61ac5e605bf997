#include "platform/Modules.h"

namespace keldran {

// The Windows build is one file with nothing to load beside it.
void* moduleSymbol(const std::string& name, const char*, std::string& error) {
    error = "this build has no module " + name;
    return nullptr;
}

}  // namespace keldran
