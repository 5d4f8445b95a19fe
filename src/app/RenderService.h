#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "app/PictureCache.h"
#include "app/RenderQueue.h"
#include "app/ServiceMetrics.h"

struct MHD_Daemon;
struct MHD_Connection;
class ServiceEditor;

// The render service's HTTP side, on libmicrohttpd with its own thread pool:
//
//   GET|HEAD /v1/avatar.png?seed=TEXT[&size=N][&transparent=1][&round=1][&colors=any]
//   GET|HEAD /v1/avatar.png?code=CODE[&size=N][&transparent=1][&round=1]
//   GET|HEAD /v1/avatar.avatar?seed=TEXT|code=CODE
//   GET|HEAD /healthz, /metrics
//
// Answers carry a strong entity tag and may be kept for a year by anyone;
// If-None-Match is answered with 304. Renders run on the render queue's
// threads while the connection waits suspended, so the server's own threads
// never block on a render; a full queue is answered with 503 and
// Retry-After. A client that takes longer than the header timeout to send a
// whole request is cut off. Nothing is kept between requests but the cache,
// so any number of copies can stand behind a load balancer.
class RenderService {
  public:
    struct Options {
        std::string bind = "127.0.0.1";
        int port = 0;
        int threads = 1;
        size_t cacheBytes = 64u << 20;
        size_t queue = 64;
        double headerTimeout = 10;
    };

    RenderService(ServiceEditor& editor, Options options);
    ~RenderService();
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    // Starts listening; false (and why) when the address cannot be had.
    bool Start(std::string& error);
    // The port listened on (the one the system picked for port 0).
    int port() const { return port_; }
    // "http://127.0.0.1:8080", brackets round an IPv6 address.
    std::string address() const;

    // Stops accepting connections and waits up to `seconds` for the requests
    // in flight (queued renders included) to be answered; true when all were.
    // Whatever is left then is answered with 503 before the server stops.
    bool Stop(double seconds);

    // One request, from its first line to its answer's end.
    struct Exchange;

  private:
    struct Link;
    using Clock = std::chrono::steady_clock;

    // The server library's callbacks, which reach the members below.
    friend struct ServiceCallbacks;

    void Render(Exchange* exchange);
    void Watch();

    ServiceEditor& editor_;
    Options options_;
    PictureCache cache_;
    ServiceMetrics metrics_;
    std::unique_ptr<RenderQueue> queue_;
    MHD_Daemon* daemon_ = nullptr;
    int listenSocket_ = -1;
    int port_ = 0;
    std::atomic<bool> draining_{false};
    // Set when the stop's wait is over: renders still queued are not made.
    std::atomic<bool> abandoned_{false};
    std::atomic<int> inFlight_{0};

    // The connections waiting for (the rest of) a request, for the watchdog.
    std::mutex linksMutex_;
    std::unordered_map<MHD_Connection*, Link*> links_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool watchStop_ = false;
    std::thread watchdog_;
};
