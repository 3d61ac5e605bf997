/*
 * Hands a workbook's content to the module's C entry and turns a bad result into a raised Failure.
 * The C structs borrow: they point into the content, the paths and locals of writeWorkbookThrough,
 * which all live until the entry has returned. While it runs, the module can call back through
 * openScratchBesideOutput for scratch files.
 */
#include "export/WorkbookRequest.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "dataset/FileFailures.h"
#include "ground/Failure.h"
#include "ground/FailureNumber.h"
#include "ground/Messages.h"
#include "platform/HostPaths.h"
#include "platform/TemporaryFile.h"

namespace keldran {

namespace {

// Points into the string without a copy, so the string must outlive the struct; the size keeps
// zero bytes inside the text.
KeldranXlsxText textOf(const std::string& text) {
    return {text.data(), text.size()};
}

KeldranXlsxText textOf(const char* text) {
    return {text, std::strlen(text)};
}

KeldranXlsxCell cellOf(const WorkbookCell& cell) {
    // Zeroed first, so the members that the kind does not use hold no stray values.
    KeldranXlsxCell c{};
    switch (cell.kind) {
        case WorkbookCell::Kind::number:
            c.kind = KELDRAN_XLSX_NUMBER;
            c.number = cell.number;
            break;
        case WorkbookCell::Kind::text:
            c.kind = KELDRAN_XLSX_TEXT;
            c.text = textOf(cell.text);
            break;
        case WorkbookCell::Kind::boolean:
            c.kind = KELDRAN_XLSX_BOOLEAN;
            c.boolean = cell.boolean ? 1 : 0;
            break;
        case WorkbookCell::Kind::empty:
            c.kind = KELDRAN_XLSX_EMPTY;
            break;
    }
    return c;
}

// The module's open_scratch: `host` is the path the scratch files go beside.
int openScratchBesideOutput(void* host) {
    // One int carries both outcomes: a descriptor is 0 or more, an error is its negated number, so
    // ENOSPC (28 on Linux) comes back as -28.
    const HostResult<int> scratch = createScratchBeside(*static_cast<const std::string*>(host));
    return scratch.ok() ? scratch.value() : -scratch.error();
}

}  // namespace

void raiseWorkbookFailure(const std::string& outputPath, int hostError, const std::string& why) {
    // A nonzero host error makes the message, and `why` goes unused.
    if (hostError != 0) raiseFileFailure(FileStep::write, FileKind::output, hostError, outputPath);
    raiseFailure(FailureNumber::badPath, cannotText("write output file", outputPath, why));
}

void writeWorkbookThrough(KeldranXlsxWrite* write, int outputFd, const std::string& outputPath,
                          const WorkbookContent& content, const std::string& scratchBeside,
                          size_t partsInMemory) {
    std::vector<KeldranXlsxMetadataRow> metadata;
    metadata.reserve(content.metadataRows.size());
    for (const WorkbookMetadataRow& r : content.metadataRows)
        metadata.push_back({textOf(r.name), cellOf(r.value), textOf(r.unit)});
    KeldranXlsxWorkbook book{};
    for (int c = 0; c < kWorkbookDataColumns; ++c)
        book.data_headings[c] = textOf(kWorkbookDataHeadings[c]);
    book.data_rows = content.dataRows.data();
    book.data_row_count = content.dataRows.size();
    book.has_strain = content.hasStrain ? 1 : 0;
    book.chart_x_title = textOf(kWorkbookChartXTitle);
    book.chart_y_title = textOf(kWorkbookChartYTitle);
    book.metadata_rows = metadata.data();
    book.metadata_row_count = metadata.size();

    const std::string outputName = nameOfOpenFile(outputFd);
    // Both sides are const strings, so this binds without a copy and the host pointer below stays
    // valid during the call.
    const std::string& besidePath = scratchBeside.empty() ? outputPath : scratchBeside;
    // A bare "out.xlsx" has an empty parent path, which becomes "."; "runs/out.xlsx" gives "runs".
    std::string scratchDirectory = std::filesystem::path(besidePath).parent_path().string();
    if (scratchDirectory.empty()) scratchDirectory = ".";
    const KeldranXlsxTarget target{outputName.c_str(), scratchDirectory.c_str(),
                                   openScratchBesideOutput, const_cast<std::string*>(&besidePath),
                                   partsInMemory};
    KeldranXlsxResult result{};
    write(&book, &target, &result);
    if (result.status != KELDRAN_XLSX_WRITTEN)
        raiseWorkbookFailure(outputPath, result.host_error, result.message);
}

}  // namespace keldran
