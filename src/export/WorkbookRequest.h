// One call of the workbook module: the content as the module's C structs,
// scratch files beside the output for the library's parts, and the result
// turned into the Failure of a write to the output.
#pragma once

#include <string>

#include "export/WorkbookContent.h"
#include "export/module/XlsxModuleApi.h"

namespace keldran {

// `write` is the module's entry (loaded, or linked into the program).
void writeWorkbookThrough(KeldranXlsxWrite* write, int outputFd, const std::string& outputPath,
                          const WorkbookContent& content, const std::string& scratchBeside,
                          size_t partsInMemory);

// The Failure of a write to outputPath: the host's reason where there is one.
[[noreturn]] void raiseWorkbookFailure(const std::string& outputPath, int hostError,
                                       const std::string& why);

}  // namespace keldran
