#include "plot/cairo/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plot/cairo/PictureThreads.h"

namespace keldran::plot {
namespace {

// What the callbacks share with the writer; plain, as libpng leaves by longjmp.
struct PngTarget {
    const PictureSink* sink;
    bool sinkStopped = false;
    char reason[200] = "";
};

void takeBytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    bool taken = false;
    try {
        taken = (*target->sink)(bytes, length);
    } catch (...) {
    }
    if (!taken) {
        target->sinkStopped = true;
        png_error(png, "the output stopped");
    }
}

void flushNothing(png_structp) {}

[[noreturn]] void failWith(png_structp png, png_const_charp message) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    snprintf(target->reason, sizeof target->reason, "%s", message);
    png_longjmp(png, 1);
}

void warnNothing(png_structp, png_const_charp) {}

// The libpng calls, each returning false where libpng failed; nothing
// here has a destructor for the longjmp to skip.
bool writeHeader(png_structp png, png_infop info, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    return true;
}

bool writeChunk(png_structp png, const char* type, const unsigned char* bytes, size_t length) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(type), bytes, length);
    return true;
}

// Rows of a plot are mostly white or repeat the row above: the Up filter
// and zlib's run-length strategy at level 1 make them small quickly.
constexpr unsigned char kUpFilter = 2;
constexpr int kLevel = 1;
// About this many bytes of rows make a piece of the image, compressed on
// its own: a dozen pieces for a plot, each a stream that ends on a whole
// byte (a sync flush) but the last, so that their bytes follow each other
// as one stream. At most kAhead pieces wait for the file at once, which
// bounds the memory whatever the image.
constexpr int kPieceBytes = 1 << 18;
constexpr int kAhead = 8;

struct Image {
    const unsigned char* data;
    int width;
    int height;
    int stride;
};

// One piece's compressed bytes and the checksum of what they hold.
struct Piece {
    std::vector<unsigned char> bytes;
    uLong adler = 0;
    size_t length = 0;
    bool failed = false;
};

// A row as PNG's filtered RGB: cairo's RGB24 pixels are 32-bit 0x00RRGGBB
// on every host, less the row above's, byte by byte.
void filterRow(const Image& image, int y, unsigned char* out) {
    const unsigned char* row = image.data + static_cast<ptrdiff_t>(y) * image.stride;
    const unsigned char* above = y > 0 ? row - image.stride : nullptr;
    *out++ = kUpFilter;
    for (int x = 0; x < image.width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        uint32_t up = 0;
        if (above) std::memcpy(&up, above + 4 * x, 4);
        *out++ = static_cast<unsigned char>((pixel >> 16) - (up >> 16));
        *out++ = static_cast<unsigned char>((pixel >> 8) - (up >> 8));
        *out++ = static_cast<unsigned char>(pixel - up);
    }
}

Piece compressRows(const Image& image, int top, int bottom, bool last) {
    Piece piece;
    z_stream stream{};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK) {
        piece.failed = true;
        return piece;
    }
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(image.width);
    std::vector<unsigned char> row(rowBytes);
    unsigned char out[1 << 14];
    piece.adler = adler32(0, nullptr, 0);
    bool fine = true;
    for (int y = top; y < bottom && fine; ++y) {
        filterRow(image, y, row.data());
        piece.adler = adler32(piece.adler, row.data(), static_cast<uInt>(rowBytes));
        piece.length += rowBytes;
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(rowBytes);
        const int flush = y + 1 < bottom ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            const int status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) fine = false;
            piece.bytes.insert(piece.bytes.end(), out, out + (sizeof out - stream.avail_out));
        } while (fine && stream.avail_out == 0);
    }
    deflateEnd(&stream);
    piece.failed = !fine;
    return piece;
}

// The pieces, compressed by whichever thread is free, handed to the writer
// in their order.
class Pieces {
  public:
    Pieces(const Image& image, int rowsPerPiece)
        : image_(image),
          rows_(rowsPerPiece),
          count_((image.height + rowsPerPiece - 1) / rowsPerPiece),
          done_(static_cast<size_t>(count_)) {}

    int count() const { return count_; }

