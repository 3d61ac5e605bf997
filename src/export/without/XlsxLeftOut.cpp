// Stands for the workbook module in a build without libxlsxwriter
// (KELDRAN_XLSX off): CSV and the metadata stay.
#include "export/WorkbookRequest.h"
#include "export/XlsxExport.h"

namespace keldran {

void writeXlsxWorkbook(int, const std::string& outputPath, const WorkbookContent&,
                       const std::string&, size_t) {
    raiseWorkbookFailure(outputPath, 0,
                         "this build was made without libxlsxwriter, which writes the workbooks");
}

}  // namespace keldran
