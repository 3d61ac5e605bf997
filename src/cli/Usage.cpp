/*
 * Builds the help and version texts as strings and, in writeHelp, sends one to standard output.
 * Paragraphs that several helps share are joined in from constants, and the command list is
 * generated from commands(). The option descriptions are written by hand, so a change to the
 * options a command accepts has to be repeated here. They start after 26 characters; a longer
 * option name pushes its own description to the right.
 */
#include "cli/Usage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "cli/BuildFeatures.h"
#include "cli/Commands.h"
#include "codepage/Cp932Tables.h"
#include "platform/HostOutput.h"

namespace keldran {

namespace {

// Shared by convertUsage and usageText, because the general form without a command converts too.
// It ends in a line end and leaves out -h, so that usageText can put --info between these options
// and its own -h line.
constexpr std::string_view kConvertOptions =
    "  -l, --layout N          1: comma file with a header line (the default);\n"
    "                          2: tab file of temperature and length change\n"
    "  -o, --output-dir DIR    write NAME.TMA into DIR, not beside the data set;\n"
    "                          -o - writes one data set's text to standard output\n"
    "  -q, --quiet             no progress line and no summary on a terminal\n"
    "  -j, --jobs N            convert N at a time (default 1; 0: one per core);\n"
    "                          messages still come in the order of the arguments\n";

// Has no line end of its own: the command helps add one, while usageText carries on in the same
// line.
constexpr std::string_view kDataSetNames =
    "A data set is named by its .DM file or by its base path without extension;\n"
    "names match in any case.";

// "  NAME        what it does", one line per command.
std::string commandList() {
    // Rows follow the order of commands(), so a new command appears in the general help without an
    // edit here.
    std::string list;
    for (const Command& command : commands()) {
        std::string name(command.name);
        // Pads to 12 characters but leaves at least one space: "plot" gets eight, and a name of 15
        // characters grows to 16 and shifts its summary. The explicit size_t is needed because
        // std::max cannot deduce one type from a size and an int.
        name.resize(std::max<size_t>(name.size() + 1, 12), ' ');
        list += "  " + name + std::string(command.summary) + "\n";
    }
    return list;
}

}  // namespace

// Adjacent literals merge before + is applied. The std::string around the shared constant is
// needed, because + does not join a literal to a string_view.
std::string convertUsage() {
    return "Usage: keldran convert [-l 1|2] [-o DIR|-] [-q] [-j N] FILE.DM...\n"
           "Converts each data set into NAME.TMA, as the dialogue does.\n"
           "\n" +
           std::string(kConvertOptions) +
           "  -h, --help              show this text\n"
           "\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when every data set converted, 1 when any failed, 2 for a\n"
           "usage error.\n"
           "\n"
           "Example: keldran convert -l 2 -o out/ data/RUN1.DM data/RUN2.DM\n";
}

// One JSON object a line is what lets the jq example read several data sets as one stream. A
// report that stopped part way counts under status 1, because 0 is kept for reports written whole.
std::string infoUsage() {
    return "Usage: keldran info [--json] FILE.DM...\n"
           "Prints the parameter report of each data set as UTF-8 text.\n"
           "\n"
           "      --json              every header field and quantity as one JSON object\n"
           "                          per data set, one a line (the export's metadata)\n"
           "  -h, --help              show this text\n"
           "\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when every report was written whole, 1 otherwise, 2 for a\n"
           "usage error.\n"
           "\n"
           "Examples: keldran info data/RUN1.DM\n"
           "          keldran info --json data/*.DM | jq .quantities\n";
}

// Spells out -o, -q and -j itself because the wording differs from kConvertOptions, so a change to
// an option both commands share needs two edits. In the excel-semicolon dialect the values 0.5 and
// 1.25 become 0,5;1,25, which keeps the decimal comma apart from the field separator.
std::string exportUsage() {
    return "Usage: keldran export [-f csv|xlsx] [--csv-dialect D] [-o DIR|-] [--no-metadata]\n"
           "                      [-q] [-j N] FILE.DM...\n"
           "Writes each data set for today's tools: NAME.csv with one row per sample and\n"
           "NAME.json with every parameter of its header, or NAME.xlsx with both inside.\n"
           "\n"
           "  -f, --format F          csv (the default): sample,time_s,temperature_K,\n"
           "                          temperature_C,length_change_um,strain; xlsx: a\n"
           "                          workbook with a Data and a Metadata sheet and a chart\n"
           "      --csv-dialect D     comma (the default), or excel-semicolon: ';' between\n"
           "                          fields and ',' before decimals, for a decimal comma\n"
           "  -o, --output-dir DIR    write into DIR instead of beside the data set;\n"
           "                          -o - writes the CSV of one data set to standard output\n"
           "      --no-metadata       no NAME.json\n"
           "  -q, --quiet             no progress line and no summary on a terminal\n"
           "  -j, --jobs N            export N at a time (default 1; 0: one per core)\n"
           "  -h, --help              show this text\n"
           "\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when every data set was exported, 1 when any failed, 2 for a\n"
           "usage error.\n"
           "\n"
           "Example: keldran export -f xlsx -o out/ data/*.DM\n";
}

// Gives two synopses, because --alpha takes a single FILE.DM and the other form several. Plain
// temperatures are kelvin, so 25C and 298.15 name the same one. The window of 10 and the reference
// of 20C are plain text, not read from the analysis constants, and plotUsage repeats the 10 K.
std::string analyzeUsage() {
    return "Usage: keldran analyze [--cte A:B]... [--tg A1:A2,B1:B2 | --tg auto]\n"
           "                       [--range A:B] [--length UM] [--segment N] [--skip S]\n"
           "                       [--blank FILE.DM|auto] [--json | --report] [-j N]\n"
           "                       FILE.DM...\n"
           "       keldran analyze --alpha [--window K] [--reference T] [OPTIONS] FILE.DM\n"
           "The expansion coefficient (CTE) over temperature ranges and the glass\n"
           "transition temperature (Tg) of each data set, from the samples the conversion\n"
           "writes, over one segment of the temperature programme.\n"
           "\n"
           "      --cte A:B           CTE from A to B: least-squares fit and secant, ppm/K;\n"
           "                          may be given several times\n"
           "      --tg A1:A2,B1:B2    Tg where the tangents over A1:A2 and B1:B2 meet\n"
           "      --tg auto           every Tg found by a two-line fit (the default without\n"
           "                          --cte or --tg)\n"
           "      --range A:B         the samples the automatic Tg looks at (all by default)\n"
           "      --length UM         the initial length L0 in um (the header's by default)\n"
           "      --segment N         the segment analysed: its number, the first heating\n"
           "                          (the default) or cooling, or all of them\n"
           "      --skip S            leave out the first S seconds (a settling start)\n"
           "      --blank FILE.DM     subtract a blank run's length change; auto: the one\n"
           "                          the header names, beside the data set\n"
           "      --json              one JSON object per data set, one a line\n"
           "      --report            a report of the run and its results\n"
           "      --alpha             alpha(T) as CSV: the instantaneous CTE over a sliding\n"
           "                          window and the mean CTE from the reference\n"
           "      --window K          the sliding window in kelvin (default 10)\n"
           "      --reference T       the mean CTE's reference temperature (default 20C)\n"
           "  -j, --jobs N            N data sets at once (default 1; 0: one per core)\n"
           "  -h, --help              show this text\n"
           "\n"
           "A temperature is in kelvin, or in degrees Celsius with a C suffix (25C).\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when everything asked was computed, 1 when anything was not\n"
           "(or a data set could not be read), 2 for a usage error.\n"
           "\n"
           "Example: keldran analyze --cte 310:370 --cte 400:500 --tg auto data/RUN1.DM\n";
}

// Status 1 for a part that cannot be shown matches buildFigure, which sets it for a missing
// initial length, a failed CTE fit or a Tg it cannot draw and still returns the rest. A data set
// that cannot be read is the harder case, with no picture at all.
std::string plotUsage() {
    return "Usage: keldran plot [-o FILE.svg|FILE.png|FILE.pdf] [--size WxH]\n"
           "                    [--x temperature|time] [--y length|strain|alpha]\n"
           "                    [--length UM] [--celsius]\n"
           "                    [--cte A:B]... [--tg A1:A2,B1:B2 | --tg auto] FILE.DM...\n"
           "Draws the curves of the data sets on one set of axes: into a picture, or in the\n"
           "terminal in braille dots when no -o is given.\n"
           "\n"
           "  -o, --output FILE       the picture: .svg, .png or .pdf\n"
           "      --size WxH          its size in pixels (points for PDF), default 1200x800\n"
           "      --x temperature|time  the x axis (default temperature)\n"
           "      --y length|strain|alpha  the y axis: length change in um, dL/L0, or\n"
           "                          alpha(T) in ppm/K over a 10 K window\n"
           "      --length UM         the initial length L0 in um (the header's by default)\n"
           "      --celsius           temperatures in degrees Celsius\n"
           "      --cte A:B           shade the range and draw its fit, labelled in ppm/K\n"
           "      --tg A1:A2,B1:B2    draw the tangents and mark the Tg (or --tg auto: each\n"
           "                          transition found)\n"
           "  -h, --help              show this text\n"
           "\n"
           "Temperatures as for keldran analyze (25C is in degrees Celsius).\n" +
           std::string(kDataSetNames) +
           "\n"
           "Exit status: 0 when everything was drawn, 1 when a data set could not be read\n"
           "(then no picture is written) or part of what was asked cannot be shown, 2 for\n"
           "a usage error.\n"
           "\n"
           "Example: keldran plot -o run1.png --cte 310:370 --tg auto data/RUN1.DM\n";
}

// The statuses follow from serve, which returns 128 plus the signal number: SIGINT is 2 and gives
// 130, SIGTERM is 15 and gives 143. The default address and free port repeat the initial values in
// ViewOptions and must change with them. The paragraph on data set names is left out, since
// folders may be given instead.
std::string viewUsage() {
    return "Usage: keldran view [--listen HOST:PORT] [--no-browser] [DIR | FILE.DM]...\n"
           "Shows the data sets below the folders (the current one by default) in a\n"
           "browser: the archive, the curves, CTE and Tg ranges picked by hand, downloads.\n"
           "Prints the address with its token and serves until Ctrl+C; it only reads.\n"
           "\n"
           "      --listen HOST:PORT  the address to listen on (default 127.0.0.1 and a\n"
           "                          free port); 0.0.0.0 opens it to the network\n"
           "      --no-browser        do not start the desktop's browser\n"
           "  -h, --help              show this text\n"
           "\n"
           "Exit status: 130 after Ctrl+C, 143 after SIGTERM, 1 when it cannot listen,\n"
           "2 for a usage error.\n"
           "\n"
           "Example: keldran view --no-browser data/\n";
}

std::string helpUsage() {
    return "Usage: keldran help [COMMAND]\n"
           "Shows the help of the program, or of one command (as keldran COMMAND --help).\n"
           "\n"
           "  -h, --help              show this text\n"
           "\n"
           "Example: keldran help export\n";
}

// The command list already ends in a line end, so the extra one makes the blank line before the
// options. The convert options stand here for the form that names files without a command. The
// text of leftOutNote() follows the last line end directly.
std::string usageText() {
    return "Usage: keldran                                  the interactive converter\n"
           "       keldran COMMAND [OPTIONS] FILE.DM...     run a command\n"
           "       keldran [-l 1|2] [-o DIR] FILE.DM...     convert each data set\n"
           "       keldran --info FILE.DM...                the parameter report of each\n"
           "       keldran --help | --version\n"
           "\n"
           "Commands:\n" +
           commandList() + "\n" + std::string(kConvertOptions) +
           "      --info              the parameter report of each data set, as UTF-8 text\n"
           "  -h, --help              show this text\n"
           "      --version           show the version\n"
           "\n" +
           std::string(kDataSetNames) +
           " Exit status: 0 when every data set converted,\n"
           "1 when any failed, 2 for a usage error.\n"
           "\n"
           "Exit status of the interactive converter: 0 after a conversion, 1 after\n"
           "\"Files cannot be found\" or a failure report, 130 after *Break* (Ctrl+C or\n"
           "the end of piped input), 128 + N when ended by signal N.\n" +
           leftOutNote();
}

// The macro has to stay a string literal, because versionText relies on the compiler joining it to
// the text around it.
std::string versionNumber() {
    return KELDRAN_VERSION;
}

std::string versionText() {
    std::string text = "keldran " KELDRAN_VERSION " (built " KELDRAN_BUILD_DATE ")\n";
    // These versions are fixed when the program is compiled, so they do not show which shared
    // library is loaded at run time. The JSON library gives its version as three numbers, which
    // need to_string. The eleven spaces line the second row up under the first library.
    text += "libraries: cairo " KELDRAN_CAIRO_VERSION ", Pango " KELDRAN_PANGO_VERSION
            ", libxlsxwriter " KELDRAN_XLSXWRITER_VERSION ",\n           nlohmann-json " +
            std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
            std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
            std::to_string(NLOHMANN_JSON_VERSION_PATCH) + "\n";
    text += "code page tables: from " + std::string(cp932::kTableSource) + "\n";
    return text;
}

// Turns the outcome of the write into the exit status, so help that could not be written ends with
// 1. Status 2 stays with usage errors.
int writeHelp(const std::string& text) {
    return writeStandardOutput(text).ok() ? 0 : 1;
}

}  // namespace keldran
