// The viewer's server module (keldran-viewer): cpp-httplib behind the plain
// C interface of HttpServerApi.h. No exception leaves it.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "view/module/HttpServerApi.h"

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

KeldranHttpText textOf(const std::string& text) {
    return {text.data(), text.size()};
}

std::string stringOf(const KeldranHttpText& text) {
    return text.bytes ? std::string(text.bytes, text.size) : std::string();
}

void fillError(httplib::Response& response, int status, const char* reason) {
    response.status = status;
    response.set_content(std::string("{\"error\":\"") + reason + "\"}\n", "application/json");
}

class LibraryServer {
  public:
    LibraryServer(const std::string& host, int port, const KeldranHttpLimits& limits,
                  KeldranHttpAnswerer answerer, KeldranHttpRelease release, void* context)
        : answerer_(answerer), release_(release), context_(context) {
        server_.new_task_queue = [limits] {
            return new BoundedPool(limits.threads, limits.waiting_connections);
        };
        server_.set_read_timeout(limits.read_timeout_seconds, 0);
        server_.set_write_timeout(limits.write_timeout_seconds, 0);
        server_.set_keep_alive_timeout(limits.keep_alive_seconds);
        server_.set_keep_alive_max_count(static_cast<size_t>(limits.keep_alive_requests));
        server_.set_payload_max_length(limits.payload_bytes);
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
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
                fillError(response, 500, "the viewer could not answer");
            });
        server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
            // The library's own refusals (a request line too long, ...) as JSON too.
            if (response.body.empty()) fillError(response, response.status, "bad request");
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

    int port() const { return port_; }
    bool run() {
        const bool listened = server_.listen_after_bind();
        ended_ = true;
        return listened;
    }

    // The library's stop() does nothing before its loop runs: a stop that
    // comes first waits for the loop.
    void stop() {
        while (!server_.is_running() && !ended_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
    }

  private:
    // The program's answer, copied before it is released.
    void answer(const httplib::Request& request, httplib::Response& response) {
        std::vector<KeldranHttpPair> query;
        for (const auto& [name, value] : request.params)
            query.push_back({textOf(name), textOf(value)});
        std::vector<KeldranHttpPair> headers;
        for (const auto& [name, value] : request.headers)
            headers.push_back({textOf(name), textOf(value)});
        const KeldranHttpRequest plain{textOf(request.method), textOf(request.path),
                                       query.data(),           query.size(),
                                       headers.data(),         headers.size()};
        KeldranHttpAnswer answer{};
        answerer_(context_, &plain, &answer);
        response.status = answer.status;
        for (size_t i = 0; i < answer.header_count; ++i)
            response.set_header(stringOf(answer.headers[i].name),
                                stringOf(answer.headers[i].value));
        response.set_content(stringOf(answer.body), stringOf(answer.content_type));
        release_(context_, &answer);
    }

    httplib::Server server_;
    KeldranHttpAnswerer answerer_;
    KeldranHttpRelease release_;
    void* context_;
    int port_ = -1;
    int listening_ = -1;
    std::atomic<bool> ended_{false};
};

}  // namespace

struct KeldranHttpServer {
    std::unique_ptr<LibraryServer> server;
};

extern "C" {

__attribute__((visibility("default"))) int keldranHttpBind(
    const char* host, int port, const KeldranHttpLimits* limits, KeldranHttpAnswerer answerer,
    KeldranHttpRelease release, void* context, KeldranHttpServer** server, int* bound_port,
    char* error, size_t error_size) {
    try {
        auto made = std::make_unique<KeldranHttpServer>();
        made->server =
            std::make_unique<LibraryServer>(host, port, *limits, answerer, release, context);
        *bound_port = made->server->port();
        *server = made.release();
        return 0;
    } catch (const std::exception& e) {
        if (error_size > 0) {
            std::strncpy(error, e.what(), error_size - 1);
            error[error_size - 1] = '\0';
        }
        return 1;
    }
}

__attribute__((visibility("default"))) int keldranHttpRun(KeldranHttpServer* server) {
    try {
        return server->server->run() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

__attribute__((visibility("default"))) void keldranHttpStop(KeldranHttpServer* server) {
    try {
        server->server->stop();
    } catch (...) {
    }
}

__attribute__((visibility("default"))) void keldranHttpFree(KeldranHttpServer* server) {
    delete server;
}
}
