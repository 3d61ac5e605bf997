// A text as a cell holds it: the format's _xHHHH_ escapes for the bytes XML
// cannot carry (control characters, zero bytes among them) and for a literal
// "_xHHHH_", so a reader that undoes them gets the very text back.
#pragma once

#include <string>

#include "export/module/XlsxModuleApi.h"

namespace keldran::xlsx {

std::string sheetText(const KeldranXlsxText& text);

}  // namespace keldran::xlsx
