/*
 * Writes a plot as SVG text. Each drawing call appends markup to one buffer, out_, and passOn()
 * hands that buffer to the sink once it is large enough; without a sink it grows until finish()
 * returns it. Text is cleaned before it is measured or written, and measuring and drawing share
 * lineOf(), so a box sized by measureText() matches the layout drawText() assumes. Calls follow a
 * fixed order: the constructor opens the document, each beginClip() needs its endClip(), and
 * finish() closes the root element last.
 */
#include "plot/SvgCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "codepage/ScreenGlyphs.h"
#include "plot/GlyphWidths.h"
#include "plot/PictureBackends.h"
#include "plot/PictureDrawing.h"
#include "plot/PlotText.h"

namespace keldran::plot {
namespace {

// The family list of the PNG and PDF pictures, in CSS's spelling.
constexpr const char* kFontFamily =
    "'DejaVu Sans', IPAPGothic, IPAGothic, 'Noto Sans CJK JP', sans-serif";

// A character no table has: a full em of the Japanese font when terminals
// show it wide (kanji and the like), the width of a DejaVu digit otherwise.
constexpr GlyphWidth kWideGlyph{0, 2048, 2048, GlyphFont::Ipa};
constexpr GlyphWidth kNarrowGlyph{0, 1303, 1425, GlyphFont::DejaVu};

// The binary search relies on kGlyphWidths being in ascending order of code point. A character
// absent from it still gets a width, from the wide or the narrow fallback.
const GlyphWidth& glyphOf(char32_t codePoint, std::string_view utf8) {
    const GlyphWidth* end = kGlyphWidths + kGlyphWidthCount;
    const GlyphWidth* found =
        std::lower_bound(kGlyphWidths, end, codePoint,
                         [](const GlyphWidth& entry, char32_t cp) { return entry.codePoint < cp; });
    if (found != end && found->codePoint == codePoint) return *found;
    return isSurelyWide(utf8) ? kWideGlyph : kNarrowGlyph;
}

// A line of text as a font fallback lays it out: each character in the
// first font that has it, a space in the font of the text around it, the
// line as high as the highest of the fonts used.
struct TextLine {
    double width = 0.0;  // in em
    FontLine line = kDejaVuLine;
};

TextLine lineOf(std::string_view clean, bool bold) {
    TextLine text;
    bool dejaVu = false;
    bool ipa = false;
    size_t length = 0;
    for (size_t at = 0; at < clean.size(); at += length) {
        char32_t codePoint = firstCodePoint(clean.substr(at), length);
        const GlyphWidth& glyph = glyphOf(codePoint, clean.substr(at, length));
        text.width += (bold ? glyph.bold : glyph.regular) / kGlyphUnitsPerEm;
        // A space adds its width but does not count as a use of its font, so Japanese text with
        // spaces keeps the IPA line.
        if (codePoint == ' ') continue;
        dejaVu = dejaVu || glyph.font == GlyphFont::DejaVu;
        ipa = ipa || glyph.font == GlyphFont::Ipa;
    }
    // One DejaVu character is enough to keep the default line, and a text of spaces alone keeps it
    // too.
    if (ipa && !dejaVu) text.line = kIpaLine;
    return text;
}

// Character data and attribute values: the markup characters as entities,
// and the two noncharacters XML refuses (cleaned text has no others) as
// U+FFFD.
void appendEscaped(std::string& out, std::string_view clean) {
    for (size_t at = 0; at < clean.size(); ++at) {
        char ch = clean[at];
        if (ch == '&') {
            out += "&amp;";
        } else if (ch == '<') {
            out += "&lt;";
        } else if (ch == '>') {
            out += "&gt;";
        } else if (ch == '"') {
            out += "&quot;";
        } else if (clean.compare(at, 3, "\xEF\xBF\xBE") == 0 ||
                   clean.compare(at, 3, "\xEF\xBF\xBF") == 0) {
            out += "\xEF\xBF\xBD";
            // With the loop's own increment this skips all three bytes of the character.
            at += 2;
        } else {
            out += ch;
        }
    }
}

// Enough text to pass on at once, and no more than a curve's path beyond it.
constexpr size_t kPassedOnAt = 256 * 1024;

}  // namespace

SvgCanvas::SvgCanvas(int width, int height, std::string_view title, const PictureSink* sink)
    : sink_(sink) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    out_ += " width=\"" + std::to_string(width) + "px\" height=\"" + std::to_string(height) +
            "px\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\"";
    out_ += " font-family=\"";
    out_ += kFontFamily;
    // Preserve keeps runs of spaces in labels, which SVG would otherwise collapse into one.
    out_ += "\" xml:space=\"preserve\">\n";
    std::string clean = cleanText(title);
    if (!clean.empty()) {
        out_ += "<title>";
        appendEscaped(out_, clean);
        out_ += "</title>\n";
    }
}

