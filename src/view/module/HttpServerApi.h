/* The interface of the viewer's server module (keldran-viewer): plain C,
   because the program and the module each link a C++ runtime of their own.
   The module owns the sockets and threads; for each request it calls the
   program's answerer, copies the answer and hands it back to be released.
   No exception crosses it. */
#ifndef KELDRAN_VIEW_MODULE_HTTP_SERVER_API_H
#define KELDRAN_VIEW_MODULE_HTTP_SERVER_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes and their count; zero bytes are part of the text. */
typedef struct KeldranHttpText {
    const char* bytes;
    size_t size;
} KeldranHttpText;

typedef struct KeldranHttpPair {
    KeldranHttpText name;
    KeldranHttpText value;
} KeldranHttpPair;

/* Valid for the call of the answerer only. */
typedef struct KeldranHttpRequest {
    KeldranHttpText method;
    KeldranHttpText path; /* percent-decoded, without the query */
    const KeldranHttpPair* query;
    size_t query_count;
    const KeldranHttpPair* headers; /* names as the client spelled them */
    size_t header_count;
} KeldranHttpRequest;

/* Filled by the answerer; its texts stay valid until the release. */
typedef struct KeldranHttpAnswer {
    int status;
    KeldranHttpText content_type;
    KeldranHttpText body;
    const KeldranHttpPair* headers;
    size_t header_count;
    void* owner; /* the program's, for the release */
} KeldranHttpAnswer;

typedef void (*KeldranHttpAnswerer)(void* context, const KeldranHttpRequest* request,
                                    KeldranHttpAnswer* answer);
typedef void (*KeldranHttpRelease)(void* context, KeldranHttpAnswer* answer);

typedef struct KeldranHttpLimits {
    int threads;
    int waiting_connections; /* accepted, waiting for a thread; then accepting waits */
    int read_timeout_seconds;
    int write_timeout_seconds;
    int keep_alive_seconds;
    int keep_alive_requests;
    size_t payload_bytes;
} KeldranHttpLimits;

typedef struct KeldranHttpServer KeldranHttpServer;

/* Binds host:port (0: a free one). 0 with *server and *bound_port set; 1
   with the reason in error (NUL-ended, at most error_size bytes). */
int keldranHttpBind(const char* host, int port, const KeldranHttpLimits* limits,
                    KeldranHttpAnswerer answerer, KeldranHttpRelease release, void* context,
                    KeldranHttpServer** server, int* bound_port, char* error, size_t error_size);
/* Serves until keldranHttpStop; 0, or 1 when listening failed. */
int keldranHttpRun(KeldranHttpServer* server);
/* From any thread; a stop before the serving loop runs waits for it. */
void keldranHttpStop(KeldranHttpServer* server);
void keldranHttpFree(KeldranHttpServer* server);

#ifdef __cplusplus
}
#endif

#endif
