// A request and its answer as plain data, apart from the HTTP library: the
// routes and the guards are tested with these, no socket needed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace keldran::view {

struct HttpRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case

    // The first value of a query parameter; empty when it is not there.
    std::string parameter(const std::string& name) const;
    std::vector<std::string> parameters(const std::string& name) const;
    bool hasParameter(const std::string& name) const { return query.count(name) > 0; }
    std::string header(const std::string& lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// {"error": reason} with the status.
HttpResponse errorResponse(int status, const std::string& reason);
HttpResponse jsonResponse(const std::string& body);

}  // namespace keldran::view
