/*
 * Makes the viewer's token and decides whether a request carries it. checkAccess first matches the
 * Host header against the listening address, then takes the token from the query, the bearer
 * header or the cookie, in that order. The first of these that is present decides alone: a wrong
 * token in the query is refused even when the cookie is right. cookieHeader and checkAccess share
 * cookieName, so the cookie that is set is the one looked for later.
 */
#include "view/AccessGuard.h"

#include <array>
#include <cstdint>

#include "ground/Failure.h"
#include "platform/ViewerHost.h"

namespace keldran::view {

namespace {

constexpr size_t kTokenBytes = 24;

// Compares in time that depends on the lengths only.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Finds one value in a header such as "a=1; b=2": pairs are cut at each semicolon and the spaces
// before them skipped. Empty when the name is absent.
std::string cookieValue(const std::string& cookies, const std::string& name) {
    size_t at = 0;
    while (at < cookies.size()) {
        const size_t end = std::min(cookies.find(';', at), cookies.size());
        size_t begin = cookies.find_first_not_of(' ', at);
        if (begin < end) {
            const std::string pair = cookies.substr(begin, end - begin);
            // The equals sign must follow at once, or keldran_token_80 would also match the cookie
            // of port 8080.
            if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 &&
                pair[name.size()] == '=')
                return pair.substr(name.size() + 1);
        }
        at = end + 1;
    }
    return {};
}

bool isIpv4Literal(const std::string& text) {
    int parts = 0;
    size_t at = 0;
    // The bound includes the end of the text, so "1.2.3." yields an empty last part and is
    // refused.
    while (at <= text.size()) {
        const size_t dot = std::min(text.find('.', at), text.size());
        const std::string part = text.substr(at, dot - at);
        // At most three digits reach std::stoi, so it cannot overflow or throw.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

std::string newToken() {
    std::array<unsigned char, kTokenBytes> bytes{};
    if (!hostRandomBytes(bytes.data(), bytes.size()).ok())
        raiseFailure(FailureNumber::badPath, "no random bytes for the token");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: byte 0xA7 becomes "a7", and 24 bytes make 48 digits.
        token += kDigits[b >> 4];
        token += kDigits[b & 15];
    }
    return token;
}

namespace {

bool hostAllowed(const AccessRule& rule, const std::string& host) {
    const std::string port = ":" + std::to_string(rule.port);
    // The port must be spelled out: with port 8080, "localhost:8080" leaves the name "localhost",
    // while a bare "localhost" is refused.
    if (host.size() <= port.size() ||
        host.compare(host.size() - port.size(), port.size(), port) != 0)
        return false;
    const std::string name = host.substr(0, host.size() - port.size());
    if (name == rule.listenHost) return true;
    if (rule.anyAddress) return isIpv4Literal(name);
    return rule.listenHost == "127.0.0.1" && name == "localhost";
}

// The cookie's name carries the port: cookies ignore ports, and two viewers
// on one machine must not take each other's token.
std::string cookieName(const AccessRule& rule) {
    return "keldran_token_" + std::to_string(rule.port);
}

}  // namespace

Access checkAccess(const AccessRule& rule, const HttpRequest& request) {
    if (!hostAllowed(rule, request.header("host"))) return Access::refused;
    if (request.hasParameter("token"))
        return sameText(request.parameter("token"), rule.token) ? Access::byQuery : Access::refused;
    const std::string authorization = request.header("authorization");
    const std::string bearer = "Bearer ";
    if (authorization.compare(0, bearer.size(), bearer) == 0)
        return sameText(authorization.substr(bearer.size()), rule.token) ? Access::byCookieOrHeader
                                                                         : Access::refused;
    const std::string cookie = cookieValue(request.header("cookie"), cookieName(rule));
    // An absent cookie comes back as empty text and is refused before any comparison.
    return !cookie.empty() && sameText(cookie, rule.token) ? Access::byCookieOrHeader
                                                           : Access::refused;
}

std::string cookieHeader(const AccessRule& rule) {
    // HttpOnly hides the token from the page's scripts, and SameSite=Strict keeps the browser from
    // sending it with requests that other sites start. With no expiry given, it is a session
    // cookie.
    return cookieName(rule) + "=" + rule.token + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace keldran::view
