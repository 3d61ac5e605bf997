// The entry of the workbook module (keldran-xlsx), the one symbol the
// program looks up. No exception leaves it: every failure is in the result.
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>

#include "export/module/WorkbookFile.h"
#include "export/module/XlsxModuleApi.h"

namespace {

void failWith(KeldranXlsxResult* result, const char* why) {
    result->status = KELDRAN_XLSX_INTERNAL_FAILURE;
    result->host_error = 0;
    std::strncpy(result->message, why, sizeof result->message - 1);
    result->message[sizeof result->message - 1] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void keldran_xlsx_write(
    const KeldranXlsxWorkbook* workbook, const KeldranXlsxTarget* target,
    KeldranXlsxResult* result) {
    *result = KeldranXlsxResult{};
    try {
        keldran::xlsx::writeWorkbookFile(*workbook, *target, *result);
    } catch (const std::bad_alloc&) {
        failWith(result, "out of memory");
    } catch (const std::exception& e) {
        failWith(result, e.what());
    } catch (...) {
        failWith(result, "an unknown fault of the workbook module");
    }
}

static_assert(std::is_same_v<decltype(keldran_xlsx_write), KeldranXlsxWrite>);
