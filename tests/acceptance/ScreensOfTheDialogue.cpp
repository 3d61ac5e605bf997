/*
 * Builds the text that the dialogue is expected to show, as lists of lines that tests join and
 * turn into screens. A test composes a listing, adds a question or prompt, and passes the result
 * to screenOf(), which imitates scrolling and yields the 25 rows that sameRows() compares. The
 * texts must match the program's output exactly, odd spellings included. The free-space
 * placeholder comes from another source file and is built at start-up, so call these functions
 * from running tests, not from static initialisers.
 */
#include "acceptance/ScreensOfTheDialogue.h"

namespace keldran::acceptance {

const char* const kDirectoryQuestion = "Your wanted TMA File is in this Directory ?   OK ?   (Y/N)";
const char* const kDataSetQuestion =
    " The above listed file is that you want to convert to ASCII ? OK ?   (Y/N)";
const char* const kCompletion = "               All converts were completed !!";

namespace {

const std::string kRule79(79, '=');

}  // namespace

// `a` is taken by value, so callers can move a finished list in and extend it without copying its
// lines.
Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Rows screenOf(const Lines& lines) {
    Rows rows(lines.size() > 24 ? lines.end() - 24 : lines.begin(), lines.end());
    rows.resize(25);
    return rows;
}

Lines directoryPromptLines() {
    return concat(bannerRows(),
                  {"", "", "Please give me your directory which TMA DATA_files exist.", "",
                   "       Please give me the PATH_ and/or DRIVE_name.",
                   "         Because Koral_SHELL does not accept ¥_KEY in some MS-DOS maschine,",
                   "         please use !_key as ¥_key.", "", "   Directory.Name = ?"});
}

Lines listingLines(const std::string& givenPath, const std::string& currentPath,
                   const Lines& entryRows) {
    Lines lines{kRule79, "Path which you gave me is " + givenPath,
                "Current Path is " + currentPath};
    // The free-space row is a placeholder that only sameRows() understands; a plain comparison of
    // rows would fail on it.
    return concat(concat(std::move(lines), entryRows), {kFreeSpaceRow, kRule79});
}

Lines listingAfterBanner(const std::string& givenPath, const std::string& currentPath,
                         const Lines& entryRows) {
    return concat(concat(bannerRows(), {""}), listingLines(givenPath, currentPath, entryRows));
}

Lines withQuestion(Lines lines) {
    return concat(std::move(lines), {"", kDirectoryQuestion});
}

Lines withFileNamePrompt(Lines lines) {
    // Expects a list from withQuestion(), whose last line is the question. The prompt ends up
    // last, so a test can append typed text to lines.back().
    lines.pop_back();  // the question's row is blanked and written over
    return concat(std::move(lines),
                  {"   Please tell me your file_name within the above list.",
                   "   You may type only file_name without DIRECTORY and <.DM>.", "", "",
                   "     When RETURN is given, you can change DIRECTORY.", "", "   File.Name = ?"});
}

Lines reportLines(int points) {
    return {" TMAmode%= 1  = Low  :MACRO     Resolution= .1  um",
            " Ch0RecSCALE= 5  Ch1RecSCALE= 2  Ch2RecSCALE= 0  Ch3RecSCALE= 0",
            "                 Ch1ExpRange= 250  Ch2ExpRange= 0",
            " TMA initial length= 5000  um",
            " Sampling Time= 1 sec.   RecorderDerivativeTime= 32 sec.",
            " Heating and Cooling Rate= 5 ﾟC/min.",
            " Target Temperature = 548.2 K,   275.05 ﾟC.",
            " Hold Time = 0  min.",
            " MeasDataPoint= " + std::to_string(points) + " Points    MeasMode= TMA",
            " SampleName=PMMA rod 5mm",
            " SampleSize= 5",
            " SamplePan=Quartz            and Atmosphere=N2 50ml/min",
            " HcRateNum!= 5  Sampling Interval= 1",
            " Meassured Date=26-11-03   and Measured Time=14:32:05",
            " OperaterName=Lab Tech",
            " Meas.File.Name=SAMPLE.DM        Blunk.File.Name=BLANK.DM",
            " Standard Sample Name=QUARTZ       comments=glass transition",
            " TMAstandardSampleCODE!= 1  Data Disk Name = TMA-DISK-01  UsedSystemVer$=V3.01",
            "",
            "",
            "",
            kDataSetQuestion};
}

Lines menuLines() {
    return {"Which file(s) do you want to write?",
            "",
            "    1)  Formated Data file with comma (compact type)",
            "",
            "           1st line:   sec,     K,   micro m",
            "           2nd line: ###.#,#####.##,#####.###",
            "           3rd line: ###.#,#####.##,#####.###",
            "               ........................",
            "",
            "    2)  GRAVO ASCII (CSV format) file with tab",
            "",
            "                     (Temp.K) tab (micro m)",
            "           1st line: #####.## =>#####.###",
            "           2nd line: #####.## =>#####.###",
            "               ........................",
            "",
            "",
            "Note; File size of 2 is smaller than that of 1.",
            "",
            "    Which type ?"};
}

Lines finalLines(const std::string& layoutOneBytes, int layout, int first, int last,
                 const std::string& outputName) {
    Lines lines;
    // Both ends are included: 32737 to 32767 gives 31 echo rows. With the 14 lines that follow,
    // screenOf() keeps the last ten of them. The layout-1 text is needed for layout 2 as well,
    // because echoRow() cuts its fields from it.
    for (int n = first; n <= last; ++n) lines.push_back(echoRow(layoutOneBytes, n, layout));
    return concat(
        std::move(lines),
        {"", "", "", kCompletion, "", "", "", "  ======= Your ASCII file =======  " + outputName,
         "", "          Have a good luck !    See you again !", "", "", "", ""});
}

// The farewell is the fifth line from the end, as in finalLines(), so on a full screen both put it
// on row 20 and leave row 23 blank for withAnyKeyPrompt().
Lines notFoundLines(Lines before) {
    // The rows of the completion line and of the output's name stay empty.
    return concat(std::move(before),
                  {"", "  Sorry! Files cannot be found!", "", "", "", "", "", "", "", "", "", "",
                   "          Have a good luck !    See you again !", "", "", "", ""});
}

Rows withAnyKeyPrompt(Rows rows) {
    // Row 23 is replaced, not inserted, so the other rows keep their places. The list needs at
    // least 23 rows; screenOf() gives 25.
    rows[22] = std::string(26, ' ') + "Push Any Key !!";
    return rows;
}

std::string entryRow(const std::vector<std::string>& baseNames) {
    std::string row;
    for (const std::string& name : baseNames)
        row += name + std::string(8 - name.size(), ' ') + ".DM " + "      ";
    // tmux cuts trailing blanks, so they go here too: "SAMPLE" alone gives "SAMPLE  .DM". With no
    // names, npos + 1 is 0 and the row is empty.
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

}  // namespace keldran::acceptance
