#include "cli/Usage.h"

#include "cli/BuildFeatures.h"

namespace keldran {

namespace {

constexpr std::string_view kConvertOptions =
    "  -l, --layout N          1: comma file with a header line (the default);\n"
    "                          2: tab file of temperature and length change\n"
    "  -o, --output-dir DIR    write NAME.TMA into DIR instead of beside the data set;\n"
    "                          -o - writes the text of one data set to standard output\n"
    "  -q, --quiet             no progress line and no summary on a terminal\n";

constexpr std::string_view kDataSetNames =
    "A data set is named by its .DM file or by its base path without extension;\n"
    "names match in any case.";

std::string convertUsage() {
    return "Usage: keldran convert [-l 1|2] [-o DIR|-] [-q] FILE.DM...\n"
           "Converts each data set into NAME.TMA, as the dialogue does.\n"
           "\n" +
           std::string(kConvertOptions) +
           "      --help              show this text\n"
           "\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when every data set converted, 1 when any failed, 2 for a\n"
           "usage error.\n"
           "\n"
           "Example: keldran convert -l 2 -o out/ data/RUN1.DM data/RUN2.DM\n";
}

std::string infoUsage() {
    return "Usage: keldran info FILE.DM...\n"
           "Prints the parameter report of each data set as UTF-8 text.\n"
           "\n"
           "      --help              show this text\n"
           "\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when every report was written whole, 1 otherwise, 2 for a\n"
           "usage error.\n"
           "\n"
           "Example: keldran info data/RUN1.DM\n";
}

}  // namespace

std::string usageText() {
    return "Usage: keldran                                  the interactive converter\n"
           "       keldran COMMAND [OPTIONS] FILE.DM...     run a command\n"
           "       keldran [-l 1|2] [-o DIR] FILE.DM...     convert each data set\n"
           "       keldran --info FILE.DM...                print each data set's parameter "
           "report\n"
           "       keldran --help | --version\n"
           "\n"
           "Commands:\n"
           "  convert     each data set into NAME.TMA (as without a command)\n"
           "  info        the parameter report of each data set\n"
           "  help        the help of a command: keldran help COMMAND\n"
           "\n" +
           std::string(kConvertOptions) +
           "      --info              the parameter report of each data set, as UTF-8 text\n"
           "      --help              show this text\n"
           "      --version           show the version\n"
           "\n" +
           std::string(kDataSetNames) +
           " Exit status: 0 when every data set converted,\n"
           "1 when any failed, 2 for a usage error.\n" +
           leftOutNote();
}

std::string versionText() {
    return "keldran 1.0\n";
}

std::optional<std::string> commandUsage(std::string_view command) {
    if (command == "convert") return convertUsage();
    if (command == "info") return infoUsage();
    return std::nullopt;
}

}  // namespace keldran
