// Stands for export/XlsxExport.cpp in a build without libxlsxwriter
// (KELDRAN_XLSX off, as for Windows): CSV and the metadata stay.
#include "export/XlsxExport.h"

namespace keldran {

std::string writeXlsxWorkbook(const std::string&, const WorkbookContent&) {
    return "this build was made without libxlsxwriter, which writes the workbooks";
}

}  // namespace keldran
