// The screen as a plain text stream, for output that is no terminal (or a
// terminal without escape sequences): the text written, in order, as UTF-8
// with "\n" line ends. Pure: the caller takes the text and writes it.
#pragma once

#include <string>

#include "console/ScreenModel.h"

namespace keldran {

class PlainStream : public ScreenListener {
  public:
    void onCells(const Cell* cells, int count) override;
    void onRun(const Cell* cells, const uint8_t* bytes, int count) override;
    void onLineEnd() override;
    void onLine(const uint8_t* bytes, int count, uint8_t colour, bool selfGlyphs) override;
    void onCursorJump() override;  // a jump breaks the line, unless it is still empty
    void onBell() override {}

    // Starts late on a model that already shows text: its rows up to the cursor.
    void catchUp(const ScreenModel& screen);

    // The text not yet taken.
    std::string& text() { return text_; }

  private:
    void appendGlyphs(const uint8_t* bytes, int count);

    std::string text_;
    bool lineHasText_ = false;
};

}  // namespace keldran
