#include "platform/services/CurlDownloader.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/engine/Log.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global setup must come before its other calls and is not thread-safe in every build,
// so only the first downloader runs it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// %g drops trailing zeros: 30.0 becomes "30 s" and 2.5 becomes "2.5 s".
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// Uses a larger unit only when it divides evenly, so the text is exact: 3145728 gives "3 MiB",
// 2048 gives "2 KiB" and 1536 stays "1536 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Loopback addresses never go through a proxy of the environment: a proxy
// would answer for a server on another machine.
bool IsLoopback(const std::string& url) {
    // libcurl's own parser picks out the host, so a matching name in the path or the user part
    // does not count. An address that does not parse is not loopback.
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool loopback = false;
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
        // The parser keeps the brackets of an IPv6 host, hence "[::1]" in the comparison. The
        // string it returned is the caller's to free with curl_free.
        const std::string h = host;
        loopback = h == "localhost" || h == "[::1]" || h.rfind("127.", 0) == 0;
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return loopback;
}

}  // namespace

struct CurlDownloader::Transfer {
    uint64_t id = 0;
    std::string url;  // the address of the current hop
    DownloadLimits limits;
    std::shared_ptr<std::atomic<bool>> abandoned;
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::vector<uint8_t> body;
    bool tooLarge = false;
    int redirects = 0;
    // A hop after a redirect tried to reach a link-local address.
    bool refusedLinkLocal = false;
    // Taken when Get builds the transfer, so the total time limit includes the wait in the queue
    // and all redirects.
    Clock::time_point started = Clock::now();
    // Stall watch: bytes (headers and body) received, and the span in which
    // they have to grow by stallBytesPerSecond * stallSeconds.
    uint64_t received = 0;
    uint64_t receivedAtWindow = 0;
    // Must stay declared after started, because members are initialised in the order of their
    // declaration.
    Clock::time_point window = started;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The handle has to be out of the multi handle by now; Run removes it before it drops the
        // entry.
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

using Transfer = CurlDownloader::Transfer;
using Outcome = CurlDownloader::Outcome;

// The cap holds while receiving: a reply never takes more memory than it allows.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // body never exceeds the cap, so the subtraction cannot wrap. With a cap of 100 and 90 bytes
    // held, 10 more pass and 11 end the transfer. This also catches replies that do not announce
    // their length.
    if (n > t->limits.maxBytes - t->body.size()) {
        t->tooLarge = true;
        return 0;  // any other count than n ends the transfer
    }
    t->body.insert(t->body.end(), reinterpret_cast<const uint8_t*>(data),
                   reinterpret_cast<const uint8_t*>(data) + n);
    t->received += n;
    return n;
}

// Headers feed the stall watch but do not count against the cap on the body.
size_t CountHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->received += size * count;
    return size * count;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// True once a whole stall span has passed with too few bytes. A span ends
// early, and a new one starts, as soon as enough bytes have come.
bool Stalled(Transfer& t) {
    // At 100 bytes per second over 10 seconds, 1000 bytes are needed to start a new span. If
    // either limit is 0, a new span starts at each call and the transfer never counts as stalled.
    const double needed = static_cast<double>(t.limits.stallBytesPerSecond) * t.limits.stallSeconds;
    if (static_cast<double>(t.received - t.receivedAtWindow) >= needed) {
        t.receivedAtWindow = t.received;
        t.window = Clock::now();
        return false;
    }
    return SecondsSince(t.window) >= t.limits.stallSeconds;
}

// Points the transfer at its current hop, with the time left of the whole chain.
bool Aim(Transfer& t) {
    const double left = t.limits.totalSeconds - SecondsSince(t.started);
    if (left <= 0) return false;
    // The page of a redirect must not end up in front of the next reply. received keeps counting
    // over all hops, so the stall watch gets a new starting point instead.
    t.body.clear();
    t.tooLarge = false;
    t.receivedAtWindow = t.received;
    t.window = Clock::now();
    t.errorText[0] = 0;
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    // Rounded up because libcurl takes 0 as no limit at all: 0.0004 s left becomes 1 ms.
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(left * 1000)));
    // The handle keeps its options from hop to hop. After a loopback hop, nullptr takes back the
    // "*" so that the environment's proxy settings apply again.
    curl_easy_setopt(t.easy, CURLOPT_NOPROXY, IsLoopback(t.url) ? "*" : nullptr);
    return true;
}

