// The HTTP server under the viewer: cpp-httplib, built as the module
// keldran-viewer (view/module/), which the program loads when a viewer
// starts, so that no other run loads the library and its TLS and compression
// libraries. Every request goes to one answering function.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "view/HttpExchange.h"

namespace keldran::view {

// Bounds on what clients may take: threads and waiting connections,
// request size and time, kept-alive connections.
struct HttpLimits {
    int threads = 8;
    int waitingConnections = 64;  // accepted, waiting for a thread; then accepting waits
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 30;
    int keepAliveSeconds = 2;
    int keepAliveRequests = 20;
    size_t payloadBytes = 64 * 1024;
};

using Answerer = std::function<HttpResponse(const HttpRequest&)>;

class HttpServer {
  public:
    virtual ~HttpServer() = default;
    virtual int port() const = 0;
    // Serves until stop(); returns false when listening failed.
    virtual bool run() = 0;
    // From any thread: ends run() once the connections open finish.
    virtual void stop() = 0;
};

// Binds host:port (0: a free one). Throws std::runtime_error with the
// reason when it cannot.
std::unique_ptr<HttpServer> bindHttpServer(const std::string& host, int port,
                                           const HttpLimits& limits, Answerer answerer);

}  // namespace keldran::view
