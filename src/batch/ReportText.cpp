/*
 * Produces the parameter report as UTF-8 text by running the console's own report on a private
 * Console and listening in. LineTap collects the text in a ReportCapture, moving it to lines at
 * each line end; reportText later converts the stored bytes line by line. A Failure is kept in the
 * capture, so what was shown before it is not lost.
 */
#include "batch/ReportText.h"

#include "codepage/Utf8.h"
#include "console/Console.h"
#include "console/ScreenModel.h"
#include "header/HeaderReader.h"
#include "platform/ScreenGlyphs.h"
#include "platform/TerminalPort.h"

namespace keldran {

namespace {

constexpr std::string_view kNoCharacter = "\xEF\xBF\xBD";  // U+FFFD

// U+2400 + byte, and U+2421 for 0x7F: a control byte never acts on the reader's terminal.
void appendControlPicture(std::string& text, uint8_t b) {
    // 0x1B becomes U+241B, the visible sign for escape.
    appendUtf8(text, b == 0x7F ? 0x2421u : 0x2400u + b);
}

class LineTap : public ConsoleTap {
  public:
    explicit LineTap(ReportCapture& capture) : capture_(capture) {}
    void onText(std::string_view text) override { capture_.unfinished.append(text); }
    void onLineEnd() override {
        capture_.lines.push_back(std::move(capture_.unfinished));
        // A moved-from string has no specified content, so it is emptied before the next line.
        capture_.unfinished.clear();
    }

  private:
    ReportCapture& capture_;
};

}  // namespace

std::string reportLineText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x20 || b == 0x7F) {
            appendControlPicture(text, b);
        } else if (!isLeadByte(b)) {
            text += byteGlyph(b);
        } else if (i + 1 < bytes.size()) {
            // A lead byte takes the next byte with it whatever that is, and the extra step keeps
            // it from being read again as a character of its own.
            text += pairGlyph(b, static_cast<uint8_t>(bytes[i + 1]));
            ++i;
        } else {
            // A lead byte at the very end of the line has no partner.
            text += kNoCharacter;
        }
    }
    return text;
}

ReportCapture captureParameterReport(const MeasurementHeader& header) {
    ReportCapture capture;
    SilentPort port;
    LineTap tap(capture);
    Console console;
    console.port = &port;
    console.tap = &tap;
    try {
        showParameterReport(console, header);
    } catch (const Failure& failure) {
        capture.failure = failure;
    }
    return capture;
}

std::string reportText(const ReportCapture& capture) {
    std::string text;
    for (const std::string& line : capture.lines) text += reportLineText(line) + "\n";
    // Text not yet closed by a line end, as when a failure stops the report, still gets a line.
    if (!capture.unfinished.empty()) text += reportLineText(capture.unfinished) + "\n";
    return text;
}

}  // namespace keldran
