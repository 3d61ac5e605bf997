// Stands for view/HttpServer.cpp in the program: the server is the module
// keldran-viewer, loaded when a viewer starts, so that no other run waits
// for cpp-httplib and the TLS and compression libraries it links.
#include <stdexcept>

#include "platform/Modules.h"
#include "view/HttpServer.h"

namespace keldran::view {

std::unique_ptr<HttpServer> bindHttpServer(const std::string& host, int port,
                                           const HttpLimits& limits, Answerer answerer) {
    using Bind = int(const std::string*, int, const HttpLimits*, Answerer*,
                     std::unique_ptr<HttpServer>*, std::string*);
    std::string error;
    void* address = moduleSymbol("keldran-viewer", "keldranBindHttpServer", error);
    if (!address) throw std::runtime_error("cannot load the viewer's module: " + error);
    std::unique_ptr<HttpServer> server;
    if (reinterpret_cast<Bind*>(address)(&host, port, &limits, &answerer, &server, &error) != 0)
        throw std::runtime_error(error);
    return server;
}

}  // namespace keldran::view
