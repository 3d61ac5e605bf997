// Where libxlsxwriter is linked into the program (the Windows build), the
// module's code is too, and its entry is called directly.
#include "export/WorkbookRequest.h"
#include "export/XlsxExport.h"

extern "C" KeldranXlsxWrite keldran_xlsx_write;

namespace keldran {

void writeXlsxWorkbook(int outputFd, const std::string& outputPath, const WorkbookContent& content,
                       const std::string& scratchBeside, size_t partsInMemory) {
    writeWorkbookThrough(keldran_xlsx_write, outputFd, outputPath, content, scratchBeside,
                         partsInMemory);
}

}  // namespace keldran
