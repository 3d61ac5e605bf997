// The picture module's PNG writer: what libpng reads back (through cairo)
// is every pixel of the image, in chunks and a stream that zlib reads whole,
// and a sink that stops fails the picture.
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "plot/PlotFixtures.h"
#include "plot/cairo/PngFile.h"

namespace keldran::plot {
namespace {

// Owns one cairo surface. Copying is deleted because two owners would destroy the same image
// twice.
struct Surface {
    cairo_surface_t* image;
    explicit Surface(int width, int height)
        : image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~Surface() { cairo_surface_destroy(image); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// A plot's kind of image (white, lines, anti-aliased edges), or noise in
// every channel, which compresses worst and so fills the pieces.
void drawPlotLike(cairo_t* cairo, int width, int height) {
    cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0.0, 0x72 / 255.0, 0xB2 / 255.0);
    cairo_set_line_width(cairo, 1.9);
    cairo_move_to(cairo, 0.0, height);
    for (int x = 0; x < width; x += 3)
        cairo_line_to(cairo, x, height * (0.5 + 0.4 * std::sin(x / 40.0)));
    cairo_stroke(cairo);
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    // The 1.9 wide line centred on 10.5 covers 9.55 to 11.45: pixel 10 in full, 9 and 11 in part,
    // which gives the grey edges. At 16 by 16 the width is -5 and the rectangle simply runs the
    // other way.
    cairo_rectangle(cairo, 10.5, 10.5, width - 21.0, height - 21.0);
    cairo_stroke(cairo);
}

// The fixed seed gives the same pixels on every run. cairo needs the flush before its memory is
// touched directly and the mark_dirty after, or it may go on with stale contents.
void fillWithNoise(cairo_surface_t* image) {
    std::mt19937 random(30);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
            // An RGB24 pixel leaves its top byte unused, so 24 random bits fill all three
            // channels.
            const uint32_t pixel = random() & 0xFFFFFF;
            std::memcpy(data + static_cast<ptrdiff_t>(y) * stride + 4 * x, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(image);
}

// Masks the unused top byte as readPng does, so that the two pixel lists can be compared directly.
std::vector<uint32_t> pixelsOf(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
            uint32_t pixel;
            std::memcpy(
                &pixel,
                data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(image) + 4 * x,
                4);
            pixels.push_back(pixel & 0xFFFFFF);
        }
    }
    return pixels;
}

// The sink returns true to ask for more; the pieces are joined in the order they arrive.
std::string pngOf(cairo_surface_t* image) {
    std::string bytes;
    writePng(image, [&](const unsigned char* data, size_t length) {
        bytes.append(reinterpret_cast<const char*>(data), length);
        return true;
    });
    return bytes;
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed, and
    // its ones would overwrite the higher bytes.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// libpng leaves the zlib stream's checksum unread: zlib itself reads the
// chunks' image data whole, checksum included, after each chunk's CRC.
void expectWholeChunksAndStream(const std::string& png, int width, int height) {
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string stream;
    std::vector<std::string> kinds;
    // A chunk is a 4-byte length, a 4-byte kind, the data and a 4-byte CRC: 12 bytes beside the
    // data. An empty one such as IEND is exactly 12 long, so the loop still visits it.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = bigEndian(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string kind = png.substr(at + 4, 4);
        const auto* typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        // The CRC covers the kind and the data but not the length field, hence the start at + 4
        // and the 4 + length bytes.
        EXPECT_EQ(crc32(0, typed, 4 + length), bigEndian(png, at + 8 + length)) << kind;
        if (kind == "IDAT") stream += png.substr(at + 8, length);
        // A run of equal kinds becomes one entry, so the number of IDAT chunks is free, but
        // another kind between them fails the comparison below.
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
        at += 12 + length;
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // A row is one filter byte and three bytes a pixel: 16 by 16 gives 16 * 49 = 784. The spare
    // byte leaves room for a stream that is one byte too long to show it in length.
    std::vector<Bytef> rows(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)) + 1);
    uLongf length = rows.size();
    EXPECT_EQ(uncompress(rows.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                         stream.size()),
              Z_OK);
    EXPECT_EQ(length, rows.size() - 1);
}

TEST(PngFileTest, LibpngReadsBackEveryPixel) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool noise;
    };
    // One piece, a dozen pieces as a plot has, more pieces than wait for
    // the file at once, and pieces of two rows.
    const Case cases[] = {{"smallest", 16, 16, false},
                          {"a plot", 1200, 800, false},
                          {"noise in many pieces", 3001, 220, true},
                          {"wide rows", 30000, 12, true},
                          {"tall and narrow", 17, 3001, false}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        Surface surface(one.width, one.height);
        cairo_t* cairo = cairo_create(surface.image);
        drawPlotLike(cairo, one.width, one.height);
        cairo_destroy(cairo);
        // The noise replaces the whole drawing, so it goes in after the cairo context is done with
        // the surface.
        if (one.noise) fillWithNoise(surface.image);
        const std::string png = pngOf(surface.image);
        expectWholeChunksAndStream(png, one.width, one.height);
        const test::RgbImage read = test::readPng(png);
        EXPECT_EQ(read.width, one.width);
        EXPECT_EQ(read.height, one.height);
        EXPECT_TRUE(read.pixels == pixelsOf(surface.image));
    }
}

TEST(PngFileTest, ASinkThatStopsOrThrowsFailsThePicture) {
    Surface surface(3001, 220);
    fillWithNoise(surface.image);
    const size_t whole = pngOf(surface.image).size();
    // The sink gives up at the first piece that would pass stopAt. 0 stops it at the first bytes,
    // 40 lies just past the signature and the IHDR chunk (8 + 25 = 33), and whole - 1 lets
    // everything but the end through, so a failure at the very last write must be reported too.
    for (size_t stopAt : {size_t{0}, size_t{40}, whole / 2, whole - 1}) {
        for (bool throws : {false, true}) {
            SCOPED_TRACE(std::to_string(stopAt) + (throws ? " throws" : " refuses"));
            size_t taken = 0;
            auto sink = [&](const unsigned char*, size_t length) {
                if (taken + length > stopAt) {
                    if (throws) throw std::runtime_error("full");
                    return false;
                }
                taken += length;
                return true;
            };
            try {
                writePng(surface.image, sink);
                ADD_FAILURE() << "no error";
            } catch (const PictureError& error) {
                // The sink's own exception must not come through: "full" gives way to the message
                // a refusal gets. An exception that is no PictureError is not caught here and
                // fails the test.
                EXPECT_STREQ(error.what(), "writing the PNG: error while writing to output stream");
            }
        }
    }
}

}  // namespace
}  // namespace keldran::plot
