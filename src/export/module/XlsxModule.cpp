// The entry of the workbook module (keldran-xlsx): what the program loads
// when it writes a workbook. No exception crosses it.
#include <exception>

#include "export/XlsxExport.h"

extern "C" {

// 0 with the workbook written; 1 with why it was not.
__attribute__((visibility("default"))) int keldranWriteWorkbook(
    const char* hostPath, const keldran::WorkbookContent* content, std::string* error) {
    try {
        *error = keldran::writeXlsxWorkbook(hostPath, *content);
    } catch (const std::exception& e) {
        *error = e.what();
    }
    return error->empty() ? 0 : 1;
}
}
