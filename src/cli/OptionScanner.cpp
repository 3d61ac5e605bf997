/*
 * Turns the arguments of a command line into options and operands in one pass from left to right,
 * guided by the command's table of known options. Each argument is sorted by its leading dashes,
 * and an option that needs a value may take the following argument by moving the shared position
 * on. The first error is recorded as a last option with the id kScanError and stops the scan, so
 * nothing is thrown here and the caller must look for that id.
 */
#include "cli/OptionScanner.h"

namespace keldran {

namespace {

// The pointer leads into the caller's table. Entries with short name 0 are passed over, so a
// long-only option cannot match.
const KnownOption* byShortName(std::span<const KnownOption> knownOptions, char name) {
    for (const KnownOption& known : knownOptions)
        if (known.shortName != 0 && known.shortName == name) return &known;
    return nullptr;
}

// An exact name, else the one long name that starts with it.
const KnownOption* byLongName(std::span<const KnownOption> knownOptions, std::string_view name) {
    // An exact match returns at once, even after several prefix matches. Among "celsius" and
    // "cte", "ce" finds the first, while "c" fits both and gives null, which is then reported as
    // an unknown option.
    const KnownOption* prefixed = nullptr;
    int prefixCount = 0;
    for (const KnownOption& known : knownOptions) {
        if (known.longName.empty()) continue;
        if (known.longName == name) return &known;
        if (known.longName.substr(0, name.size()) == name) {
            prefixed = &known;
            ++prefixCount;
        }
    }
    return prefixCount == 1 ? prefixed : nullptr;
}

// Good for one run, since run() moves the collected line out. It holds only spans, so the
// arguments and the table must outlive it.
class Scanner {
  public:
    Scanner(std::span<const std::string> arguments, std::span<const KnownOption> knownOptions)
        : arguments_(arguments), knownOptions_(knownOptions) {}

    ScannedLine run() {
        while (at_ < arguments_.size() && !failed_) {
            // The position moves on before the argument is handled, so nextValue starts at the one
            // after it.
            const std::string& argument = arguments_[at_++];
            if (argument == "--") {
                for (; at_ < arguments_.size(); ++at_) line_.operands.push_back(arguments_[at_]);
            } else if (argument.rfind("--", 0) == 0) {
                // A lone "-" matches neither option form and becomes an operand.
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

    // Takes the next argument whatever it looks like, even one that starts with a dash.
    bool nextValue(std::string& value) {
        if (at_ >= arguments_.size()) return false;
        value = arguments_[at_++];
        return true;
    }

    void takeLong(const std::string& argument) {
        const size_t equals = argument.find('=');
        const std::string typed = argument.substr(0, equals);
        const KnownOption* known = byLongName(knownOptions_, std::string_view(typed).substr(2));
        if (!known) return fail("unknown option " + typed);
        std::string value;
        if (!known->takesValue) {
            if (equals != std::string::npos)
                return fail("the option --" + std::string(known->longName) + " takes no value");
        } else if (equals != std::string::npos) {
            // Only the first "=" splits, so "--name=a=b" gives "a=b", and "--name=" gives an empty
            // value without touching the next argument.
            value = argument.substr(equals + 1);
        } else if (!nextValue(value)) {
            return fail("the option " + typed + " needs a value");
        }
        line_.options.push_back({known->id, std::move(value)});
    }

    void takeShortBundle(const std::string& argument) {
        for (size_t i = 1; i < argument.size(); ++i) {
            const KnownOption* known = byShortName(knownOptions_, argument[i]);
            if (!known) return fail(std::string("unknown option -") + argument[i]);
            std::string value;
            if (known->takesValue) {
                // The rest of the bundle is the value: "-ofig.svg" gives "fig.svg". With nothing
                // left, as in "-o", the next argument is taken.
                if (i + 1 < argument.size())
                    value = argument.substr(i + 1);
                else if (!nextValue(value))
                    return fail(std::string("the option -") + argument[i] + " needs a value");
                line_.options.push_back({known->id, std::move(value)});
                return;
            }
            line_.options.push_back({known->id, {}});
        }
    }

    std::span<const std::string> arguments_;
    std::span<const KnownOption> knownOptions_;
    size_t at_ = 0;
    bool failed_ = false;
    ScannedLine line_;
};

}  // namespace

ScannedLine scanOptions(std::span<const std::string> arguments,
                        std::span<const KnownOption> knownOptions) {
    return Scanner(arguments, knownOptions).run();
}

}  // namespace keldran
