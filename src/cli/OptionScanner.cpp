#include "cli/OptionScanner.h"

namespace keldran {

namespace {

const OptionSpec* byShortName(std::span<const OptionSpec> specs, char name) {
    for (const OptionSpec& spec : specs)
        if (spec.shortName != 0 && spec.shortName == name) return &spec;
    return nullptr;
}

// An exact name, else the one long name that starts with it.
const OptionSpec* byLongName(std::span<const OptionSpec> specs, std::string_view name) {
    const OptionSpec* prefixed = nullptr;
    int prefixCount = 0;
    for (const OptionSpec& spec : specs) {
        if (spec.longName.empty()) continue;
        if (spec.longName == name) return &spec;
        if (spec.longName.substr(0, name.size()) == name) {
            prefixed = &spec;
            ++prefixCount;
        }
    }
    return prefixCount == 1 ? prefixed : nullptr;
}

class Scanner {
  public:
    Scanner(std::span<const std::string> arguments, std::span<const OptionSpec> specs)
        : arguments_(arguments), specs_(specs) {}

    ScannedLine run() {
        while (at_ < arguments_.size() && !failed_) {
            const std::string& argument = arguments_[at_++];
            if (argument == "--") {
                for (; at_ < arguments_.size(); ++at_) line_.operands.push_back(arguments_[at_]);
            } else if (argument.rfind("--", 0) == 0) {
                takeLong(argument);
            } else if (argument.size() > 1 && argument[0] == '-') {
                takeShortBundle(argument);
            } else {
                line_.operands.push_back(argument);
            }
        }
        return std::move(line_);
    }

  private:
    void fail(std::string reason) {
        line_.options.push_back({kScanError, std::move(reason)});
        failed_ = true;
    }

    bool nextValue(std::string& value) {
        if (at_ >= arguments_.size()) return false;
        value = arguments_[at_++];
        return true;
    }

    void takeLong(const std::string& argument) {
        const size_t equals = argument.find('=');
        const std::string typed = argument.substr(0, equals);
        const OptionSpec* spec = byLongName(specs_, std::string_view(typed).substr(2));
        if (!spec) return fail("unknown option " + typed);
        std::string value;
        if (!spec->takesValue) {
            if (equals != std::string::npos)
                return fail("the option --" + std::string(spec->longName) + " takes no value");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (!nextValue(value)) {
            return fail("the option " + typed + " needs a value");
        }
        line_.options.push_back({spec->id, std::move(value)});
    }

    void takeShortBundle(const std::string& argument) {
        for (size_t i = 1; i < argument.size(); ++i) {
            const OptionSpec* spec = byShortName(specs_, argument[i]);
            if (!spec) return fail(std::string("unknown option -") + argument[i]);
            std::string value;
            if (spec->takesValue) {
                if (i + 1 < argument.size())
                    value = argument.substr(i + 1);
                else if (!nextValue(value))
                    return fail(std::string("the option -") + argument[i] + " needs a value");
                line_.options.push_back({spec->id, std::move(value)});
                return;
            }
            line_.options.push_back({spec->id, {}});
        }
    }

    std::span<const std::string> arguments_;
    std::span<const OptionSpec> specs_;
    size_t at_ = 0;
    bool failed_ = false;
    ScannedLine line_;
};

}  // namespace

ScannedLine scanOptions(std::span<const std::string> arguments, std::span<const OptionSpec> specs) {
    return Scanner(arguments, specs).run();
}

}  // namespace keldran
