#include "app/RenderService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <microhttpd.h>
#include <nlohmann/json.hpp>

#include "app/AvatarQuery.h"
#include "app/ServiceEditor.h"

namespace {

using Bytes = PictureCache::Bytes;

// A year, and never revalidated: the same address always gives the same bytes.
constexpr const char* kForever = "public, max-age=31536000, immutable";
// Seconds MHD lets a connection sit without any traffic.
constexpr unsigned kIdleSeconds = 60;
// Room for a request's line and headers; a query over the service's own
// limit still fits, so that it gets the service's answer.
constexpr size_t kConnectionMemory = 64 * 1024;
constexpr unsigned kMaxConnections = 4096;

const char* ContentTypeOf(AvatarQuery::Kind kind) {
    return kind == AvatarQuery::Kind::Picture ? "image/png" : "application/json";
}

Bytes BytesOf(std::string text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// A refusal's body: {"error": "...", "parameter": "size"} (null when no
// parameter is at fault). What came from the request is cut short and
// never breaks the JSON.
Bytes ErrorBody(const std::string& message, const std::string& parameter) {
    nlohmann::json body = {{"error", message.substr(0, 300)}};
    body["parameter"] = parameter.empty() ? nlohmann::json(nullptr) : nlohmann::json(parameter.substr(0, 64));
    return BytesOf(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace

struct RenderService::Link {
    int fd = -1;
    // Since when the connection has been waiting for a request's headers.
    std::chrono::steady_clock::time_point readySince;
    bool waiting = true;
    bool cut = false;
};

struct RenderService::Exchange {
    std::string uri;
    std::chrono::steady_clock::time_point started;
    // The status answered, once answered.
    int status = 0;
    // Whether the library has handed the request's headers over.
    bool headersRead = false;
    // Set while a render is queued or running for this request.
    bool suspended = false;
    AvatarQuery query;
    std::string etag;
    int renderStatus = 0;
    std::string parameter;
    std::string message;
    Bytes bytes;
};

struct ServiceCallbacks {
    using Exchange = RenderService::Exchange;

    static MHD_Result Send(RenderService& service, MHD_Connection* connection, Exchange& exchange, int status,
                           Bytes body, const char* contentType,
                           const std::vector<std::pair<const char*, std::string>>& headers) {
        auto* held = new Bytes(std::move(body));
        const std::vector<uint8_t>& bytes = **held;
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            bytes.size(), const_cast<uint8_t*>(bytes.data()),
            [](void* cls) { delete static_cast<Bytes*>(cls); }, held);
        if (!response) {
            delete held;
            return MHD_NO;
        }
        if (contentType) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        for (const auto& [name, value] : headers) MHD_add_response_header(response, name, value.c_str());
        // While the service stops, every connection goes after its answer.
        if (service.draining_) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        exchange.status = status;
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
        MHD_destroy_response(response);
        return queued;
    }

    static MHD_Result SendError(RenderService& service, MHD_Connection* connection, Exchange& exchange,
                                int status, const std::string& message, const std::string& parameter = {},
                                std::vector<std::pair<const char*, std::string>> headers = {}) {
        headers.emplace_back(MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        return Send(service, connection, exchange, status, ErrorBody(message, parameter), "application/json",
                    headers);
    }

    static MHD_Result SendAvatar(RenderService& service, MHD_Connection* connection, Exchange& exchange,
                                 Bytes bytes) {
        return Send(service, connection, exchange, MHD_HTTP_OK, std::move(bytes),
                    ContentTypeOf(exchange.query.kind),
                    {{MHD_HTTP_HEADER_ETAG, exchange.etag}, {MHD_HTTP_HEADER_CACHE_CONTROL, kForever}});
    }

    static void* OnUri(void* cls, const char* uri, MHD_Connection*) {
        auto* service = static_cast<RenderService*>(cls);
        ++service->inFlight_;
        auto* exchange = new Exchange;
        exchange->uri = uri ? uri : "";
        exchange->started = std::chrono::steady_clock::now();
        return exchange;
    }

    static void OnCompleted(void* cls, MHD_Connection* connection, void** context,
                            MHD_RequestTerminationCode) {
        auto* service = static_cast<RenderService*>(cls);
        auto* exchange = static_cast<Exchange*>(*context);
        if (exchange) {
            if (exchange->status != 0)
                service->metrics_.CountRequest(
                    exchange->status,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - exchange->started)
                        .count());
            delete exchange;
            *context = nullptr;
            --service->inFlight_;
        }
        // The connection now waits for its next request.
        std::lock_guard lock(service->linksMutex_);
        if (const auto it = service->links_.find(connection); it != service->links_.end()) {
            it->second->readySince = std::chrono::steady_clock::now();
            it->second->waiting = true;
        }
    }

    static void OnConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode what) {
        auto* service = static_cast<RenderService*>(cls);
        std::lock_guard lock(service->linksMutex_);
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* link = new RenderService::Link;
            if (const MHD_ConnectionInfo* info =
                    MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
                link->fd = info->connect_fd;
            link->readySince = std::chrono::steady_clock::now();
            service->links_[connection] = link;
            *socketContext = link;
        } else {
            // The library closes the socket only after this: the watchdog,
            // which holds the same lock, never touches a socket number that
            // another connection may have been given since.
            if (const auto it = service->links_.find(connection); it != service->links_.end()) {
                delete it->second;
                service->links_.erase(it);
            }
            *socketContext = nullptr;
        }
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                                const char*, const char*, size_t* uploadSize, void** context) {
        auto* service = static_cast<RenderService*>(cls);
        if (!*context) *context = OnUri(cls, nullptr, connection);
        Exchange& exchange = *static_cast<Exchange*>(*context);
        if (exchange.suspended) {
            // Back from the render queue.
            exchange.suspended = false;
            if (exchange.renderStatus == MHD_HTTP_OK)
                return SendAvatar(*service, connection, exchange, exchange.bytes);
            std::vector<std::pair<const char*, std::string>> headers;
            if (exchange.renderStatus == MHD_HTTP_SERVICE_UNAVAILABLE)
                headers.emplace_back(MHD_HTTP_HEADER_RETRY_AFTER, "1");
            return SendError(*service, connection, exchange, exchange.renderStatus, exchange.message,
                             exchange.parameter, headers);
        }
        if (exchange.status != 0) {
            // An answer is on its way; a body the client still sends is dropped.
            *uploadSize = 0;
            return MHD_YES;
        }
        const std::string verb = method ? method : "";
        if (!exchange.headersRead) {
            exchange.headersRead = true;
            {
                std::lock_guard lock(service->linksMutex_);
                if (const auto it = service->links_.find(connection); it != service->links_.end())
                    it->second->waiting = false;
            }
            // Any other method is refused at once, without reading its body
            // (the connection then closes). GET and HEAD are answered in the
            // next call, once the request is known to be whole: the library
            // keeps the connection open only for an answer given then.
            if (verb != MHD_HTTP_METHOD_GET && verb != MHD_HTTP_METHOD_HEAD)
                return Handle(*service, connection, exchange, verb);
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            // A body sent with GET means nothing here.
            *uploadSize = 0;
            return MHD_YES;
        }
        return Handle(*service, connection, exchange, verb);
    }

    static MHD_Result Handle(RenderService& service, MHD_Connection* connection, Exchange& exchange,
                             const std::string& method) {
        if (method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD)
            return SendError(service, connection, exchange, MHD_HTTP_METHOD_NOT_ALLOWED,
                             "only GET and HEAD are served", "", {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD"}});
        // The address exactly as sent: the path is compared as it stands and
        // the query is read by the service's own strict rules.
        const size_t mark = exchange.uri.find('?');
        const std::string path = exchange.uri.substr(0, mark);
        const std::string query = mark == std::string::npos ? "" : exchange.uri.substr(mark + 1);
        // A stopping copy says so to health checks that still reach it over a
        // kept connection, so that a load balancer takes it out at once.
        if (path == "/healthz")
            return Send(service, connection, exchange,
                        service.draining_ ? MHD_HTTP_SERVICE_UNAVAILABLE : MHD_HTTP_OK,
                        BytesOf(service.draining_ ? "stopping\n" : "ok\n"), "text/plain; charset=utf-8",
                        {{MHD_HTTP_HEADER_CACHE_CONTROL, "no-store"}});
        if (path == "/metrics") {
            ServiceMetrics::Gauges gauges;
            gauges.queueLength = service.queue_->waiting();
            gauges.queueCapacity = service.queue_->capacity();
            gauges.rendering = service.queue_->running();
            gauges.cacheBytes = service.cache_.bytes();
            gauges.cacheEntries = service.cache_.entries();
            gauges.cacheCapacity = service.cache_.capacity();
            return Send(service, connection, exchange, MHD_HTTP_OK, BytesOf(service.metrics_.Text(gauges)),
                        "text/plain; version=0.0.4; charset=utf-8",
                        {{MHD_HTTP_HEADER_CACHE_CONTROL, "no-store"}});
        }
        AvatarQuery::Error error;
        std::optional<AvatarQuery> parsed = AvatarQuery::Parse(path, query, error);
        if (!parsed)
            return SendError(service, connection, exchange, error.status, error.message, error.parameter);
        exchange.query = std::move(*parsed);
        exchange.etag = exchange.query.ETag(service.editor_.catalogueVersion());

        const char* ifNoneMatch =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
        if (ifNoneMatch && MatchesIfNoneMatch(ifNoneMatch, exchange.etag))
            return Send(service, connection, exchange, MHD_HTTP_NOT_MODIFIED, BytesOf(""), nullptr,
                        {{MHD_HTTP_HEADER_ETAG, exchange.etag}, {MHD_HTTP_HEADER_CACHE_CONTROL, kForever}});
        if (Bytes cached = service.cache_.Find(exchange.etag)) {
            service.metrics_.CountCacheHit();
            return SendAvatar(service, connection, exchange, std::move(cached));
        }
        service.metrics_.CountCacheMiss();

        // The connection waits, suspended, while a render thread works; it is
        // suspended before the job is queued, so that the job's resume never
        // comes first.
        exchange.suspended = true;
        MHD_suspend_connection(connection);
        Exchange* pending = &exchange;
        if (!service.queue_->TrySubmit([&service, pending, connection] {
                service.Render(pending);
                MHD_resume_connection(connection);
            })) {
            service.metrics_.CountTurnedAway();
            exchange.renderStatus = MHD_HTTP_SERVICE_UNAVAILABLE;
            exchange.message = "too many renders are waiting: try again shortly";
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }
};

RenderService::RenderService(ServiceEditor& editor, Options options)
    : editor_(editor), options_(std::move(options)), cache_(options_.cacheBytes) {}

RenderService::~RenderService() {
    if (daemon_) Stop(0);
}

void RenderService::Render(Exchange* exchange) {
    if (abandoned_) {
        exchange->renderStatus = MHD_HTTP_SERVICE_UNAVAILABLE;
        exchange->message = "the service is stopping";
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    ServiceEditor::Answer answer = editor_.Make(exchange->query);
    metrics_.CountRender(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    exchange->renderStatus = answer.status;
    // A failure of the service's own (not a refused request) is worth a line for whoever runs it.
    if (answer.status >= 500)
        std::fprintf(stderr, "serve: %s: %s\n", exchange->query.Normalised().c_str(), answer.message.c_str());
    exchange->parameter = std::move(answer.parameter);
    exchange->message = std::move(answer.message);
    if (answer.status == MHD_HTTP_OK) {
        exchange->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(answer.bytes));
        if (options_.cacheBytes > 0) cache_.Put(exchange->etag, exchange->bytes);
    }
}

bool RenderService::Start(std::string& error) {
    sockaddr_storage socketAddress{};
    bool v6 = false;
    if (inet_pton(AF_INET, options_.bind.c_str(), &reinterpret_cast<sockaddr_in&>(socketAddress).sin_addr) ==
        1) {
        auto& a = reinterpret_cast<sockaddr_in&>(socketAddress);
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(options_.port));
    } else if (inet_pton(AF_INET6, options_.bind.c_str(),
                         &reinterpret_cast<sockaddr_in6&>(socketAddress).sin6_addr) == 1) {
        auto& a = reinterpret_cast<sockaddr_in6&>(socketAddress);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<uint16_t>(options_.port));
        v6 = true;
    } else {
        error = "the address " + options_.bind + " is not a numeric IPv4 or IPv6 address";
        return false;
    }
    const int threads = std::max(options_.threads, 1);
    queue_ = std::make_unique<RenderQueue>(static_cast<size_t>(threads), options_.queue);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (v6) flags |= MHD_USE_IPv6;
    errno = 0;
    daemon_ = MHD_start_daemon(
        flags, static_cast<uint16_t>(options_.port), nullptr, nullptr, &ServiceCallbacks::OnRequest, this,
        MHD_OPTION_SOCK_ADDR, &socketAddress, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(threads),
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_URI_LOG_CALLBACK, &ServiceCallbacks::OnUri, this, MHD_OPTION_NOTIFY_COMPLETED,
        &ServiceCallbacks::OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &ServiceCallbacks::OnConnection,
        this, MHD_OPTION_END);
    if (!daemon_) {
        const int why = errno;
        error =
            "cannot listen on " + address() + (why ? std::string(": ") + std::strerror(why) : std::string());
        queue_.reset();
        return false;
    }
    if (const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT))
        port_ = info->port;
    watchdog_ = std::thread([this] { Watch(); });
    return true;
}

std::string RenderService::address() const {
    const bool v6 = options_.bind.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + options_.bind + "]" : options_.bind;
    return "http://" + host + ":" + std::to_string(port_ ? port_ : options_.port);
}

void RenderService::Watch() {
    std::unique_lock wait(watchMutex_);
    while (!watchWake_.wait_for(wait, std::chrono::milliseconds(100), [this] { return watchStop_; })) {
        const auto now = std::chrono::steady_clock::now();
        const auto limit = std::chrono::duration<double>(options_.headerTimeout);
        std::lock_guard lock(linksMutex_);
        for (auto& [connection, link] : links_) {
            if (!link->waiting || link->cut || link->fd < 0 || now - link->readySince < limit) continue;
            // Shut, not closed: the library still owns the socket and closes
            // it when it sees the connection end.
            ::shutdown(link->fd, SHUT_RDWR);
            link->cut = true;
            metrics_.CountSlowClient();
        }
    }
}

bool RenderService::Stop(double seconds) {
    if (!daemon_) return true;
    draining_ = true;
    // No new connections from here: the listening socket is shut at once,
    // so that a load balancer sees the refusal and goes elsewhere.
    listenSocket_ = MHD_quiesce_daemon(daemon_);
    if (listenSocket_ >= 0) ::shutdown(listenSocket_, SHUT_RDWR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const auto idle = [this] { return inFlight_ == 0 && queue_->waiting() == 0 && queue_->running() == 0; };
    while (!idle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finished = idle();
    // What is still waiting for a thread is answered at once; a render that
    // runs is let finish (it takes milliseconds).
    abandoned_ = true;
    queue_->Stop();
    const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (inFlight_ > 0 && std::chrono::steady_clock::now() < grace)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        std::lock_guard lock(watchMutex_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    if (listenSocket_ >= 0) ::close(listenSocket_);
    listenSocket_ = -1;
    std::lock_guard lock(linksMutex_);
    for (auto& [connection, link] : links_) delete link;
    links_.clear();
    return finished;
}
