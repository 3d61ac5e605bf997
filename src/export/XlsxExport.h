// The XLSX file of a workbook's content, written by the workbook module
// (export/module/) through its C interface.
#pragma once

#include <string>

#include "export/WorkbookContent.h"

namespace keldran {

// Writes the whole workbook into outputFd (a new, empty file the caller
// owns and puts in place; outputPath is its final name, for the messages
// and the scratch files beside it). Raises the Failure of a write to
// outputPath (the disk's own reason where there is one) when it cannot.
void writeXlsxWorkbook(int outputFd, const std::string& outputPath, const WorkbookContent& content);

}  // namespace keldran
