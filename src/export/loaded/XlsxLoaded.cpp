// Workbooks are written by the module keldran-xlsx, loaded at the first one,
// so that no other run waits for libxlsxwriter and the libraries it links.
#include "export/WorkbookRequest.h"
#include "export/XlsxExport.h"
#include "platform/Modules.h"

namespace keldran {

void writeXlsxWorkbook(int outputFd, const std::string& outputPath, const WorkbookContent& content,
                       const std::string& scratchBeside, size_t partsInMemory) {
    std::string error;
    auto* write = reinterpret_cast<KeldranXlsxWrite*>(
        moduleSymbol("keldran-xlsx", KELDRAN_XLSX_WRITE_SYMBOL, error));
    if (!write) raiseWorkbookFailure(outputPath, 0, "cannot load the workbook module: " + error);
    writeWorkbookThrough(write, outputFd, outputPath, content, scratchBeside, partsInMemory);
}

}  // namespace keldran
