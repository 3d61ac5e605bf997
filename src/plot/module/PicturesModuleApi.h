/* The boundary of the picture module (keldran-pictures), which draws PNG and
 * PDF with cairo. The program and the module may each carry their own C++
 * runtime, so only C crosses: plain structs, pointers with lengths, a
 * status and a message buffer. Nothing the module is given is kept after a
 * call returns, and no exception leaves it. */
#ifndef KELDRAN_PICTURES_MODULE_API_H
#define KELDRAN_PICTURES_MODULE_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* UTF-8, not terminated. */
typedef struct KeldranPictureText {
    const char* bytes;
    size_t length;
} KeldranPictureText;

typedef struct KeldranPictureSeries {
    KeldranPictureText label;
    int colourIndex;
    const double* x; /* `count` values each */
    const double* y;
    size_t count;
} KeldranPictureSeries;

/* y = slope x + intercept from xFrom to xTo. */
typedef struct KeldranPictureLine {
    double slope;
    double intercept;
    double xFrom;
    double xTo;
} KeldranPictureLine;

typedef struct KeldranPictureCte {
    double xFrom;
    double xTo;
    KeldranPictureLine fit;
    KeldranPictureText label;
} KeldranPictureCte;

typedef struct KeldranPictureTg {
    KeldranPictureLine below;
    KeldranPictureLine above;
    double x;
    double y;
    KeldranPictureText label;
    int colourIndex; /* the label's palette colour; black when < 0 */
} KeldranPictureTg;

typedef struct KeldranPicturePlot {
    KeldranPictureText title;
    KeldranPictureText xTitle;
    KeldranPictureText yTitle;
    const KeldranPictureSeries* series;
    size_t seriesCount;
    const KeldranPictureCte* cteRanges;
    size_t cteCount;
    const KeldranPictureTg* glassTransitions;
    size_t tgCount;
} KeldranPicturePlot;

enum { KELDRAN_PICTURE_PNG = 1, KELDRAN_PICTURE_PDF = 2 };

enum {
    KELDRAN_PICTURE_DONE = 0,
    KELDRAN_PICTURE_FAILED = 1,  /* the message says why */
    KELDRAN_PICTURE_BAD_SIZE = 2 /* or an unknown format */
};

/* Takes the next bytes of the file; returns 0 to go on, anything else to
 * stop the picture (which then fails). */
typedef int KeldranPictureSink(void* context, const unsigned char* bytes, size_t length);

/* Gives the points of the plot's series `index`, whole: `count` values at
 * `x` and at `y`, which hold until the next call or the end of the picture.
 * Returns 0 to go on, anything else to stop the picture (which then fails). */
typedef int KeldranPictureCurve(void* context, size_t index, const double** x, const double** y,
                                size_t* count);

/* Draws the plot as a width x height PNG (pixels) or PDF (points), passing
 * the file to `sink` as it is made. With a `curve`, each series' points come
 * from it as the series is drawn, once and in order, and the plot's series
 * hold only the points that set the extent (or more), so that no caller
 * needs every curve at once; without, from the plot's series. On failure the
 * reason is written into `message` (cut to messageSize - 1 bytes and
 * terminated). Entry point "keldranDrawPicture". */
typedef int KeldranDrawPicture(const KeldranPicturePlot* plot, KeldranPictureCurve* curve,
                               void* curveContext, int format, int width, int height,
                               KeldranPictureSink* sink, void* sinkContext, char* message,
                               size_t messageSize);

/* Characters of the UTF-8 text that no font of the pictures has; -1 when it
 * cannot be told. Entry point "keldranMissingGlyphCount". */
typedef int KeldranMissingGlyphCount(const char* text, size_t length);

/* Frees the process-wide font caches; no text may be drawn after it. Entry
 * point "keldranReleasePictureFonts". */
typedef void KeldranReleasePictureFonts(void);

#ifdef __cplusplus
}
#endif

#endif
