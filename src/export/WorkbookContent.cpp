/*
 * Turns samples and export metadata into the rows of two sheets, as plain values. workbookContent
 * first serializes and reparses the metadata, then builds the data rows from the samples and the
 * name, value and unit rows from the reparsed object. The header picks the quantities and their
 * units while the JSON gives the values, so both must describe the same measurement; at() throws
 * on a missing key.
 */
#include "export/WorkbookContent.h"

#include "export/CsvExport.h"
#include "export/ExportMetadata.h"
#include "export/HeaderFields.h"
#include "export/ShortestText.h"

namespace keldran {

namespace {

using json = nlohmann::ordered_json;

// A JSON value as the cell's type; null leaves the cell empty.
WorkbookCell cellOf(const json& v) {
    WorkbookCell cell;
    if (v.is_number()) {
        cell.kind = WorkbookCell::Kind::number;
        cell.number = v.get<double>();
    } else if (v.is_string()) {
        cell.text = v.get<std::string>();
        // An empty string keeps the kind empty, so it becomes an empty cell just as null does.
        if (!cell.text.empty()) cell.kind = WorkbookCell::Kind::text;
    } else if (v.is_boolean()) {
        cell.kind = WorkbookCell::Kind::boolean;
        cell.boolean = v.get<bool>();
    }
    return cell;
}

std::vector<WorkbookDataRow> dataRowsOf(std::span<const SamplePoint> samples,
                                        int16_t initialLength) {
    std::vector<WorkbookDataRow> rows;
    rows.reserve(samples.size());
    // Singles reach double through their shortest text: 0.1f cast directly would become
    // 0.10000000149011612, by way of "0.1" it becomes 0.1. The strain of 0.0 is a filler where the
    // initial length is not positive.
    for (const SamplePoint& p : samples)
        rows.push_back({{static_cast<double>(p.number), doubleOfShortestText(p.timeSec),
                         doubleOfShortestText(p.temperatureK), temperatureCelsius(p),
                         doubleOfShortestText(p.lengthUm),
                         initialLength > 0 ? strainOf(p, initialLength) : 0.0}});
    return rows;
}

std::vector<WorkbookMetadataRow> metadataRowsOf(const MeasurementHeader& header,
                                                const json& metadata) {
    std::vector<WorkbookMetadataRow> rows;
    const auto add = [&rows](const std::string& name, const json& value, const std::string& unit) {
        rows.push_back({name, cellOf(value), unit});
    };
    // The headings are an ordinary first row of text cells, so the sheet's writer needs no
    // separate step for them.
    add("name", "value", "unit");
    const json& files = metadata.at("files");
    add("generator", metadata.at("generator"), "");
    add("header file", files.at("header"), "");
    add("channel 0 file", files.at("channels").at(0), "");
    add("channel 1 file", files.at("channels").at(1), "");
    add("samples", metadata.at("samples"), "");
    const json& fields = metadata.at("header");
    for (const HeaderField& field : headerFields())
        add(field.name, fields.at(field.name), field.unit);
    for (const Quantity& q : quantitiesOf(header))
        add(q.key, metadata.at("quantities").at(q.key), q.unit);
    for (const json& warning : metadata.at("warnings")) add("warning", warning, "");
    return rows;
}

}  // namespace

WorkbookContent workbookContent(std::span<const SamplePoint> samples,
                                const MeasurementHeader& header, const json& metadata) {
    // Names from the caller may hold bytes that are no UTF-8; the sheet gets U+FFFD there.
    const json clean = json::parse(metadataLine(metadata));
    WorkbookContent content;
    content.dataRows = dataRowsOf(samples, header.TMAinitialLength);
    // The same test as in dataRowsOf: false tells the writer to skip the filler strains.
    content.hasStrain = header.TMAinitialLength > 0;
    content.metadataRows = metadataRowsOf(header, clean);
    return content;
}

}  // namespace keldran
