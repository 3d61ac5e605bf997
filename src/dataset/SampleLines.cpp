#include "dataset/SampleLines.h"

#include <cstring>
#include <iterator>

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
    out = writeTemplateText(out, p.timeSec, kEchoTimeTemplate);
    out = put(out, " sec ");
    out = writeTemplateText(out, p.temperatureK, kEchoTemperatureTemplate);
    out = put(out, " K ");
    out = writeTemplateText(out, p.lengthUm, kEchoLengthTemplate);
    return put(out, " um");
}

char* writeCommaEcho(char* out, const SamplePoint& p) {
    out = put(out, "Nr.=");
    out = writePrintItem(out, p.number);
    return writeEchoValues(out, p);
}

constexpr LayoutWriters kLayouts[] = {
    {Layout::comma, kCommaHeaderLine, writeCommaLine, writeCommaEcho},
    {Layout::tab, {}, writeTabLine, writeEchoValues},
};

}  // namespace

const LayoutWriters& writersOf(Layout layout) {
    for (const LayoutWriters& row : kLayouts)
        if (row.layout == layout) return row;
    return kLayouts[0];  // every Layout has a row
}

std::optional<Layout> layoutOfNumber(int number) {
    for (const LayoutWriters& row : kLayouts)
        if (static_cast<int>(row.layout) == number) return row.layout;
    return std::nullopt;
}

char* writeCommaLine(char* out, const SamplePoint& p) {
    out = writeTemplateText(out, p.timeSec, kFileTimeTemplate);
    *out++ = ',';
    out = writeTemplateText(out, p.temperatureK, kFileTemperatureTemplate);
    *out++ = ',';
    out = writeTemplateText(out, p.lengthUm, kFileLengthTemplate);
    return put(out, "\r\n");
}

char* writeTabLine(char* out, const SamplePoint& p) {
    out = writeBarePlainText(out, roundedTemperature(p.temperatureK));
    *out++ = '\t';
    out = writeBarePlainText(out, roundedLength(p.lengthUm));
    return put(out, "\r\n");
}

char* writeSampleLine(char* out, const SamplePoint& p, Layout layout) {
    return writersOf(layout).writeLine(out, p);
}

char* writeEchoText(char* out, const SamplePoint& p, Layout layout) {
    return writersOf(layout).writeEcho(out, p);
}

}  // namespace keldran
