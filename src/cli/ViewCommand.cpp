/*
 * Runs the viewer: parseView checks the command line and returns a closure, runView opens the
 * archive, and serve binds the server, prints the address and waits for a stop signal. The calling
 * thread does the waiting while a second one runs the server, whose handler reads the ViewContext
 * that lives in serve. Errors in the command line surface as UsageError before anything is opened;
 * a failure to open the archive or to bind ends with status 1.
 */
#include "cli/ViewCommand.h"

#include <optional>
#include <thread>

#include "cli/BuildFeatures.h"
#include "cli/Messages.h"
#include "cli/OptionScanner.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "cli/ViewProducts.h"
#include "ground/Failure.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"
#include "platform/ViewerHost.h"
#include "view/HttpServer.h"
#include "view/ViewRoutes.h"

namespace keldran {

namespace {

enum OptionId : int { kListen, kNoBrowser, kHelp };

constexpr KnownOption kOptions[] = {
    {kListen, 0, "listen", true},
    {kNoBrowser, 0, "no-browser", false},
    {kHelp, 'h', "help", false},
};

struct ViewOptions {
    std::string host = "127.0.0.1";
    // Port 0 lets the system choose a free port; server->port() tells which.
    int port = 0;
    bool browser = true;
    std::vector<std::string> roots;
};

// Takes exactly four parts of one to three digits, none above 255. The loop also runs when at
// equals the length, so that the empty part after the last dot of "1.2.3.4." is seen and refused.
bool isIpv4(const std::string& text) {
    int parts = 0;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t dot = std::min(text.find('.', at), text.size());
        const std::string part = text.substr(at, dot - at);
        // The length and digit checks come before std::stoi, which would throw on an empty part or
        // on letters.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

void readListen(const std::string& value, ViewOptions& options) {
    const size_t colon = value.rfind(':');
    const std::string host = colon == std::string::npos ? "" : value.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : value.substr(colon + 1);
    // A missing colon leaves both halves empty and ends here too. At most five digits keep
    // std::stoi within int, and options is untouched until all checks pass.
    if (!isIpv4(host) || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
        throw UsageError{
            "--listen must be HOST:PORT with an IPv4 address and a port 0 to "
            "65535, not '" +
            value + "'"};
    options.host = host;
    options.port = std::stoi(port);
}

std::optional<ViewOptions> readOptions(const ScannedLine& line) {
    ViewOptions options;
    bool help = false;
    for (const ScannedOption& option : line.options) {
        switch (option.id) {
            case kScanError:
                throw UsageError{option.value};
            case kListen:
                readListen(option.value, options);
                break;
            case kNoBrowser:
                options.browser = false;
                break;
            case kHelp:
                help = true;
                break;
        }
    }
    // Left until the loop is over, so an invalid option is reported even beside --help.
    if (help) return std::nullopt;
    options.roots = line.operands.empty() ? std::vector<std::string>{"."} : line.operands;
    return options;
}

view::HttpLimits serverLimits() {
    view::HttpLimits limits;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; that gives 4 threads, and 32
    // cores give 16.
    limits.threads = static_cast<int>(std::clamp(cores, 4u, 16u));
    return limits;
}

bool hasDesktop() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const std::optional<std::string> value = environmentText(name);
        if (value && !value->empty()) return true;
    }
    return false;
}

int serve(const ViewOptions& options, const view::Archive& archive) {
    CommandProducts products;
    view::ViewContext context;
    context.archive = &archive;
    context.products = &products;
    context.access.token = view::newToken();
    context.access.listenHost = options.host;
    context.access.anyAddress = options.host == "0.0.0.0";
    // No thread may take a stop signal but the one that waits for them.
    blockStopSignals();
    std::unique_ptr<view::HttpServer> server;
    try {
        server = view::bindHttpServer(options.host, options.port, serverLimits(),
                                      [&context](const view::HttpRequest& request) {
                                          // An exception becomes a 500 response here and does not
                                          // pass into the server's own code.
                                          try {
                                              return view::answer(context, request);
                                          } catch (...) {
                                              return view::errorResponse(
                                                  500, "the viewer could not answer");
                                          }
                                      });
    } catch (const std::exception& e) {
        writeStandardError("keldran: " + printableName(e.what()) + "\n");
        return 1;
    }
    // Known only after binding, and set before the serving thread starts, so that its requests see
    // the final port.
    context.access.port = server->port();
    if (context.access.anyAddress)
        writeStandardError(
            "keldran: warning: listening on every address: anyone on the network "
            "who has the address with its token can read the archive\n");
    const std::string url =
        "http://" + std::string(context.access.anyAddress ? "127.0.0.1" : options.host) + ":" +
        std::to_string(server->port()) + "/?token=" + context.access.token;
    std::thread serving([&] { server->run(); });
    (void)writeStandardOutput("KELDRAN viewer: " + url + "\n");
    if (options.browser && hasDesktop() && !openInBrowser(url).ok())
        writeStandardError("keldran: warning: cannot start xdg-open; open the address by hand\n");
    const int signalNumber = waitForStopSignal();
    // stop() has to come before join(), which waits for run() to return.
    server->stop();
    serving.join();
    return 128 + signalNumber;
}

int runView(const ViewOptions& options) {
    try {
        // Must outlive serve, whose context holds a pointer to it.
        const view::Archive archive(options.roots);
        return serve(options, archive);
    } catch (const Failure& failure) {
        writeStandardError("keldran: " + printableName(failure.detail) + "\n");
        return 1;
    }
}

}  // namespace

std::span<const KnownOption> viewOptions() {
    return kOptions;
}

CommandRun parseView(const ScannedLine& line) {
    std::optional<ViewOptions> options = readOptions(line);
    // Help leaves with an empty CommandRun before the check on the build, so it raises no error
    // where the viewer is left out.
    if (!options) return {};
    // Said before the roots are looked at: this build could not serve them anyway.
    if (!kBuildHasViewer)
        throw UsageError{leftOutReason("keldran view", "cpp-httplib") +
                         ": plot -o FILE.svg draws the curves"};
    // The closure owns the options, because the local ones are gone by the time it runs.
    return [options = std::move(*options)] { return runView(options); };
}

}  // namespace keldran