// Link-local addresses (169.254.0.0/16, fe80::/10, and the first as an
// IPv4-mapped IPv6 address) are where cloud machines answer with their
// credentials: a configured server may be anywhere, but no reply of it may
// send the app there.
bool IsLinkLocal(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const uint32_t ip = ntohl(in->sin_addr.s_addr);
        return (ip >> 16) == 0xA9FE;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        const uint8_t* b = in6->sin6_addr.s6_addr;
        if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return b[12] == 169 && b[13] == 254;
    }
    return false;
}

// Every connection is opened here, after the name is looked up, so a name
// that leads to a link-local address is caught as well as a literal one.
curl_socket_t OpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (purpose == CURLSOCKTYPE_IPCXN && t->redirects > 0 && IsLinkLocal(&address->addr)) {
        t->refusedLinkLocal = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype, address->protocol);
}

bool Prepare(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by the worker, hop by hop (see Complete).
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::ceil(t.limits.connectSeconds * 1000)));
    // A reply that announces more than the cap is refused before its body comes.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, CountHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "AvatarMaker/1.0");
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
    return Aim(t);
}

std::string StallText(const Transfer& t) {
    return "timed out: under " + std::to_string(t.limits.stallBytesPerSecond) + " byte/s for " +
           SecondsText(t.limits.stallSeconds);
}

std::string FailureText(const Transfer& t, CURLcode code) {
    if (t.refusedLinkLocal) return "refused redirect to a link-local address (" + AddressForLog(t.url) + ")";
    switch (code) {
        case CURLE_WRITE_ERROR:
        case CURLE_FILESIZE_EXCEEDED:
            if (code == CURLE_FILESIZE_EXCEEDED || t.tooLarge)
                return "too large (over " + SizeText(t.limits.maxBytes) + ")";
            return "cannot keep the reply";
        case CURLE_OPERATION_TIMEDOUT:
            if (SecondsSince(t.started) + 0.05 >= t.limits.totalSeconds)
                return "timed out after " + SecondsText(t.limits.totalSeconds);
            return "timed out connecting (" + SecondsText(t.limits.connectSeconds) + ")";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "unknown host";
        case CURLE_COULDNT_CONNECT:
            return "could not connect";
        case CURLE_PARTIAL_FILE:
            return "cut off before the end of the reply";
        case CURLE_GOT_NOTHING:
            return "empty reply";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "connection lost";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "TLS certificate not trusted";
        case CURLE_SSL_CONNECT_ERROR:
            return "TLS handshake failed";
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "refused scheme " + SchemeOf(t.url);
        case CURLE_URL_MALFORMAT:
            return "refused malformed address";
        default:
            break;
    }
    std::string text = curl_easy_strerror(code);
    if (t.errorText[0]) text += std::string(": ") + t.errorText;
    return text;
}

// The outcome of a finished hop, or nothing when the transfer went on to the
// next hop of a redirect.
std::optional<Outcome> Complete(Transfer& t, CURLcode code, CURLM* multi) {
    // The body goes along with a failure, so the page sent with a 404 still reaches the caller.
    auto fail = [&](long status, std::string why) {
        return Outcome{t.id, status, std::move(t.body), std::move(why)};
    };
    if (code != CURLE_OK) return fail(0, FailureText(t, code));
    // CURLE_OK says only that a reply arrived in full; HTTP errors come this way too and are told
    // by their status.
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
        char* location = nullptr;
        // libcurl resolves a relative Location against the current address, and gives null when
        // the reply names none.
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) return fail(status, "HTTP " + std::to_string(status) + " without a new address");
        const std::string next = location;  // owned by the handle until its next use
        // With a limit of 3, the third redirect is followed and the fourth raises the count to 4
        // and fails.
        if (++t.redirects > t.limits.maxRedirects)
            return fail(status,
                        "too many redirects (more than " + std::to_string(t.limits.maxRedirects) + ")");
        // A new address has to pass the same check as the first one, so a redirect cannot lead to
        // where Get would refuse to go.
        if (std::string why = CheckFetchable(next); !why.empty())
            return fail(status, why + " (redirected to " + AddressForLog(next) + ")");
        // A finished handle starts again only when it is taken out of the multi handle and added
        // anew.
        curl_multi_remove_handle(multi, t.easy);
        t.url = next;
        if (!Aim(t)) return fail(status, "timed out after " + SecondsText(t.limits.totalSeconds));
        curl_multi_add_handle(multi, t.easy);
        return std::nullopt;
    }
    if (status < 200 || status >= 300) return fail(status, "HTTP " + std::to_string(status));
    return Outcome{t.id, status, std::move(t.body), {}};
}

}  // namespace

