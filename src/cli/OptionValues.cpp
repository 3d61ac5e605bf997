/*
 * Checks option values and operands shared by several commands and turns them into usable form,
 * throwing UsageError with the text for the user.
 */
#include "cli/OptionValues.h"

#include "cli/UsageError.h"
#include "platform/TemporaryFile.h"

namespace keldran {

OutputOption outputOption(const std::string& value) {
    if (value.empty()) throw UsageError{"the output directory is an empty name"};
    if (value == "-") return {{}, true};
    return {value, false};
}

int workersOption(const std::string& value) {
    // At most three digits keeps std::stoi from overflowing, and the test below calls it only once
    // this holds: "007" gives 7, while "1000" is refused by its length.
    const bool digits = !value.empty() && value.size() <= 3 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(value) > kTemporariesInFlight)
        throw UsageError{"the number of workers must be 0 to " +
                         std::to_string(kTemporariesInFlight) + ", not '" + value + "'"};
    return std::stoi(value);
}

std::vector<std::string> dataSetOperands(const std::vector<std::string>& operands) {
    if (operands.empty()) throw UsageError{"no data set named"};
    return operands;
}

}  // namespace keldran
