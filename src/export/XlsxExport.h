// The XLSX file of a workbook's content, written by the workbook module
// (export/module/) through its C interface.
#pragma once

#include <string>

#include "export/WorkbookContent.h"

namespace keldran {

// Writes the whole workbook into outputFd (a new, empty file the caller
// owns and puts in place; outputPath is its final name, for the messages).
// The library's parts go to nameless files in the directory of
// `scratchBeside` (by default the output's). Raises the Failure of a write
// to outputPath (the disk's own reason where there is one) when it cannot.
void writeXlsxWorkbook(int outputFd, const std::string& outputPath, const WorkbookContent& content,
                       const std::string& scratchBeside = {});

}  // namespace keldran
