// Code loaded only when it is asked for: the program starts without the
// libraries a module links, which take longer to load than most runs last.
#pragma once

#include <string>

namespace keldran {

// The address of `symbol` in the module named `name` ("keldran-pictures"),
// loaded at the first call from beside the program or from
// ../lib/keldran/modules/;
// null, with `error` set, when there is none.
void* moduleSymbol(const std::string& name, const char* symbol, std::string& error);

}  // namespace keldran
