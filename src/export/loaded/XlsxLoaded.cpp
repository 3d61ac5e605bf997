// Stands for export/XlsxExport.cpp in the program: workbooks are written by
// the module keldran-xlsx, loaded at the first one, so that no other run
// waits for libxlsxwriter and the libraries it links to load.
#include "export/XlsxExport.h"
#include "platform/Modules.h"

namespace keldran {

std::string writeXlsxWorkbook(const std::string& hostPath, const WorkbookContent& content) {
    using Write = int(const char*, const WorkbookContent*, std::string*);
    std::string error;
    auto* write =
        reinterpret_cast<Write*>(moduleSymbol("keldran-xlsx", "keldranWriteWorkbook", error));
    if (!write) return "cannot load the workbook module: " + error;
    write(hostPath.c_str(), &content, &error);
    return error;
}

}  // namespace keldran
