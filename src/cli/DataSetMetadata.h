// The metadata object of one data set as the commands make it: the header
// read, the warnings found while reading, the files named.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSetNames.h"
#include "dataset/MeasurementHeader.h"

namespace keldran {

struct ReadDataSet {
    DataSetFiles files;
    MeasurementHeader header;
    std::vector<std::string> warnings;  // a short header record, short channel files
};

// Names the data set and reads its header; raises a Failure naming the file.
ReadDataSet readDataSetHeader(const std::string& argument, const std::string& outputDirectory,
                              bool toStandardOutput, const std::string& outputExtension);
// The same for files named already.
ReadDataSet readDataSetHeader(const DataSetFiles& files);

// The metadata object; `dataFile` names the export it goes with (none for info --json).
nlohmann::ordered_json metadataOf(const ReadDataSet& set,
                                  const std::optional<std::string>& dataFile);

}  // namespace keldran
