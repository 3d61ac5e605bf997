/*
 * Holds the fixed list of names a data set's products go by, built at the first call and shared by
 * reference afterwards.
 */
#include "view/DataSetProducts.h"

namespace keldran::view {

const std::vector<std::string>& productNames() {
    static const std::vector<std::string> names = {
        "metadata",   "samples",     "analysis",    "construction", "report",   "export.tma",
        "export.csv", "export.json", "export.xlsx", "plot.svg",     "plot.png", "plot.pdf",
    };
    return names;
}

}  // namespace keldran::view