std::string SvgCanvas::finish() {
    out_ += "</svg>\n";
    // A threshold of 0 sends whatever is left, however short.
    passOn(0);
    return std::move(out_);
}

// The text so far to the sink, once there is enough of it.
void SvgCanvas::passOn(size_t atLeast) {
    if (!sink_ || out_.empty() || out_.size() < atLeast) return;
    // A false from the sink ends the drawing with an exception out of whichever canvas call got
    // here; the buffer is emptied only after the sink accepted it.
    if (!(*sink_)(reinterpret_cast<const unsigned char*>(out_.data()), out_.size()))
        throw PictureError("the SVG's output stopped");
    out_.clear();
}

// Hundredths of a unit, without trailing zeros: "12.5", "-3", "0.07".
// Integer arithmetic only, so that every host writes the same digits.
void SvgCanvas::number(double value) {
    if (!std::isfinite(value)) value = 0.0;
    // The clamp keeps the product within 1e14 either way, which long long holds easily. 12.5
    // becomes 1250, then 12 and a fraction of 50, whose second digit is dropped.
    long long hundredths = std::llround(std::clamp(value, -1e12, 1e12) * 100.0);
    // The sign is tested after rounding, so -0.004 is written as 0 rather than -0.
    if (hundredths < 0) {
        out_ += '-';
        hundredths = -hundredths;
    }
    out_ += std::to_string(hundredths / 100);
    int fraction = static_cast<int>(hundredths % 100);
    // The two digits are written separately, so a fraction of 7 keeps its leading zero: .07.
    if (fraction != 0) {
        out_ += '.';
        out_ += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out_ += static_cast<char>('0' + fraction % 10);
    }
}

void SvgCanvas::attribute(const char* name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    number(value);
    out_ += '"';
}

void SvgCanvas::colourAttribute(const char* name, const Rgb& colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += ' ';
    out_ += name;
    out_ += "=\"#";
    for (double channel : {colour.red, colour.green, colour.blue}) {
        // Rounding undoes the palette's division by 255: 0x72 / 255.0 comes back as 114 and is
        // written as 72.
        long level = std::lround(std::clamp(channel, 0.0, 1.0) * 255.0);
        out_ += kHex[level / 16];
        out_ += kHex[level % 16];
    }
    out_ += '"';
}

void SvgCanvas::pathData(const Path& path) {
    out_ += " d=\"";
    // Any kind but Line would do: it makes a Line in first place write its letter.
    Path::Kind last = Path::Kind::Rectangle;
    for (const Path::Step& step : path.steps()) {
        switch (step.kind) {
            case Path::Kind::Move:
            case Path::Kind::Line:
                // Consecutive Line steps share one L, but each Move needs its own M, as SVG reads
                // extra pairs after an M as lines. A move to (0, 0) and lines to (10, 5) and (20,
                // 5) give M0 0L10 5 20 5.
                if (step.kind != last || step.kind == Path::Kind::Move) {
                    out_ += step.kind == Path::Kind::Move ? 'M' : 'L';
                } else {
                    out_ += ' ';
                }
                number(step.x);
                out_ += ' ';
                number(step.y);
                break;
            case Path::Kind::Rectangle:
                out_ += 'M';
                number(step.x);
                out_ += ' ';
                number(step.y);
                out_ += 'H';
                number(step.x + step.width);
                out_ += 'V';
                number(step.y + step.height);
                out_ += 'H';
                number(step.x);
                out_ += 'Z';
                break;
            case Path::Kind::Circle:
                // Two half turns: one arc command cannot close a circle.
                out_ += 'M';
                // Here width holds the radius. From the rightmost point the arcs run to the
                // leftmost and back: centre (50, 20) and radius 4 give a start at 54 20, an arc to
                // 46 20 and one to 54 20.
                number(step.x + step.width);
                out_ += ' ';
                number(step.y);
                for (double side : {-1.0, 1.0}) {
                    out_ += 'A';
                    number(step.width);
                    out_ += ' ';
                    number(step.width);
                    out_ += " 0 1 0 ";
                    number(step.x + side * step.width);
                    out_ += ' ';
                    number(step.y);
                }
                out_ += 'Z';
                break;
        }
        last = step.kind;
    }
    out_ += '"';
}

void SvgCanvas::fillAttributes(const Paint& paint) {
    colourAttribute("fill", paint.colour);
    // SVG's default opacity is 1, so the attribute is needed only below that.
    if (paint.alpha < 1.0) attribute("fill-opacity", paint.alpha);
}

