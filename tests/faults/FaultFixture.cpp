/*
 * Builds small data sets and plays scripted dialogues against them inside the test's own process.
 * Keys pass through ScriptedRun into runProgram while a Transcript taps the console, and FaultRun
 * carries back the status, final screen, text and change in open descriptors. VEL is changed in
 * the process environment, so a VelSetting must live as long as its value should hold.
 */
#include "faults/FaultFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "console/Console.h"
#include "dialogue/RunState.h"
#include "support/ScriptedRun.h"

namespace keldran::test {

namespace {

// One 16-bit count, little-endian, as the files store it.
std::string countBytes(int v) {
    // 300 (0x012C) becomes the bytes 2C 01; bits above the low 16 are dropped.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

class Transcript : public ConsoleTap {
  public:
    void onText(std::string_view text) override { all.append(text); }
    void onLineEnd() override { all += '\n'; }
    std::string all;
};

}  // namespace

std::string faultHeader(int mode, int samplingTime, int points) {
    std::string h(256, '\0');
    // Each replace swaps two bytes for two, so the header stays 256 bytes long.
    h.replace(6, 2, countBytes(mode));
    h.replace(18, 2, countBytes(samplingTime));
    h.replace(32, 2, countBytes(points));
    return h;
}

std::string countRecords(int points) {
    std::string records;
    for (int i = 0; i < points; ++i) records += countBytes(i);
    return records;
}

void writeFaultDataSet(const std::filesystem::path& dir, const std::string& base, int points) {
    writeFile(dir / (base + ".DM"), faultHeader(2, 5, points));
    writeFile(dir / (base + ".0"), countRecords(points));
    writeFile(dir / (base + ".1"), countRecords(points));
}

std::vector<std::string> conversionKeys(const std::string& base) {
    std::vector<std::string> keys;
    // Every character is a key of its own: base "S" gives eight keys.
    for (char c : " Y" + base + "\rY1\r ") keys.emplace_back(1, c);
    return keys;
}

VelSetting::VelSetting(const std::string& value) {
    // Copied before setenv, which may invalidate getenv's pointer; old_ stays empty if VEL was
    // unset, so the destructor unsets it again.
    if (const char* old = getenv("VEL")) old_ = old;
    setenv("VEL", value.c_str(), 1);
}

VelSetting::~VelSetting() {
    if (old_)
        setenv("VEL", old_->c_str(), 1);
    else
        unsetenv("VEL");
}

FaultRun runFaulty(const std::vector<std::string>& keys,
                   std::function<void(const ScreenModel&)> onScreen) {
    ScriptedRun dialogue(keys);
    if (onScreen)
        dialogue.port.onScreenChanged = [&onScreen](ScriptedPort&, const ScreenModel& s) {
            onScreen(s);
        };
    Transcript transcript;
    RunState& state = dialogue.state;
    state.console.tap = &transcript;
    FaultRun run;
    // Counted with the dialogue already set up, and again before it is destroyed, so its own
    // descriptors cancel out.
    const int fdsBefore = openFdCount();
    run.status = runProgram(state);
    run.openedFds = openFdCount() - fdsBefore;
    run.screen = screenText(state.console.screen);
    run.transcript = transcript.all;
    return run;
}

int openFdCount() {
    int count = 0;
    // The iterator's own descriptor may be counted too, which cancels out in a difference of two
    // calls.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

int occurrences(const std::string& text, std::string_view part) {
    int count = 0;
    // Advancing by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace keldran::test
