#include "dataset/SampleLines.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "numtext/TemplateField.h"

namespace keldran {

namespace {

char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The plain text without its sign position when that is a blank.
char* writeBarePlainText(char* out, float value) {
    char* end = writePlainText(out, value);
    if (*out != ' ') return end;
    std::memmove(out, out + 1, static_cast<std::size_t>(end - out - 1));
    return end - 1;
}

char* writeEchoValues(char* out, const SamplePoint& p) {
    // Written for every sample the dialogue converts: templates built in.
    out = writeTemplateTextOf<kEchoTimeTemplate>(out, p.timeSec);
    out = put(out, " sec ");
    out = writeTemplateTextOf<kEchoTemperatureTemplate>(out, p.temperatureK);
    out = put(out, " K ");
    out = writeTemplateTextOf<kEchoLengthTemplate>(out, p.lengthUm);
    return put(out, " um");
}

char* writeCommaEcho(char* out, const SamplePoint& p) {
    out = put(out, "Nr.=");
    out = writePrintItem(out, p.number);
    return writeEchoValues(out, p);
}

// The file's columns are written most: their templates are built in.
char* writeFileTime(char* out, float value) {
    return writeTemplateTextOf<kFileTimeTemplate>(out, value);
}
// No arithmetic in singles: the time is exactly tenths / 10, the text fits
// the field below 10^7 tenths, and beyond it tenths / 5 / 2 is the single
// sampleTime made (tenths is 5m x (n - 1), m x (n - 1) < 2^24).
char* writeFileTimeTenths(char* out, uint32_t tenths) {
    if (tenths < 10000000) return writeTemplateUnitsOf<kFileTimeTemplate>(out, tenths);
    return writeFileTime(out, static_cast<float>(tenths / 5) / 2.0f);
}
char* writeFileTemperature(char* out, float value) {
    return writeTemplateTextOf<kFileTemperatureTemplate>(out, value);
}
char* writeFileLength(char* out, float value) {
    return writeTemplateTextOf<kFileLengthTemplate>(out, value);
}
// A rounded value of fewer than 10^7 units has at most seven digits, and the
// single nearest to it shows exactly those digits in its plain text: the
// single is off by at most half its last place, less than half the last of
// the seven places in every decade (a test goes through every such value).
bool showsItsUnits(float units) {
    return std::fabs(units) < 10000000.0f;
}

template <int Places, float (*Units)(float), float (*Rounded)(float)>
char* writeRounded(char* out, float value) {
    const float units = Units(value);
    if (showsItsUnits(units))
        return writeBarePlainUnits(out, static_cast<uint32_t>(std::fabs(units)), Places, units < 0);
    return writeBarePlainText(out, Rounded(value));
}
char* writeRoundedTemperature(char* out, float value) {
    return writeRounded<2, roundedTemperatureUnits, roundedTemperature>(out, value);
}
char* writeRoundedLength(char* out, float value) {
    return writeRounded<3, roundedLengthUnits, roundedLength>(out, value);
}

constexpr LayoutWriters kLayouts[] = {
    {Layout::comma,
     kCommaHeaderLine,
     {{ColumnValue::time, writeFileTime, writeFileTimeTenths},
      {ColumnValue::temperature, writeFileTemperature},
      {ColumnValue::length, writeFileLength}},
     3,
     ',',
     writeCommaEcho},
    {Layout::tab,
     {},
     {{ColumnValue::temperature, writeRoundedTemperature},
      {ColumnValue::length, writeRoundedLength}},
     2,
     '\t',
     writeEchoValues},
};
static_assert(std::size(kLayouts) == kLayoutCount);

}  // namespace

bool timeTextIsOfTenths(int16_t samplingTime) {
    // Up to 10 s the largest time, 327660 s, is a single within 2^-5 s of
    // its tenths (half a unit of the product and 32766 halves of the
    // step's), inside the 0.05 s that rounds to them; its tenths stay
    // below 10^7, which writeFileTimeTenths writes from the units.
    return sampleTimeIsWholeTenths(samplingTime) || (samplingTime >= 1 && samplingTime <= 100);
}

int layoutIndex(Layout layout) {
    for (int i = 0; i < kLayoutCount; ++i)
        if (kLayouts[i].layout == layout) return i;
    return 0;  // every Layout has a row
}

const LayoutWriters& writersOf(Layout layout) {
    return kLayouts[layoutIndex(layout)];
}

std::optional<Layout> layoutOfNumber(int number) {
    for (const LayoutWriters& row : kLayouts)
        if (static_cast<int>(row.layout) == number) return row.layout;
    return std::nullopt;
}

namespace {

float columnValue(ColumnValue value, const SamplePoint& p) {
    switch (value) {
        case ColumnValue::time:
            return p.timeSec;
        case ColumnValue::temperature:
            return p.temperatureK;
        case ColumnValue::length:
            break;
    }
    return p.lengthUm;
}

}  // namespace

char* writeSampleLine(char* out, const SamplePoint& p, Layout layout) {
    const LayoutWriters& writers = writersOf(layout);
    for (int c = 0; c < writers.columnCount; ++c) {
        if (c > 0) *out++ = writers.separator;
        const LayoutColumn& column = writers.columns[c];
        out = column.write(out, columnValue(column.value, p));
    }
    return put(out, "\r\n");
}

char* writeCommaLine(char* out, const SamplePoint& p) {
    return writeSampleLine(out, p, Layout::comma);
}

char* writeTabLine(char* out, const SamplePoint& p) {
    return writeSampleLine(out, p, Layout::tab);
}

char* writeEchoText(char* out, const SamplePoint& p, Layout layout) {
    return writersOf(layout).writeEcho(out, p);
}

namespace {

constexpr int fieldWidth(const NumTemplate& t) {
    return t.integerPlaces + (t.hasPoint ? 1 : 0) + t.decimalPlaces;
}
// The echo's fields have the file's places, and as many positions or one
// more before the point: a value that fits the file's field shows the same
// digits in the echo's, which only adds the blank.
static_assert(kEchoTimeTemplate.integerPlaces == kFileTimeTemplate.integerPlaces &&
              kEchoTimeTemplate.decimalPlaces == kFileTimeTemplate.decimalPlaces &&
              kEchoTemperatureTemplate.integerPlaces ==
                  kFileTemperatureTemplate.integerPlaces + 1 &&
              kEchoTemperatureTemplate.decimalPlaces == kFileTemperatureTemplate.decimalPlaces &&
              kEchoLengthTemplate.integerPlaces == kFileLengthTemplate.integerPlaces + 1 &&
              kEchoLengthTemplate.decimalPlaces == kFileLengthTemplate.decimalPlaces);
constexpr std::size_t kTimeWidth = fieldWidth(kFileTimeTemplate);
constexpr std::size_t kTemperatureWidth = fieldWidth(kFileTemperatureTemplate);
constexpr std::size_t kLengthWidth = fieldWidth(kFileLengthTemplate);
// A comma line whose three fields fit: none is wider, none starts with "%".
constexpr std::size_t kFittingCommaLine = kTimeWidth + kTemperatureWidth + kLengthWidth + 4;

// Whether the line holds the fields of its sample's echo.
bool holdsEchoFields(Layout layout, std::string_view line) {
    return layout == Layout::comma && line.size() == kFittingCommaLine &&
           line.find('%') == std::string_view::npos;
}

// The echo of a line that holds its fields, after its number's item.
char* writeEchoFields(char* out, std::string_view numberItem, std::string_view line) {
    const char* field = line.data();
    out = put(out, "Nr.=");
    out = put(out, numberItem);
    out = put(out, {field, kTimeWidth});
    field += kTimeWidth + 1;
    out = put(out, "  sec  ");
    out = put(out, {field, kTemperatureWidth});
    field += kTemperatureWidth + 1;
    out = put(out, "  K  ");
    out = put(out, {field, kLengthWidth});
    return put(out, " um");
}

}  // namespace

char* writeEchoOfLine(char* out, const SamplePoint& p, Layout layout, std::string_view line) {
    if (!holdsEchoFields(layout, line)) return writeEchoText(out, p, layout);
    char item[kMaxNumberText];
    const auto size = static_cast<std::size_t>(writePrintItem(item, p.number) - item);
    const std::string_view numberItem(item, size);
    return writeEchoFields(out, numberItem, line);
}

char* LineEchoes::write(char* out, const ReadSample& sample, std::string_view line) {
    if (!holdsEchoFields(layout_, line)) return writeEchoText(out, sample.point(), layout_);
    countTo(sample.number);
    return writeEchoFields(out, {item_, itemSize_}, line);
}

void LineEchoes::countTo(int16_t number) {
    const bool next = itemSize_ != 0 && number_ > 0 && number == number_ + 1;
    number_ = number;
    if (!next) {
        itemSize_ = static_cast<uint8_t>(writePrintItem(item_, number) - item_);
        return;
    }
    // " 1239 " to " 1240 ", " 999 " to " 1000 ": the digits sit between the
    // sign's blank and the item's blank.
    int at = itemSize_ - 2;
    while (at >= 1 && item_[at] == '9') item_[at--] = '0';
    if (at >= 1) {
        ++item_[at];
        return;
    }
    item_[1] = '1';
    item_[itemSize_ - 1] = '0';
    item_[itemSize_++] = ' ';
}

}  // namespace keldran
