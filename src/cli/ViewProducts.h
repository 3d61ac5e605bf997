// What the viewer serves of a data set, made by the commands' own code, in
// memory: the metadata of `info --json`, the object of `analyze --json`, the
// files of `convert`, `export` and `plot -o`.
#pragma once

#include "view/DataSetProducts.h"

namespace keldran {

class CommandProducts : public view::DataSetProducts {
  public:
    std::vector<std::string> filesOf(const std::string& headerPath) override;
    std::vector<std::string> summaries(const std::vector<std::string>& headerPaths) override;
    view::Product make(const std::string& name, const std::vector<std::string>& headerPaths,
                       const view::Query& query) override;
};

}  // namespace keldran
