// Runs one job per data set of a command line, on one or more workers, and
// tells the results in the order of the arguments: the progress line, the
// warnings, the error or what goes to standard output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace keldran {

struct DataSetOutcome {
    std::vector<std::string> warnings;  // told after the job, when it succeeded
    std::string standardOutput;         // written in argument order
    bool failed = false;                // counts as failed without an error line of its own
};

// What a job may ask of the run: whether an earlier data set succeeded,
// waiting until it has finished (a later one never waits for a later one).
class RunProgress {
  public:
    virtual ~RunProgress() = default;
    virtual bool succeeded(size_t earlierIndex) = 0;
};

// The job of data set `index`; a Failure (or another exception) it raises is
// told as the data set's error. Jobs run on several threads at once when
// workers > 1, so they share nothing they change.
using DataSetJob =
    std::function<DataSetOutcome(const std::string& argument, size_t index, RunProgress& run)>;

struct RunnerOptions {
    int workers = 1;                     // 0: one per core
    bool quiet = false;                  // no progress line and no summary
    const char* doneWord = "converted";  // the summary's "N converted, M failed"
};

// 0 when every job succeeded, 1 when any failed.
int runEachDataSet(const std::vector<std::string>& arguments, const RunnerOptions& options,
                   const DataSetJob& job);

}  // namespace keldran
