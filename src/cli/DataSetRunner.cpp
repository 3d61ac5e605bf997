/*
 * Spreads the jobs over a pool of threads, or runs them on the calling thread when there is one
 * worker, and tells the results in argument order. Workers draw indices from a shared counter and
 * put each result on a ResultBoard; the calling thread takes them off by ascending index, waiting
 * where one has not arrived. Messages and the collected standard output are written here by the
 * calling thread alone. A job can ask the same board whether an earlier data set succeeded.
 */
#include "cli/DataSetRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/Messages.h"
#include "ground/Failure.h"
#include "platform/HostOutput.h"
#include "platform/TemporaryFile.h"

namespace keldran {

namespace {

struct Result {
    DataSetOutcome outcome;
    std::string error;  // empty: the job succeeded
};

Result runJob(const DataSetJob& job, const std::string& argument, size_t index, RunProgress& run) {
    Result result;
    try {
        result.outcome = job(argument, index, run);
    } catch (const Failure& failure) {
        result.error = failureText(failure, argument);
    } catch (const std::exception& e) {
        result.error = argument + ": " + e.what();
    }
    return result;
}

// Results arrive in any order; they are told in the order of the arguments.
class ResultBoard : public RunProgress {
  public:
    explicit ResultBoard(size_t count) : results_(count), outcomes_(count, Pending) {}
    void put(size_t index, Result result) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Worked out before the move below empties the result. It is kept apart from the
            // result because take() gives that away while later jobs may still call succeeded().
            outcomes_[index] = result.error.empty() && !result.outcome.failed ? Succeeded : Failed;
            results_[index] = std::move(result);
        }
        // Workers in succeeded() and the calling thread in take() wait on one condition for
        // different indices, so all must wake and look.
        ready_.notify_all();
    }
    bool succeeded(size_t index) override {
        std::unique_lock<std::mutex> guard(lock_);
        ready_.wait(guard, [&] { return outcomes_[index] != Pending; });
        return outcomes_[index] == Succeeded;
    }
    // Takes each index once: the slot is emptied, so a second call for it would wait without end.
    Result take(size_t index) {
        std::unique_lock<std::mutex> guard(lock_);
        ready_.wait(guard, [&] { return results_[index].has_value(); });
        Result result = std::move(*results_[index]);
        results_[index].reset();
        return result;
    }

  private:
    enum Outcome : char { Pending, Succeeded, Failed };
    std::mutex lock_;
    std::condition_variable ready_;
    std::vector<std::optional<Result>> results_;
    std::vector<Outcome> outcomes_;
};

// Tells one result; false when the data set counts as failed.
bool tell(CommandMessages& messages, const Result& result) {
    if (!result.error.empty()) {
        tellError(messages, result.error);
        return false;
    }
    if (!result.outcome.standardOutput.empty()) {
        if (const int err = writeStandardOutput(result.outcome.standardOutput).error(); err != 0) {
            tellError(messages, standardOutputFailure(err));
            return false;
        }
    }
    for (const std::string& warning : result.outcome.warnings) tellWarning(messages, warning);
    return !result.outcome.failed;
}

// The number of workers that `-j 0` stands for.
int workersForAllCores() {
    // hardware_concurrency() may return 0 when the count is not known.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(cores, kTemporariesInFlight);
}

}  // namespace

int runEachDataSet(const std::vector<std::string>& arguments, const RunnerOptions& options,
                   const DataSetJob& job) {
    const size_t total = arguments.size();
    CommandMessages messages = startMessages(static_cast<int>(total), options.quiet);
    const int wanted = options.workers == 0 ? workersForAllCores() : options.workers;
    // `-j 8` with 3 data sets gives 3 workers; with no arguments it is 0, and neither the pool nor
    // the loop runs.
    const size_t workers = std::min(static_cast<size_t>(std::max(1, wanted)), total);
    ResultBoard board(total);
    // Indices go out in ascending order, so an earlier data set that a job waits for is already
    // finished or held by another worker.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    // With one worker the jobs run on this thread, one after the other.
    if (workers > 1)
        for (size_t w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                for (size_t i; (i = next.fetch_add(1)) < total;)
                    board.put(i, runJob(job, arguments[i], i, board));
            });
    int done = 0;
    int failed = 0;
    for (size_t i = 0; i < total; ++i) {
        showProgress(messages, static_cast<int>(i + 1), arguments[i]);
        if (workers == 1) board.put(i, runJob(job, arguments[i], i, board));
        Result result = board.take(i);
        if (tell(messages, result))
            ++done;
        else
            ++failed;
    }
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread& t : pool) t.join();
    finishMessages(messages, done, failed, options.doneWord);
    return failed == 0 ? 0 : 1;
}

}  // namespace keldran
