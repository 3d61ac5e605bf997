// Where libxlsxwriter keeps a workbook's parts before it zips them: memory
// up to the target's parts_in_memory, then files the program lends (no name,
// beside the output), each watched for a failed write, which the library
// itself would not notice.
#pragma once

#include <cstdio>
#include <utility>
#include <vector>

#include "export/module/XlsxModuleApi.h"

namespace keldran::xlsx {

// While one lives, the library's parts on this thread are kept here, in
// memory or in files from the target's open_scratch; the first failure of
// such a file is kept. A part the library never closed (it closes a sheet's
// row file only when it gets as far as zipping that sheet) is closed when
// this goes, after the workbook is freed.
class ScratchFiles {
  public:
    explicit ScratchFiles(const KeldranXlsxTarget& target);
    ~ScratchFiles();
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    // The errno of the first part that could not be made or written, else 0.
    int firstError() const { return firstError_; }
    void keepError(int err) {
        if (firstError_ == 0) firstError_ = err;
    }
    const KeldranXlsxTarget& target() const { return target_; }

    // Room for `bytes` more of the parts in memory, within the target's
    // parts_in_memory; taken if there is.
    bool takeMemory(size_t bytes) {
        if (bytes > target_.parts_in_memory - inMemory_) return false;
        inMemory_ += bytes;
        return true;
    }
    void releaseMemory(size_t bytes) { inMemory_ -= bytes; }

    // Makes sure that the next opened() cannot fail.
    void roomForOneMore() {
        if (open_.size() == open_.capacity()) open_.reserve(2 * open_.size() + 4);
    }
    void opened(void* part, std::FILE* stream) { open_.emplace_back(part, stream); }
    void closed(void* part);

  private:
    const KeldranXlsxTarget& target_;
    ScratchFiles* outer_;
    int firstError_ = 0;
    size_t inMemory_ = 0;
    std::vector<std::pair<void*, std::FILE*>> open_;
};

}  // namespace keldran::xlsx
