/*
 * Asks for a directory or a file name under a short hint and returns the typed text with each "!"
 * turned into a backslash. Both entries share one labelled prompt that ends in colour 7.
 */
#include "dialogue/PathDialogues.h"

#include "dialogue/LineEntry.h"

namespace keldran {

namespace {

// "!" is below every CP932 trail byte, so a bytewise replacement never alters half of a
// double-byte character.
std::string withBackslashes(std::string text) {
    for (char& ch : text)
        if (ch == '!') ch = '\\';
    return text;
}

// The red label, then "? " and the typed text in cyan.
std::string readLabelledEntry(Console& console, const char* label) {
    setColor(console, 4);
    writeText(console, label);
    setColor(console, 3);
    // The prompt is empty because the label is already written; after a bad line only "? " comes
    // again.
    std::string text = readTextEntry(console, "");
    setColor(console, 7);
    return withBackslashes(std::move(text));
}

}  // namespace

std::string enterDirectoryName(Console& console) {
    setColor(console, 7);
    writeLine(console, "       Please give me the PATH_ and/or DRIVE_name.");
    writeLine(console,
              "         Because Koral_SHELL does not accept \\_KEY in some MS-DOS maschine,");
    writeLine(console, "         please use !_key as \\_key.");
    lineEnd(console);
    return readLabelledEntry(console, "   Directory.Name = ");
}

std::string enterFileName(Console& console) {
    lineEnd(console);
    setColor(console, 7);
    writeLine(console, "     When RETURN is given, you can change DIRECTORY.");
    lineEnd(console);
    return readLabelledEntry(console, "   File.Name = ");
}

}  // namespace keldran
