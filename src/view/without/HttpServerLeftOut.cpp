// Stands for view/HttpServer.cpp in a build without cpp-httplib (Windows,
// for now): `keldran view` says so instead of listening.
#include <stdexcept>

#include "view/HttpServer.h"

namespace keldran::view {

std::unique_ptr<HttpServer> bindHttpServer(const std::string&, int, const HttpLimits&, Answerer) {
    throw std::runtime_error("this build was made without cpp-httplib, which serves the viewer");
}

}  // namespace keldran::view
