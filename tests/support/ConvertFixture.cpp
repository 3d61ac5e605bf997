/*
 * Points a run state at a data set in a temporary directory and takes it through opening, writing
 * and closing in this process. The constructor sets header values straight in the state and writes
 * no file; channel files come from writeChannels. A conversion may end in a thrown failure, which
 * one of the two entry points turns into a number.
 */
#include "support/ConvertFixture.h"

#include "dialogue/ConversionScreen.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"

namespace keldran::test {

std::string channelBytes(const std::vector<int16_t>& counts) {
    std::string bytes;
    for (int16_t c : counts) {
        auto u = static_cast<uint16_t>(c);
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

DataSet::DataSet(const std::string& baseName, int16_t samplingTime, float resolution,
                 int16_t points) {
    std::string directory = dir.str() + "/";
    // The state's directory uses backslashes, while file() builds host paths from `dir`.
    for (char& ch : directory)
        if (ch == '/') ch = '\\';
    state.location = DataSetLocation{"", directory, baseName};
    state.header.SamplingTime = samplingTime;
    state.header.Resolution = resolution;
    state.header.MeasDataPoint = points;
}

std::filesystem::path DataSet::file(const std::string& extension) const {
    return dir / (state.location.baseName + extension);
}

void DataSet::writeChannels(const std::vector<int16_t>& counts0,
                            const std::vector<int16_t>& counts1) {
    writeFile(file(".0"), channelBytes(counts0));
    writeFile(file(".1"), channelBytes(counts1));
}

void DataSet::convert(int16_t layout) {
    state.layout = Layout(layout);
    openConversionFiles(state);
    writeOutputFile(state);
    closeAllFiles(state);
}

int DataSet::convertForFailure(int16_t layout) {
    try {
        convert(layout);
    } catch (const Failure& f) {
        // The throw skipped the closeAllFiles at the end of convert, so it is called here.
        // Exceptions other than Failure pass through to the test.
        closeAllFiles(state);  // as the failure report does
        return numberOf(f.number);
    }
    return 0;
}

}  // namespace keldran::test
