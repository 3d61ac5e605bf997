// One data set named as on the command line, read with its blank run and
// analysed: what `keldran analyze` prints, for any caller (the command, the
// viewer, the Python module).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/DataSetAnalysis.h"
#include "dataset/DataSetNames.h"
#include "dataset/MeasurementHeader.h"

namespace keldran {

struct AnalysedDataSet {
    MeasurementHeader header;
    analysis::DataSetAnalysis analysis;
    std::vector<std::string> warnings;  // a channel file shorter than the header says
};

// Reads the data set named by `argument`, the samples both channel files
// hold (and the blank the request names:
// a data set, or "auto" for the one its header names, looked up beside it in
// any case) and analyses it. Raises a Failure when a file cannot be read or
// the header names no blank for "auto".
AnalysedDataSet analyseNamedDataSet(const std::string& argument,
                                    const analysis::AnalysisRequest& request);
// The same for a data set named already.
AnalysedDataSet analyseDataSetFiles(const DataSetFiles& files,
                                    const analysis::AnalysisRequest& request);

// The object `keldran analyze --json` prints for `argument`, from the
// options' texts as the command line gives them ("310:370", "auto", ...).
// Throws UsageError for options that do not parse, a Failure as above.
nlohmann::ordered_json analysisJsonOf(const std::string& argument,
                                      const analysis::AnalysisOptionTexts& options);

}  // namespace keldran
