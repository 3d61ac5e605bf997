#include "cli/OptionValues.h"

#include "cli/UsageError.h"

namespace keldran {

int workersOption(const std::string& value) {
    const bool digits = !value.empty() && value.size() <= 3 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(value) > 256)
        throw UsageError{"the number of workers must be 0 to 256, not '" + value + "'"};
    return std::stoi(value);
}

}  // namespace keldran