CurlDownloader::CurlDownloader() = default;

bool CurlDownloader::Start() {
    if (started_) return multi_ != nullptr;
    started_ = true;
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) {
        Debug::LogError("The web download cannot start: libcurl gave no multi handle");
        return false;
    }
    worker_ = std::thread([this] { Run(); });
    return true;
}

CurlDownloader::~CurlDownloader() {
    if (!worker_.joinable()) {
        if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

DownloadPtr CurlDownloader::Get(const std::string& url, const DownloadLimits& limits) {
    auto download = std::make_shared<Download>(url);
    const uint64_t id = nextId_++;
    waiting_[id] = download;
    std::string refusal = CheckFetchable(url);
    if (refusal.empty() && !Start()) refusal = "the web download is not available";
    if (!refusal.empty()) {
        // Handed over by the next Poll like any other outcome, so callers see one order of events.
        Finish({id, 0, {}, std::move(refusal)});
        return download;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->url = url;
    transfer->limits = limits;
    transfer->abandoned = download->abandonedFlag();
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    wake_.notify_one();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return download;
}

void CurlDownloader::Finish(Outcome outcome) {
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(outcome));
}

void CurlDownloader::Poll() {
    std::vector<Outcome> done;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list keeps the lock short and leaves it free below, where code reached
        // from a download's Finish may call Get, which takes the same mutex.
        done.swap(finished_);
    }
    for (Outcome& o : done) {
        auto it = waiting_.find(o.id);
        if (it == waiting_.end()) continue;
        DownloadPtr download = it->second.lock();
        // Erased before the download is told, because a Get made from there would change waiting_
        // and could invalidate the iterator.
        waiting_.erase(it);
        if (!download) continue;  // abandoned: nobody to tell
        if (!o.error.empty())
            Debug::LogWarning("Download of " + AddressForLog(download->url()) + " failed: " + o.error);
        download->Finish(o.status, std::move(o.bytes), std::move(o.error));
    }
}

// Each round takes in new requests, lets libcurl work, settles finished hops and then ends
// abandoned or stalled transfers.
void CurlDownloader::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock lock(mutex_);
            // With transfers active this does not block; the wait then happens in curl_multi_poll
            // at the end of the round.
            wake_.wait(lock, [&] { return stopping_ || !incoming_.empty() || !active.empty(); });
            if (stopping_) break;
            fresh.swap(incoming_);
        }
        for (auto& t : fresh) {
            if (!Prepare(*t) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                Finish({t->id, 0, {}, "cannot start the transfer"});
                continue;
            }
            CURL* easy = t->easy;
            // Only the pointer moves, so the addresses given to libcurl stay valid. The handle is
            // the key because libcurl's messages name nothing else.
            active[easy] = std::move(t);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = active.find(message->easy_handle);
            if (it == active.end()) continue;
            // Copied at once, since the message is no longer valid after its handle is removed,
            // which Complete does for a redirect.
            const CURLcode code = message->data.result;
            if (std::optional<Outcome> outcome = Complete(*it->second, code, multi)) {
                curl_multi_remove_handle(multi, it->first);
                Finish(std::move(*outcome));
                active.erase(it);
            }
        }
        // libcurl knows nothing of these two conditions. The poll below waits at most 100 ms, so
        // they are noticed soon even when no data comes.
        for (auto it = active.begin(); it != active.end();) {
            Transfer& t = *it->second;
            std::string why = t.abandoned->load() ? "abandoned" : Stalled(t) ? StallText(t) : "";
            if (why.empty()) {
                ++it;
                continue;
            }
            curl_multi_remove_handle(multi, it->first);
            // Reported even when abandoned, so that Poll drops the entry in waiting_.
            Finish({t.id, 0, std::move(t.body), std::move(why)});
            it = active.erase(it);
        }
        // Woken early by a new request or by the destructor.
        if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    // The handles are detached before active is destroyed, because that frees them.
    for (auto& [easy, t] : active) curl_multi_remove_handle(multi, easy);
}

}  // namespace engine
