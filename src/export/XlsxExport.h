// The XLSX file of a workbook's content, written by the workbook module
// (export/module/) through its C interface.
#pragma once

#include <cstddef>
#include <string>

#include "export/WorkbookContent.h"

namespace keldran {

// How much of a workbook's parts the library keeps in memory before they
// go to files: the data sheet of 32767 samples (about 7.4 MB) and the rest,
// so that the host's file system does not take part in a workbook as it is
// made, and memory stays bounded for any content.
inline constexpr size_t kWorkbookPartsInMemory = size_t{10} << 20;

// Writes the whole workbook into outputFd (a new, empty file the caller
// owns and puts in place; outputPath is its final name, for the messages).
// The library's parts stay in memory up to partsInMemory bytes, the rest go
// to nameless files in the directory of `scratchBeside` (by default the
// output's). Raises the Failure of a write to outputPath (the disk's own
// reason where there is one) when it cannot.
void writeXlsxWorkbook(int outputFd, const std::string& outputPath, const WorkbookContent& content,
                       const std::string& scratchBeside = {},
                       size_t partsInMemory = kWorkbookPartsInMemory);

}  // namespace keldran
