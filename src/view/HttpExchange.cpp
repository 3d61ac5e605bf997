#include "view/HttpExchange.h"

#include <nlohmann/json.hpp>

namespace keldran::view {

std::string HttpRequest::parameter(const std::string& name) const {
    const auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

std::vector<std::string> HttpRequest::parameters(const std::string& name) const {
    std::vector<std::string> values;
    const auto [first, last] = query.equal_range(name);
    for (auto it = first; it != last; ++it) values.push_back(it->second);
    return values;
}

std::string HttpRequest::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

HttpResponse errorResponse(int status, const std::string& reason) {
    // Reasons may quote what the client sent: the JSON dump escapes every
    // control byte, and bytes that are no UTF-8 become U+FFFD.
    nlohmann::json body = {{"error", reason}};
    return {status,
            "application/json",
            body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
            {}};
}

HttpResponse jsonResponse(const std::string& body) {
    return {200, "application/json", body, {}};
}

}  // namespace keldran::view
