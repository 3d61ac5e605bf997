// The XLSX file of a workbook's content, written by libxlsxwriter.
#pragma once

#include <string>

#include "export/WorkbookContent.h"

namespace keldran {

// Writes the workbook to hostPath, replacing what is there (the caller makes
// it a temporary and renames it). Returns "" on success, else an English
// text of what failed. Doubles keep the 16 significant digits the library
// writes.
std::string writeXlsxWorkbook(const std::string& hostPath, const WorkbookContent& content);

}  // namespace keldran
