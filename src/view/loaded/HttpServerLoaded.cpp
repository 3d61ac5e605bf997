// Stands for the server in the program: the server is the module
// keldran-viewer, loaded when a viewer starts, so that no other run waits
// for cpp-httplib and the TLS and compression libraries it links. Only the
// plain C of HttpServerApi.h crosses to it.
#include <cctype>
#include <stdexcept>

#include "platform/Modules.h"
#include "view/HttpServer.h"
#include "view/module/HttpServerApi.h"

namespace keldran::view {

namespace {

// The module's functions, typed from their declarations in HttpServerApi.h, so a changed signature
// there changes the pointer types here. `release` frees a server, unlike LoadedServer::release,
// which frees one answer.
struct Entries {
    decltype(&keldranHttpBind) bind;
    decltype(&keldranHttpRun) run;
    decltype(&keldranHttpStop) stop;
    decltype(&keldranHttpFree) release;
};

// Function must be given by the caller and must match the symbol: the cast from a plain address
// checks nothing.
template <class Function>
Function entry(const char* name) {
    std::string error;
    void* address = moduleSymbol("keldran-viewer", name, error);
    if (!address) throw std::runtime_error("cannot load the viewer's module: " + error);
    return reinterpret_cast<Function>(address);
}

const Entries& entries() {
    // Looked up at the first call and kept, even when several threads arrive together. If one
    // lookup throws, nothing is kept and the next call tries again.
    static const Entries loaded{entry<decltype(&keldranHttpBind)>("keldranHttpBind"),
                                entry<decltype(&keldranHttpRun)>("keldranHttpRun"),
                                entry<decltype(&keldranHttpStop)>("keldranHttpStop"),
                                entry<decltype(&keldranHttpFree)>("keldranHttpFree")};
    return loaded;
}

// Copies the bytes, so the result outlives the module's request. A null pointer gives an empty
// string, as std::string must not be built from one.
std::string textOf(const KeldranHttpText& text) {
    return text.bytes ? std::string(text.bytes, text.size) : std::string();
}

// Copies nothing: the result holds only while the string lives unchanged.
KeldranHttpText viewOf(const std::string& text) {
    return {text.data(), text.size()};
}

// An answer and the pairs that point into it, kept until the module is done.
struct HeldAnswer {
    HttpResponse response;
    std::vector<KeldranHttpPair> headers;
};

// Passes calls on to the module's server and takes its requests back through two static functions,
// which find the object again by the context pointer.
class LoadedServer : public HttpServer {
  public:
    LoadedServer(const std::string& host, int port, const HttpLimits& limits, Answerer answerer)
        : answerer_(std::move(answerer)) {
        const KeldranHttpLimits plain{limits.threads,
                                      limits.waitingConnections,
                                      limits.readTimeoutSeconds,
                                      limits.writeTimeoutSeconds,
                                      limits.keepAliveSeconds,
                                      limits.keepAliveRequests,
                                      limits.payloadBytes};
        char error[256] = {};
        // The module keeps `this` as the context, so the object must stay at its address until the
        // server is released. When binding fails server_ is still null, and as the constructor
        // throws, the destructor does not run.
        if (entries().bind(host.c_str(), port, &plain, &LoadedServer::answer,
                           &LoadedServer::release, this, &server_, &port_, error,
                           sizeof error) != 0)
            throw std::runtime_error(error);
    }
    // Runs before the members are destroyed, so answerer_ still exists while the module's server
    // goes away.
    ~LoadedServer() override { entries().release(server_); }

    int port() const override { return port_; }
    bool run() override { return entries().run(server_) == 0; }
    void stop() override { entries().stop(server_); }

  private:
    // Called on the module's worker threads, several at once, so the answerer must bear parallel
    // calls. The request's texts are copied first, as they are valid for this call only.
    static void answer(void* context, const KeldranHttpRequest* request,
                       KeldranHttpAnswer* answer) {
        auto* held = new HeldAnswer;
        try {
            HttpRequest plain;
            plain.method = textOf(request->method);
            plain.path = textOf(request->path);
            for (size_t i = 0; i < request->query_count; ++i)
                plain.query.emplace(textOf(request->query[i].name),
                                    textOf(request->query[i].value));
            for (size_t i = 0; i < request->header_count; ++i) {
                std::string name = textOf(request->headers[i].name);
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Names differing only in case meet here, and emplace keeps the first: "X-A: 1"
                // then "x-a: 2" leaves "x-a" with 1. The query above keeps repeated names.
                plain.headers.emplace(name, textOf(request->headers[i].value));
            }
            held->response = static_cast<LoadedServer*>(context)->answerer_(plain);
        } catch (...) {
            held->response = errorResponse(500, "the viewer could not answer");
        }
        // Done only once the response is final, since the pairs point into its strings. Held on
        // the heap, those strings stay in place until release() gets the same pointer back as
        // owner.
        for (const auto& [name, value] : held->response.headers)
            held->headers.push_back({viewOf(name), viewOf(value)});
        *answer = {held->response.status,       viewOf(held->response.contentType),
                   viewOf(held->response.body), held->headers.data(),
                   held->headers.size(),        held};
    }

    // The module calls this after copying the answer; every pointer in it is dead afterwards.
    static void release(void*, KeldranHttpAnswer* answer) {
        delete static_cast<HeldAnswer*>(answer->owner);
    }

    Answerer answerer_;
    KeldranHttpServer* server_ = nullptr;
    // Set by the bind to the port really taken, also when port 0 was asked for.
    int port_ = -1;
};

}  // namespace

std::unique_ptr<HttpServer> bindHttpServer(const std::string& host, int port,
                                           const HttpLimits& limits, Answerer answerer) {
    return std::make_unique<LoadedServer>(host, port, limits, std::move(answerer));
}

}  // namespace keldran::view
