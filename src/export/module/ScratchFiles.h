// Where libxlsxwriter keeps a workbook's parts before it zips them: files
// the program lends (no name, beside the output), each watched for a failed
// write, which the library itself would not notice.
#pragma once

#include "export/module/XlsxModuleApi.h"

namespace keldran::xlsx {

// While one lives, the library's parts on this thread come from the
// target's open_scratch; the first failure of such a file is kept.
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

  private:
    const KeldranXlsxTarget& target_;
    ScratchFiles* outer_;
    int firstError_ = 0;
};

}  // namespace keldran::xlsx
