// The options of one command line, scanned as GNU tools scan theirs: short
// options bundled ("-ql", "-l2"), long ones with "=" or the next argument
// ("--layout=2", "--layout 2"), unambiguous prefixes of long names, operands
// anywhere, and "--" before operands that look like options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldran {

struct KnownOption {
    int id;
    char shortName;  // 0: long only
    std::string_view longName;
    bool takesValue;
};

// One option in the order typed; an id of kScanError carries the reason.
struct ScannedOption {
    int id;
    std::string value;  // the value, or the reason of a scan error
};
inline constexpr int kScanError = -1;

struct ScannedLine {
    std::vector<ScannedOption> options;  // a scan error ends them
    std::vector<std::string> operands;
};

ScannedLine scanOptions(std::span<const std::string> arguments,
                        std::span<const KnownOption> knownOptions);

}  // namespace keldran
