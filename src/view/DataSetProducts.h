// What the viewer serves of one data set, made by the same code as the
// commands: the command line implements this (cli/ViewProducts), the viewer
// only routes to it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace keldran::view {

using Query = std::multimap<std::string, std::string>;

struct Product {
    std::string contentType;
    std::string body;
    std::string fileName;  // for a download; empty for an answer shown in the page
};

// A product that cannot be made: the status (400 for a bad option, 404 for
// a file gone, 422 for a data set that cannot be read) and the reason.
struct ProductError {
    int status = 400;
    std::string reason;
};

class DataSetProducts {
  public:
    virtual ~DataSetProducts() = default;

    // The host paths of the data set's files (header, channel files), for
    // the check that none of them leaves the archive.
    virtual std::vector<std::string> filesOf(const std::string& headerPath) = 0;
    // The archive table's fields of each data set, as JSON object texts
    // without "id" and "path"; {"error": reason} for one that cannot be read.
    virtual std::vector<std::string> summaries(const std::vector<std::string>& headerPaths) = 0;
    // One of productNames() of the first data set; the pictures lay the
    // others over it, anything else takes one. Throws ProductError.
    virtual Product make(const std::string& name, const std::vector<std::string>& headerPaths,
                         const Query& query) = 0;
};

// metadata, samples, analysis, report, export.tma, export.csv, ...
const std::vector<std::string>& productNames();

}  // namespace keldran::view
