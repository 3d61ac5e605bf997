// The bytes of the output file and of the screen echo for one sample, per
// layout. The dialogue and the command line share these, so both produce the
// same file byte for byte. A new layout is one row of the layout table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dataset/SampleScaling.h"
#include "numtext/NumberText.h"

namespace keldran {

enum class Layout : int16_t {
    comma = 1,  // header line, time, temperature and length change through templates
    tab = 2,    // rounded temperature, TAB, rounded length change
};

// The templates of the output file (layout 1) and of the screen echo.
inline constexpr NumTemplate kFileTimeTemplate = parseTemplate("######.#");
inline constexpr NumTemplate kFileTemperatureTemplate = parseTemplate("####.##");
inline constexpr NumTemplate kFileLengthTemplate = parseTemplate("######.###");
inline constexpr NumTemplate kEchoTimeTemplate = parseTemplate("######.# ");
inline constexpr NumTemplate kEchoTemperatureTemplate = parseTemplate("#####.## ");
inline constexpr NumTemplate kEchoLengthTemplate = parseTemplate("#######.###");

inline constexpr std::string_view kCommaHeaderLine = "    sec,       K,    miro m\r\n";

// The most one file line or one echo text can take.
inline constexpr std::size_t kMaxSampleLineBytes = 4 * kMaxNumberText + 16;

// The value a file column shows. Its text depends on that value alone, and
// the value on one key: n for the time, a channel's count for the others.
enum class ColumnValue : uint8_t { time, temperature, length };

struct LayoutColumn {
    ColumnValue value;
    char* (*write)(char* out, float value);  // at most kMaxNumberText bytes
    // For a time column: the same text from the time in whole tenths of a
    // second, where timeTextIsOfTenths says that is the text; else null.
    char* (*writeTenths)(char* out, uint32_t tenths) = nullptr;
};

// Whether a time column's writeTenths(samplingTime x (n - 1)) is its write of
// sampleTime(n, samplingTime) for every n: where the time is whole tenths
// (sampleTimeIsWholeTenths), and for every sampling time up to 10 s, whose
// single lies so near its tenths that the one decimal rounds to them (a
// test goes through every n of each).
bool timeTextIsOfTenths(int16_t samplingTime);

inline constexpr int kMaxLayoutColumns = 3;

// What a layout writes: the text before the first sample, each sample's
// line (its columns, the separator between them, CR LF) and its echo
// (without a line end).
struct LayoutWriters {
    Layout layout;
    std::string_view headerLine;
    LayoutColumn columns[kMaxLayoutColumns];
    int columnCount;
    char separator;
    char* (*writeEcho)(char* out, const SamplePoint& p);
};

inline constexpr int kLayoutCount = 2;

const LayoutWriters& writersOf(Layout layout);
// 0 to kLayoutCount - 1: the layout's row in the layout table.
int layoutIndex(Layout layout);
// The layout of a menu or option number; none for a number without one.
std::optional<Layout> layoutOfNumber(int number);

// Layout 1: time, temperature and length change through their templates, CR LF.
char* writeCommaLine(char* out, const SamplePoint& p);
// Layout 2: rounded temperature, TAB, rounded length change, CR LF.
char* writeTabLine(char* out, const SamplePoint& p);
char* writeSampleLine(char* out, const SamplePoint& p, Layout layout);

// The echo of one sample without its line end; layout 1 starts with "Nr.=".
char* writeEchoText(char* out, const SamplePoint& p, Layout layout);
// The same echo, its fields taken from the sample's file line where that
// line holds them (layout 1's fields that fit); line is what
// writeSampleLine wrote for p.
char* writeEchoOfLine(char* out, const SamplePoint& p, Layout layout, std::string_view line);

// writeEchoOfLine of samples as they are converted, numbered 1, 2, 3...: the
// number's text is counted on from the last one, and the sample's values
// are made only where its line does not hold the echo's fields.
class LineEchoes {
  public:
    explicit LineEchoes(Layout layout) : layout_(layout) {}
    char* write(char* out, const ReadSample& sample, std::string_view line);

  private:
    // writePrintItem of number_: a sign position, the digits and a blank.
    void countTo(int16_t number);

    Layout layout_;
    int16_t number_ = 0;
    uint8_t itemSize_ = 0;
    char item_[kMaxNumberText] = {};
};

}  // namespace keldran
