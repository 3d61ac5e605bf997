/*
 * Turns one request into one response, without state of its own: everything it needs comes through
 * the ViewContext. The access check runs first, and only a request that passes reaches the
 * routing, which tries the page's files, then the list of data sets, then a single product of one
 * or more data sets. Failures it foresees become JSON errors with a status. Whatever the outcome,
 * the common headers are added last, so refusals carry them too.
 */
#include "view/ViewRoutes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "view/PageAssets.h"

namespace keldran::view {

namespace {

constexpr std::string_view kDataSetsPath = "/api/datasets";

// The page runs its own files only and talks to nothing but this server.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
    "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";

// Gives the text as a JSON string, quotes included. The replace handler matters: with the default
// one, dump() throws on bytes that are not UTF-8, and a single odd file name would cost the whole
// list.
std::string jsonText(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void addCommonHeaders(HttpResponse& response) {
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    response.headers.emplace_back("Content-Security-Policy", kPagePolicy);
}

// Matches the whole path exactly against the built-in files, so no request path ever reaches the
// file system here. Empty when no file has that path, which lets the routing go on.
std::optional<HttpResponse> pageFile(const std::string& path) {
    for (const PageAsset& asset : pageAssets())
        if (asset.path == path)
            return HttpResponse{200, std::string(asset.contentType), std::string(asset.bytes), {}};
    return std::nullopt;
}

// Builds the JSON by hand, because the summaries arrive as finished JSON text. It relies on
// summaries() giving one text for each header file, in the same order.
HttpResponse dataSetList(const ViewContext& context) {
    const std::vector<DataSetEntry> entries = context.archive->list();
    std::vector<std::string> headers;
    for (const DataSetEntry& entry : entries) headers.push_back(entry.headerPath);
    const std::vector<std::string> summaries = context.products->summaries(headers);
    std::string body = "{\"datasets\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        body += i == 0 ? "\n" : ",\n";
        body += "{\"id\":" + jsonText(entries[i].id) + ",\"path\":" + jsonText(entries[i].path);
        const std::string& summary = summaries[i];
        // Splices the summary's members into the entry: {"a":1} loses its opening brace and
        // becomes ,"a":1} whose own closing brace ends the entry. An empty object {} has only two
        // characters and would leave a stray comma, so the entry is closed directly.
        body += summary.size() > 2 ? "," + summary.substr(1) : "}";
    }
    body += "\n]}\n";
    return jsonResponse(body);
}

// An ASCII name for Content-Disposition: anything else becomes "_".
std::string downloadName(const std::string& name) {
    std::string safe;
    // Works byte by byte, so quotes and line breaks cannot end the quoted file name in the header:
    // "my plot.csv" gives "my_plot.csv", and a letter of two UTF-8 bytes gives two underscores.
    for (const char c : name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return safe.empty() ? "download" : safe;
}

// Bounds the work of one picture: at most this many data sets laid over each other.
constexpr size_t kMostDataSetsAtOnce = 16;

// The header files of the data set named and of each `with`, each checked
// to lie wholly inside the archive.
std::optional<std::vector<std::string>> headersInside(const ViewContext& context,
                                                      std::string_view id,
                                                      const HttpRequest& request) {
    // The data set from the path comes first, then the others in the order of the query; repeats
    // are kept. One unknown id or one file outside the archive fails the whole request.
    std::vector<std::string> ids{std::string(id)};
    for (const std::string& other : request.parameters("with")) ids.push_back(other);
    std::vector<std::string> headers;
    for (const std::string& each : ids) {
        const std::optional<DataSetEntry> entry = context.archive->find(each);
        if (!entry) return std::nullopt;
        // A header file can lead to further files, so finding the entry is not enough: each file
        // it uses is checked before any product is made.
        for (const std::string& file : context.products->filesOf(entry->headerPath))
            if (!context.archive->inside(file)) return std::nullopt;
        headers.push_back(entry->headerPath);
    }
    return headers;
}

HttpResponse dataSetProduct(const ViewContext& context, std::string_view rest,
                            const HttpRequest& request) {
    // Splits at the last slash, because an id may hold slashes itself: "a/b/curve" is the product
    // "curve" of the data set "a/b".
    const size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) return errorResponse(404, "no such address");
    const std::string name(rest.substr(slash + 1));
    const std::vector<std::string>& names = productNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return errorResponse(404, "no such address");
    // The data set in the path counts as one, so 15 of `with` pass and 16 are refused. This comes
    // before the archive is searched for any of them.
    if (request.query.count("with") >= kMostDataSetsAtOnce)
        return errorResponse(
            400, "at most " + std::to_string(kMostDataSetsAtOnce) + " data sets at once");
    const std::optional<std::vector<std::string>> headers =
        headersInside(context, rest.substr(0, slash), request);
    if (!headers) return errorResponse(404, "no such data set");
    try {
        Product product = context.products->make(name, *headers, request.query);
        HttpResponse response{200, product.contentType, std::move(product.body), {}};
        if (!product.fileName.empty())
            response.headers.emplace_back(
                "Content-Disposition",
                "attachment; filename=\"" + downloadName(product.fileName) + "\"");
        return response;
    } catch (const ProductError& error) {
        return errorResponse(error.status, error.reason);
    }
}

HttpResponse route(const ViewContext& context, const HttpRequest& request) {
    if (request.method != "GET" && request.method != "HEAD")
        return errorResponse(405, "the viewer only reads: GET");
    if (std::optional<HttpResponse> file = pageFile(request.path)) return *file;
    if (request.path == kDataSetsPath) return dataSetList(context);
    const std::string prefix = std::string(kDataSetsPath) + "/";
    // The prefix ends in a slash, so "/api/datasetsX" does not match. The view passed on points
    // into request.path, which outlives the call.
    if (request.path.compare(0, prefix.size(), prefix) == 0)
        return dataSetProduct(context, std::string_view(request.path).substr(prefix.size()),
                              request);
    return errorResponse(404, "no such address");
}

}  // namespace

HttpResponse answer(const ViewContext& context, const HttpRequest& request) {
    const Access access = checkAccess(context.access, request);
    HttpResponse response = access == Access::refused
                                ? errorResponse(403, "this address needs the viewer's token")
                                : route(context, request);
    // Only the page opened with the token in its address gets the cookie; files and API calls do
    // not set it.
    if (access == Access::byQuery && request.path == "/")
        response.headers.emplace_back("Set-Cookie", cookieHeader(context.access));
    addCommonHeaders(response);
    return response;
}

}  // namespace keldran::view
