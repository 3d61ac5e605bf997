// The entry of the viewer's server module (keldran-viewer): what the program
// loads when a viewer starts. No exception crosses it.
#include <exception>

#include "view/HttpServer.h"

using keldran::view::Answerer;
using keldran::view::HttpLimits;
using keldran::view::HttpServer;

extern "C" {

// 0 with the server bound; 1 with the reason it cannot listen.
__attribute__((visibility("default"))) int keldranBindHttpServer(
    const std::string* host, int port, const HttpLimits* limits, Answerer* answerer,
    std::unique_ptr<HttpServer>* server, std::string* error) {
    try {
        *server = keldran::view::bindHttpServer(*host, port, *limits, std::move(*answerer));
        return 0;
    } catch (const std::exception& e) {
        *error = e.what();
        return 1;
    }
}
}
