// Option values that several commands take.
#pragma once

#include <string>

namespace keldran {

// -j N: 1 to 64 workers, or 0 for one per core; throws UsageError.
int workersOption(const std::string& value);

}  // namespace keldran
