// Who may ask the viewer anything: a request must carry the token (query
// parameter, bearer header or the page's cookie) and a Host header naming
// the address the server listens on, which keeps out pages of other sites
// and names rebound to the loopback address.
#pragma once

#include <string>
#include <vector>

#include "view/HttpExchange.h"

namespace keldran::view {

struct AccessRule {
    std::string token;
    int port = 0;
    bool anyAddress = false;  // listening on 0.0.0.0: any IPv4 literal names it
    std::string listenHost;   // the address given, e.g. "127.0.0.1"
};

enum class Access { refused, byCookieOrHeader, byQuery };

// A new token: 192 bits from the host's random source, as hexadecimal.
// Raises a Failure when the host gives none.
std::string newToken();

Access checkAccess(const AccessRule& rule, const HttpRequest& request);

std::string cookieHeader(const AccessRule& rule);

}  // namespace keldran::view