    // A helper's part: pieces until none is left or the writer stops.
    void help() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold,
                          [&] { return stopped_ || next_ >= count_ || next_ < taken_ + kAhead; });
            if (stopped_ || next_ >= count_) return;
            compressNext(hold);
        }
    }

    // The writer's: piece `index` once it is made, compressing others
    // meanwhile. Empty once stop() was called.
    std::optional<Piece> take(int index) {
        std::unique_lock<std::mutex> hold(lock_);
        while (!done_[static_cast<size_t>(index)]) {
            if (next_ < count_ && next_ < index + kAhead) {
                compressNext(hold);
            } else {
                changed_.wait(hold);
            }
        }
        std::optional<Piece> piece = std::move(done_[static_cast<size_t>(index)]);
        done_[static_cast<size_t>(index)].reset();
        taken_ = index + 1;
        changed_.notify_all();
        return piece;
    }

    void stop() {
        std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
        changed_.notify_all();
    }

  private:
    void compressNext(std::unique_lock<std::mutex>& hold) {
        const int index = next_++;
        hold.unlock();
        const int top = index * rows_;
        Piece piece;
        try {
            piece = compressRows(image_, top, std::min(top + rows_, image_.height),
                                 index + 1 == count_);
        } catch (const std::bad_alloc&) {
            piece.failed = true;
        }
        hold.lock();
        done_[static_cast<size_t>(index)] = std::move(piece);
        changed_.notify_all();
    }

    const Image image_;
    const int rows_;
    const int count_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::optional<Piece>> done_;
    int next_ = 0;
    int taken_ = 0;
    bool stopped_ = false;
};

void bigEndian(uLong value, unsigned char* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// The zlib stream of the pieces, in IDAT chunks: its header, the pieces'
// deflate bytes, the checksum of all they hold. False when libpng or zlib
// failed.
bool writeImageData(png_structp png, Pieces& pieces, bool& outOfMemory) {
    const unsigned char header[2] = {0x78, 0x01};  // deflate, 32 KB window, fastest
    if (!writeChunk(png, "IDAT", header, sizeof header)) return false;
    uLong adler = adler32(0, nullptr, 0);
    for (int i = 0; i < pieces.count(); ++i) {
        std::optional<Piece> piece = pieces.take(i);
        if (!piece || piece->failed) {
            outOfMemory = true;
            return false;
        }
        adler = adler32_combine(adler, piece->adler, static_cast<z_off_t>(piece->length));
        if (!piece->bytes.empty() &&
            !writeChunk(png, "IDAT", piece->bytes.data(), piece->bytes.size()))
            return false;
    }
    unsigned char checksum[4];
    bigEndian(adler, checksum);
    return writeChunk(png, "IDAT", checksum, sizeof checksum) &&
           writeChunk(png, "IEND", nullptr, 0);
}

}  // namespace

void writePng(cairo_surface_t* image, const PictureSink& sink) {
    const Image pixels{cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
                       cairo_image_surface_get_height(image),
                       cairo_image_surface_get_stride(image)};
    PngTarget target{&sink};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, failWith, warnNothing);
    if (!png) throw PictureError("writing the PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &target, takeBytes, flushNothing);
    bool outOfMemory = !info;
    bool written = false;
    std::optional<Pieces> made;
    try {
        made.emplace(pixels, std::max(1, kPieceBytes / (1 + 3 * pixels.width)));
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (made && info && writeHeader(png, info, pixels.width, pixels.height)) {
        Pieces& pieces = *made;
        std::vector<std::thread> helpers;
        const unsigned threads = std::min<unsigned>(pictureThreads(), pieces.count());
        try {
            helpers.reserve(threads);
            for (unsigned i = 1; i < threads; ++i)
                helpers.emplace_back([&pieces] { pieces.help(); });
        } catch (const std::exception&) {
            // fewer helpers: the writer compresses what they leave
        }
        written = writeImageData(png, pieces, outOfMemory);
        pieces.stop();
        for (std::thread& helper : helpers) helper.join();
    }
    png_destroy_write_struct(&png, &info);
    if (written) return;
    // The reason cairo's own writer gave, which the messages keep.
    if (target.sinkStopped)
        throw PictureError("writing the PNG: error while writing to output stream");
    throw PictureError(std::string("writing the PNG: ") +
                       (outOfMemory ? "out of memory" : target.reason));
}

}  // namespace keldran::plot
