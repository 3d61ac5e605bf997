/*
 * Reads the command line into a BatchOptions and holds the help and version texts.
 * parseBatchOptions lets getopt_long step through the options, checks single values as they come,
 * takes the remaining arguments as data sets and leaves rules about combinations to
 * checkCombination, since options may come in any order. On a usage error the result is false,
 * error holds the reason and options may be partly filled. The parsing runs on getopt's global
 * variables, so two parses must not overlap.
 */
#include "batch/BatchOptions.h"

#include <getopt.h>

namespace keldran {

namespace {

// Starting at 256 keeps these values above every character code, so an option without a short form
// cannot be taken for a letter.
enum LongOnly : int { kInfo = 256, kHelp, kVersion };

// A long option with a short form returns the same letter, so "--quiet" and "-q" share one case
// below. The entry of zeros ends the table for getopt_long.
const option kLongOptions[] = {
    {"layout", required_argument, nullptr, 'l'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"info", no_argument, nullptr, kInfo},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option as the user typed it, for messages: getopt has just stepped
// past a long one; a short one may sit in a bundle such as "-ql".
std::string typedOption(int argc, char** argv, int optopt) {
    if (optind >= 1 && optind <= argc) {
        const std::string typed = argv[optind - 1];
        // "--colour=red" is named as "--colour"; the value is left out of the message.
        if (typed.rfind("--", 0) == 0) return typed.substr(0, typed.find('='));
    }
    return std::string("-") + static_cast<char>(optopt);
}

bool readLayout(const char* text, BatchOptions& options, std::string& error) {
    const std::string value = text;
    // The whole string is compared, so "01", "12" and an empty value are refused and the
    // subtraction below can only give 1 or 2.
    if (value != "1" && value != "2") {
        error = "the layout must be 1 or 2, not '" + value + "'";
        return false;
    }
    options.layout = static_cast<int16_t>(value[0] - '0');
    return true;
}

bool checkCombination(const BatchOptions& options, bool layoutGiven, bool outputGiven,
                      std::string& error) {
    // First, so that help and version need no data set and get along with every other valid
    // option.
    if (options.command == BatchCommand::help || options.command == BatchCommand::version)
        return true;
    // Asks whether the options were given, not what they hold: "-l 1" sets the same value as the
    // default and could not be told from it.
    if (options.command == BatchCommand::info && (layoutGiven || outputGiven)) {
        error = "--info writes no file: it takes neither -l nor -o";
        return false;
    }
    if (options.dataSets.empty()) {
        error = "no data set named";
        return false;
    }
    if (options.toStandardOutput && options.dataSets.size() > 1) {
        error = "-o - writes one data set to standard output, not " +
                std::to_string(options.dataSets.size());
        return false;
    }
    return true;
}

}  // namespace

bool parseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error) {
    options = BatchOptions{};
    bool layoutGiven = false;
    bool outputGiven = false;
    bool helpAsked = false;
    bool versionAsked = false;
    optind = 0;  // glibc: start afresh, so a second parse sees every argument
    // Keeps getopt from printing messages of its own; the reason goes back through error instead.
    opterr = 0;
    int opt;
    // The leading colon makes getopt_long return ':' for a missing value instead of '?', so that
    // case gets its own message.
    while ((opt = getopt_long(argc, argv, ":l:o:q", kLongOptions, nullptr)) != -1) {
        switch (opt) {
            case 'l':
                if (!readLayout(optarg, options, error)) return false;
                layoutGiven = true;
                break;
            case 'o': {
                const std::string value = optarg;
                if (value.empty()) {
                    error = "the output directory is an empty name";
                    return false;
                }
                // Both fields are set each time, so the last -o wins: "-o - -o out" writes into
                // "out".
                options.toStandardOutput = value == "-";
                options.outputDirectory = options.toStandardOutput ? std::string() : value;
                outputGiven = true;
                break;
            }
            case 'q':
                options.quiet = true;
                break;
            case kInfo:
                options.command = BatchCommand::info;
                break;
            case kHelp:
                helpAsked = true;
                break;
            case kVersion:
                versionAsked = true;
                break;
            case ':':
                error = "the option " + typedOption(argc, argv, optopt) + " needs a value";
                return false;
            default:
                error = "unknown option " + typedOption(argc, argv, optopt);
                return false;
        }
    }
    // By default glibc moves the arguments that are not options behind the others while it scans,
    // so "A.DM -q B.DM" leaves A.DM and B.DM here, in the order typed.
    for (int i = optind; i < argc; ++i) options.dataSets.emplace_back(argv[i]);
    // Decided after the loop so that the order typed does not matter: help goes before version,
    // and both before --info. An invalid option has already ended the parse, even next to --help.
    if (helpAsked)
        options.command = BatchCommand::help;
    else if (versionAsked)
        options.command = BatchCommand::version;
    return checkCombination(options, layoutGiven, outputGiven, error);
}

// Kept in step by hand: a change to kLongOptions, to the default layout or to the exit statuses of
// runBatch has to be made here as well.
std::string usageText() {
    return "Usage: keldran                                  the interactive converter\n"
           "       keldran [-l 1|2] [-o DIR] FILE.DM...     convert each data set\n"
           "       keldran --info FILE.DM...                print each data set's parameter "
           "report\n"
           "       keldran --help | --version\n"
           "\n"
           "  -l, --layout N          1: comma file with a header line (the default);\n"
           "                          2: tab file of temperature and length change\n"
           "  -o, --output-dir DIR    write NAME.TMA into DIR instead of beside the data set;\n"
           "                          -o - writes the text of one data set to standard output\n"
           "  -q, --quiet             no progress line and no summary on a terminal\n"
           "      --info              the parameter report of each data set, as UTF-8 text\n"
           "      --help              show this text\n"
           "      --version           show the version\n"
           "\n"
           "A data set is named by its .DM file or by its base path without extension;\n"
           "names match in any case. Exit status: 0 when every data set converted,\n"
           "1 when any failed, 2 for a usage error.\n"
           "\n"
           "Exit status of the interactive converter: 0 after a conversion, 1 after\n"
           "\"Files cannot be found\" or a failure report, 130 after *Break* (Ctrl+C or\n"
           "the end of piped input), 128 + N when ended by signal N.\n";
}

std::string versionText() {
    return "keldran 1.0\n";
}

}  // namespace keldran