void SvgCanvas::penAttributes(const Pen& pen) {
    colourAttribute("stroke", pen.paint.colour);
    if (pen.paint.alpha < 1.0) attribute("stroke-opacity", pen.paint.alpha);
    attribute("stroke-width", pen.width);
    if (pen.cap == LineCap::Round) out_ += " stroke-linecap=\"round\"";
    // cairo's mitre limit, not SVG's 4.
    out_ += pen.roundJoins ? " stroke-linejoin=\"round\"" : " stroke-miterlimit=\"10\"";
    // A dash length of 0 means a solid line.
    if (pen.dashOn > 0.0) {
        out_ += " stroke-dasharray=\"";
        number(pen.dashOn);
        out_ += ' ';
        number(pen.dashOff);
        out_ += '"';
    }
}

TextExtent SvgCanvas::measureText(std::string_view text, const TextStyle& style) {
    std::string clean = cleanText(text);
    TextLine line = lineOf(clean, style.bold);
    return TextExtent{line.width * style.size, (line.line.ascent + line.line.descent) * style.size,
                      clean.empty()};
}

void SvgCanvas::paintAll(const Rgb& colour) {
    out_ += "<rect width=\"100%\" height=\"100%\"";
    colourAttribute("fill", colour);
    out_ += "/>\n";
    passOn(kPassedOnAt);
}

void SvgCanvas::fill(const Path& path, const Paint& paint) {
    if (path.empty()) return;
    out_ += "<path";
    pathData(path);
    fillAttributes(paint);
    out_ += "/>\n";
    passOn(kPassedOnAt);
}

void SvgCanvas::stroke(const Path& path, const Pen& pen) {
    if (path.empty()) return;
    out_ += "<path";
    pathData(path);
    // Without this, SVG would fill the path in black.
    out_ += " fill=\"none\"";
    penAttributes(pen);
    out_ += "/>\n";
    passOn(kPassedOnAt);
}

// One element serves both: SVG paints the fill first and the stroke over it.
void SvgCanvas::fillAndStroke(const Path& path, const Paint& paint, const Pen& pen) {
    if (path.empty()) return;
    out_ += "<path";
    pathData(path);
    fillAttributes(paint);
    penAttributes(pen);
    out_ += "/>\n";
    passOn(kPassedOnAt);
}

void SvgCanvas::drawText(std::string_view text, const TextStyle& style, const TextPlace& place,
                         const Rgb& colour) {
    std::string clean = cleanText(text);
    if (clean.empty()) return;
    TextLine line = lineOf(clean, style.bold);
    double width = line.width * style.size;
    // A yAlign of 0 puts the top of the line at the place, 1 its bottom. With ascent 0.9, descent
    // 0.3, size 10 and yAlign 0.5, top is -6 and the baseline lies 3 below the place.
    double top = -(line.line.ascent + line.line.descent) * style.size * place.yAlign;
    double baseline = top + line.line.ascent * style.size;
    // The anchor keeps centred and right-aligned text in place whatever
    // widths the renderer's fonts have.
    const char* anchor = place.xAlign == 0.5 ? "middle" : place.xAlign == 1.0 ? "end" : nullptr;
    // Other alignments have no anchor and shift the start by the measured width; 0 leaves it at
    // the place.
    double x = anchor ? 0.0 : -width * place.xAlign;
    out_ += "<text";
    if (place.turned) {
        // The origin moves to the place first and is then rotated, so x and baseline count along
        // the turned axes and the text reads upwards.
        out_ += " transform=\"translate(";
        number(place.x);
        out_ += ' ';
        number(place.y);
        out_ += ") rotate(-90)\"";
        attribute("x", x);
        attribute("y", baseline);
    } else {
        attribute("x", place.x + x);
        attribute("y", place.y + baseline);
    }
    attribute("font-size", style.size);
    if (style.bold) out_ += " font-weight=\"bold\"";
    if (anchor) {
        out_ += " text-anchor=\"";
        out_ += anchor;
        out_ += '"';
    }
    colourAttribute("fill", colour);
    out_ += '>';
    appendEscaped(out_, clean);
    out_ += "</text>\n";
    passOn(kPassedOnAt);
}

void SvgCanvas::beginClip(const Rect& box) {
    // Counting up before use gives each clip its own id, clip1 onwards, so that a group's url()
    // reference finds its own box.
    std::string id = "clip" + std::to_string(++clips_);
    out_ += "<clipPath id=\"" + id + "\"><rect";
    attribute("x", box.left);
    attribute("y", box.top);
    attribute("width", box.width());
    attribute("height", box.height());
    // The group stays open: what is drawn next falls inside it until endClip() closes it.
    out_ += "/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
}

void SvgCanvas::endClip() {
    out_ += "</g>\n";
    passOn(kPassedOnAt);
}

std::string svgPicture(const PlotDescription& plot, PictureSize size, const CurveSource& curves,
                       const PictureSink* sink) {
    SvgCanvas canvas(size.width, size.height, plot.title, sink);
    drawPlot(canvas, plot, curves, size.width, size.height);
    // With a sink, this passes on the last part and returns an empty string.
    return canvas.finish();
}

}  // namespace keldran::plot
