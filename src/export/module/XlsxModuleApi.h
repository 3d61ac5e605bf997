/* The interface of the workbook module (keldran-xlsx): plain C, because the
   program and the module each link a C++ runtime of their own. The program
   lends the module its cells and a place to write; the module writes the
   workbook and says in the result why it could not. Nothing is kept by the
   module after the call, and no exception leaves it. */
#ifndef KELDRAN_EXPORT_MODULE_XLSX_MODULE_API_H
#define KELDRAN_EXPORT_MODULE_XLSX_MODULE_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* UTF-8 bytes and their count; zero bytes are part of the text. */
typedef struct KeldranXlsxText {
    const char* bytes;
    size_t size;
} KeldranXlsxText;

enum KeldranXlsxCellKind {
    KELDRAN_XLSX_EMPTY = 0,
    KELDRAN_XLSX_NUMBER = 1,
    KELDRAN_XLSX_TEXT = 2,
    KELDRAN_XLSX_BOOLEAN = 3
};

typedef struct KeldranXlsxCell {
    int kind; /* a KeldranXlsxCellKind */
    double number;
    KeldranXlsxText text;
    int boolean;
} KeldranXlsxCell;

/* One sample: the six columns of the data sheet. */
typedef struct KeldranXlsxDataRow {
    double values[6];
} KeldranXlsxDataRow;

typedef struct KeldranXlsxMetadataRow {
    KeldranXlsxText name;
    KeldranXlsxCell value;
    KeldranXlsxText unit;
} KeldranXlsxMetadataRow;

typedef struct KeldranXlsxWorkbook {
    KeldranXlsxText data_headings[6];
    const KeldranXlsxDataRow* data_rows;
    size_t data_row_count;
    int has_strain; /* 0: the sixth column stays empty */
    KeldranXlsxText chart_x_title;
    KeldranXlsxText chart_y_title;
    const KeldranXlsxMetadataRow* metadata_rows;
    size_t metadata_row_count;
} KeldranXlsxWorkbook;

/* Where the workbook goes. The module opens output_path and writes the
   whole file there. Its parts before they are zipped stay in memory up to
   parts_in_memory bytes in all, then go to files from open_scratch (a
   descriptor open for reading and writing with no name, or minus an
   errno). With no open_scratch, or where the library is linked in
   statically (Windows), they all go to scratch_directory. */
typedef struct KeldranXlsxTarget {
    const char* output_path;
    const char* scratch_directory;
    int (*open_scratch)(void* host);
    void* host;
    size_t parts_in_memory;
} KeldranXlsxTarget;

enum KeldranXlsxStatus {
    KELDRAN_XLSX_WRITTEN = 0,
    KELDRAN_XLSX_HOST_FAILURE = 1,    /* a file could not be made or written: see host_error */
    KELDRAN_XLSX_LIBRARY_FAILURE = 2, /* the library refused the content */
    KELDRAN_XLSX_INTERNAL_FAILURE = 3 /* out of memory, or a fault of the module */
};

typedef struct KeldranXlsxResult {
    int status;        /* a KeldranXlsxStatus */
    int host_error;    /* the errno of the failed file operation, else 0 */
    char message[256]; /* why, in English, ending in a zero byte; "" when written */
} KeldranXlsxResult;

/* The one entry; the program finds it by this name. */
#define KELDRAN_XLSX_WRITE_SYMBOL "keldran_xlsx_write"
typedef void KeldranXlsxWrite(const KeldranXlsxWorkbook* workbook, const KeldranXlsxTarget* target,
                              KeldranXlsxResult* result);

#ifdef __cplusplus
}
#endif

#endif
