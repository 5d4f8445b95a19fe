#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Task.h"

namespace engine {

// Bounds of one web request. The addresses come from outside (a downloaded
// configuration names the pictures), so every request is bounded in time and
// size whatever the server does.
struct DownloadLimits {
    // The reply body is cut off, and the download fails, once it would pass this.
    size_t maxBytes = size_t{1} << 20;
    double connectSeconds = 10;
    double totalSeconds = 60;
    // A transfer slower than stallBytesPerSecond for stallSeconds is given up.
    double stallSeconds = 15;
    long stallBytesPerSecond = 1;
    int maxRedirects = 5;

    // A configuration document: 1 MiB.
    static DownloadLimits Configuration() { return {}; }
    // A picture: 8 MiB.
    static DownloadLimits Picture() {
        DownloadLimits limits;
        limits.maxBytes = size_t{8} << 20;
        return limits;
    }
};

// One web request. The service fills it in on the main thread, in one go, when
// it hands the finished request over; until then it reads as not done. Letting
// go of the last pointer to it abandons the transfer.
class Download {
  public:
    explicit Download(std::string url) : url_(std::move(url)) {}
    ~Download() { abandoned_->store(true); }
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Done with a whole reply of a 2xx status.
    bool ok() const { return done_ && error_.empty(); }
    // Why it failed ("HTTP 404", "timed out ...", "too large ...", "refused
    // scheme ftp"); empty while running and on success.
    const std::string& error() const { return error_; }
    // The final HTTP status; 0 when no reply came.
    long status() const { return status_; }
    // The body as received; on a failure, whatever arrived before it.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

    // For the service: the hand-over on the main thread, and the flag its
    // worker reads to drop a transfer nobody waits for any more.
    void Finish(long status, std::vector<uint8_t> bytes, std::string error);
    const std::shared_ptr<std::atomic<bool>>& abandonedFlag() const { return abandoned_; }

  private:
    std::string url_;
    bool done_ = false;
    long status_ = 0;
    std::vector<uint8_t> bytes_;
    std::string error_;
    std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
};

using DownloadPtr = std::shared_ptr<Download>;

// Resumes a stepped task in the first frame in which the download is done:
//   auto d = Platform::Downloads().Get(url, DownloadLimits::Picture());
//   co_await WaitForDownload(d);
detail::WaitAwaiter WaitForDownload(DownloadPtr download);

// The scheme of an address in lower case ("https"), or empty when it has none.
std::string SchemeOf(std::string_view url);
// Empty when the service may fetch this address (http or https), else why not:
// "refused scheme ftp", "refused address without a scheme".
std::string CheckFetchable(std::string_view url);
// The address for the log: without a user name, password, query or fragment,
// which may carry what is nobody else's business.
std::string AddressForLog(std::string_view url);

}  // namespace engine
