#include "view/HttpServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace keldran::view {

namespace {

constexpr int kListenQueue = 256;

// The library's pool queues every connection accepted; this one holds at
// most `waiting`, and the accepting thread waits for room, so memory and
// threads stay bounded however many clients come.
class BoundedPool : public httplib::TaskQueue {
  public:
    BoundedPool(int threads, int waiting) : waiting_(static_cast<size_t>(waiting)) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> task) override {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return tasks_.size() < waiting_ || shutdown_; });
        if (shutdown_) {
            lock.unlock();
            task();  // still answered and closed, never leaked
            return;
        }
        tasks_.push_back(std::move(task));
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !tasks_.empty() || shutdown_; });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            room_.notify_one();
            task();
        }
    }

    size_t waiting_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> tasks_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    bool shutdown_ = false;
};

HttpRequest plainRequest(const httplib::Request& request) {
    HttpRequest plain;
    plain.method = request.method;
    plain.path = request.path;
    for (const auto& [name, value] : request.params) plain.query.emplace(name, value);
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        plain.headers.emplace(lower, value);  // the first of a repeated header counts
    }
    return plain;
}

void fill(httplib::Response& response, const HttpResponse& answer) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_content(answer.body, answer.contentType);
}

class LibraryServer : public HttpServer {
  public:
    LibraryServer(const std::string& host, int port, const HttpLimits& limits, Answerer answerer)
        : answerer_(std::move(answerer)) {
        server_.new_task_queue = [limits] {
            return new BoundedPool(limits.threads, limits.waitingConnections);
        };
        server_.set_read_timeout(limits.readTimeoutSeconds, 0);
        server_.set_write_timeout(limits.writeTimeoutSeconds, 0);
        server_.set_keep_alive_timeout(limits.keepAliveSeconds);
        server_.set_keep_alive_max_count(static_cast<size_t>(limits.keepAliveRequests));
        server_.set_payload_max_length(limits.payloadBytes);
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            fill(response, answerer_(plainRequest(request)));
        };
        // The library compresses what the client accepts, brotli first: a
        // quarter of a second for a curve, for nothing on the loopback.
        server_.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            // The request object is the library's own, not const: only its handlers see it so.
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        server_.Put(".*", handle);
        server_.Delete(".*", handle);
        server_.Options(".*", handle);
        server_.Patch(".*", handle);
        server_.set_exception_handler(
            [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
                fill(response, errorResponse(500, "the viewer could not answer"));
            });
        server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
            // The library's own refusals (a request line too long, ...) as JSON too.
            if (response.body.empty())
                fill(response, errorResponse(response.status, "bad request"));
        });
        // The library listens with a queue of 5, as it was built; a burst of
        // clients beyond it waits a second for each retry. The socket made
        // here listens again with a longer queue once it is bound.
        server_.set_socket_options([this](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            // Answers go out as two writes, head and body: no wait between them.
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
            listening_ = sock;
        });
        port_ = port == 0 ? server_.bind_to_any_port(host)
                          : (server_.bind_to_port(host, port) ? port : -1);
        if (port_ >= 0 && listening_ >= 0) ::listen(listening_, kListenQueue);
        if (port_ < 0)
            throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }

    int port() const override { return port_; }
    bool run() override {
        const bool listened = server_.listen_after_bind();
        ended_ = true;
        return listened;
    }

    // The library's stop() does nothing before its loop runs: a stop that
    // comes first waits for the loop.
    void stop() override {
        while (!server_.is_running() && !ended_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
    }

  private:
    httplib::Server server_;
    Answerer answerer_;
    int port_ = -1;
    int listening_ = -1;
    std::atomic<bool> ended_{false};
};

}  // namespace

std::unique_ptr<HttpServer> bindHttpServer(const std::string& host, int port,
                                           const HttpLimits& limits, Answerer answerer) {
    return std::make_unique<LibraryServer>(host, port, limits, std::move(answerer));
}

}  // namespace keldran::view
