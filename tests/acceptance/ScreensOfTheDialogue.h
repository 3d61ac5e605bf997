// The screens a user should see at each step of the dialogue, row by row,
// for the example data set: built from the lines written since the screen
// was last cleared, scrolled the way the console scrolls.
#pragma once

#include <string>
#include <vector>

#include "acceptance/AcceptanceFixture.h"

namespace keldran::acceptance {

using Lines = std::vector<std::string>;

// The lines of `a`, then those of `b`.
Lines concat(Lines a, const Lines& b);

// The screen that shows `lines`, the last of them on the cursor's row: the
// last 24 lines when there are more (rows 1 to 24 scroll), row 25 empty.
Rows screenOf(const Lines& lines);

// Lines from the start of a data-set choice up to and including the row
// where the next text goes.
Lines directoryPromptLines();  // VEL not set
Lines listingLines(const std::string& givenPath, const std::string& currentPath,
                   const Lines& entryRows);  // the framed listing alone
// The banner, an empty row, the listing: a choice with VEL set.
Lines listingAfterBanner(const std::string& givenPath, const std::string& currentPath,
                         const Lines& entryRows);
Lines withQuestion(Lines lines);                    // + the directory question
Lines withFileNamePrompt(Lines linesWithQuestion);  // the question answered Y

// The parameter report of the example header with MeasDataPoint `points`,
// then the confirmation question.
Lines reportLines(int points);
Lines menuLines();

// The echo of samples `first` to `last`, then the final screen naming `outputName`.
Lines finalLines(const std::string& layoutOneBytes, int layout, int first, int last,
                 const std::string& outputName);
// The final screen after the not-found ending: the lines before it, then the
// ending's own rows and the closing texts (no completion line, no name).
Lines notFoundLines(Lines before);
// The any-key prompt shown over row 23.
Rows withAnyKeyPrompt(Rows rows);

// An entry cell row of a listing: the names (without ".DM") in the order given.
std::string entryRow(const std::vector<std::string>& baseNames);

extern const char* const kDirectoryQuestion;
extern const char* const kDataSetQuestion;
extern const char* const kCompletion;

}  // namespace keldran::acceptance
