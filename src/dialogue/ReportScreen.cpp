/*
 * Loads the header of the chosen data set into the run state, then writes it out as a coloured
 * report. readHeader has to come first, since the report is built from the header it decodes.
 */
#include "dialogue/ReportScreen.h"

#include <optional>

#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "dataset/ParameterReport.h"
#include "ground/Failure.h"

namespace keldran {

void readHeader(RunState& state, const std::string& headerFileName) {
    keyCheckPoint(state.console);
    const std::optional<DataSetFiles> files = nameProgramDataSet(headerFileName);
    if (!files) raiseFailure(FailureNumber::pathNotFound, "no such drive: " + headerFileName);
    HeaderFile file(files->headerPath);
    // Clearing waits until the file is open, so a failed open leaves the earlier screen standing.
    clearScreen(state.console);
    const HeaderRecord record = file.read();
    decodeHeader(record.bytes, state.header);
    file.close();
}

void showParameterReport(Console& console, const MeasurementHeader& header) {
    const ParameterReport report = parameterReport(header);
    for (const ReportPiece& piece : report.pieces) {
        if (piece.colour != console.screen.colour()) setColor(console, piece.colour);
        if (piece.endsLine)
            writeLine(console, piece.text);
        else
            writeText(console, piece.text);
    }
    // Thrown only after the loop, so the pieces before the stop are already on the screen.
    if (report.stop) throw *report.stop;
}

}  // namespace keldran
