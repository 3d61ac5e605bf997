/*
 * Words the notes on what a build lacks, from constants fixed at compile time; a build with
 * everything gets an empty note, so its help gains no paragraph.
 */
#include "cli/BuildFeatures.h"

namespace keldran {

std::string leftOutNote() {
    std::string missing;
    if (!kBuildHasPictures)
        missing += "  plot -o: PNG and PDF pictures (cairo and Pango); SVG stays\n";
    if (!kBuildHasXlsx) missing += "  export -f xlsx: XLSX workbooks (libxlsxwriter)\n";
    if (!kBuildHasViewer) missing += "  view: the browser viewer (cpp-httplib)\n";
    if (missing.empty()) return {};
    return "\nThis build was made without these libraries and lacks:\n" + missing;
}

std::string leftOutReason(const std::string& what, const std::string& libraries) {
    return what + " needs " + libraries + ", which this build was made without";
}

}  // namespace keldran
