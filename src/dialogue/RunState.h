// The program-wide state of one run, from start to exit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/Console.h"
#include "dataset/ChannelPair.h"
#include "dataset/MeasurementHeader.h"
#include "dataset/OutputFile.h"
#include "dataset/OutputWriter.h"
#include "dataset/SampleLines.h"
#include "dialogue/PathParts.h"

namespace keldran {

struct DataSetLocation {
    std::string drive;      // empty or ending in ":"
    std::string directory;  // empty or ending in "\"
    std::string baseName;   // 1 to 8 bytes
};

// Working texts of the data-set choice; they keep their values between choices.
struct ChoiceTexts {
    std::string enteredPath;
    PathParts currentParts;
    std::string defaultDirectory;
};

struct RunState {
    Console console;
    DataSetLocation location;
    std::string headerFileName;
    MeasurementHeader header;
    std::string confirmAnswer;
    Layout layout = Layout::tab;  // chosen by the output-kind menu
    std::string outputFileName;
    bool trapArmed = false;  // the failure trap, armed with the not-found ending
    ChoiceTexts choice;
    std::optional<ChannelPair> channels;   // open from openConversionFiles to closeAllFiles
    std::optional<OutputFile> outputFile;  // put in place at every ending
    OutputWriter output;                   // its buffer, over outputFile's descriptor
    int endingSignal = 0;                  // the SIGTERM or SIGHUP (or SIGPIPE) that ended the run
};

// Runs the whole dialogue on the given port; returns the exit status: 0
// after a normal end, 1 after the not-found ending or a failure report, 130
// after *Break*, 128 + signal after SIGTERM or SIGHUP (endingSignal set).
int runProgram(RunState& state);

}  // namespace keldran
