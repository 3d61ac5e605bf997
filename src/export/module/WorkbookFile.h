// The workbook file of the module's structs, written by libxlsxwriter.
#pragma once

#include "export/module/XlsxModuleApi.h"

namespace keldran::xlsx {

// Writes the whole workbook at target.output_path; the result says why not.
void writeWorkbookFile(const KeldranXlsxWorkbook& workbook, const KeldranXlsxTarget& target,
                       KeldranXlsxResult& result);

}  // namespace keldran::xlsx
