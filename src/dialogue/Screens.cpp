/*
 * Draws the banner and runs the two key prompts through the shared console. The banner and the
 * any-key prompt set colour 7 before returning, while the yes/no prompt keeps the caller's colour.
 */
#include "dialogue/Screens.h"

namespace keldran {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local here.
const char* const kCreditText = "Written for the KELDRAN laboratory tools";

namespace {

void writeRule(Console& console) {
    writeText(console, std::string(40, '<'));
    writeLine(console, std::string(40, '>'));
}

}  // namespace

void showBanner(Console& console) {
    setColor(console, 11);
    writeRule(console);
    setColor(console, 6);
    lineEnd(console);
    writeText(console, "    File Converter     <<");
    setColor(console, 12);
    writeText(console, "KELDRAN");
    setColor(console, 6);
    writeLine(console, ">>  Ver.3.01    08 Apr.1998.");
    setColor(console, 3);
    std::string credit(kCreditText);
    // Right-aligns the credit to end in column 79. It must not exceed 79 bytes, or the unsigned
    // subtraction wraps.
    writeLine(console, std::string(79 - credit.size(), ' ') + credit);
    lineEnd(console);
    lineEnd(console);
    setColor(console, 2);
    writeLine(console, "    This program works to read <.DM>+<.0>+<.1> file in TMA PROGRAM, ");
    writeLine(console, "    and to create a new ASCII file <.TMA> in the same DIRECTORY!");
    lineEnd(console);
    setColor(console, 11);
    writeRule(console);
    setColor(console, 7);
}

std::string askYesNo(Console& console) {
    writeText(console, " OK ?   (Y/N)    ");
    std::string answer;
    // Other keys are ignored without an echo, and the answer is always upper case, as the caller's
    // comparison with "Y" needs.
    while (answer.empty()) {
        std::string key = waitForKey(console);
        if (key == "Y" || key == "y")
            answer = "Y";
        else if (key == "N" || key == "n")
            answer = "N";
    }
    writeLine(console, answer);
    return answer;
}

void waitAnyKey(Console& console) {
    locate(console, 23, 27);
    setColor(console, 4);
    writeLine(console, "Push Any Key !!         ");
    waitForKey(console);
    locate(console, 23, 27);
    // The blanks start at the prompt's first cell and match its padded length of 24.
    writeLine(console, std::string(24, ' '));
    setColor(console, 7);
}

}  // namespace keldran
