#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/services/WebDownloader.h"

namespace engine {

// The web download on libcurl: one worker thread drives every transfer
// through one multi handle, so connections to a server are reused and the
// main thread never waits for the network. Redirects are followed here rather
// than by libcurl, so that each hop's scheme is checked and the whole chain
// stays within one time limit. libcurl (and the TLS library under it) is set
// up by the first request: most runs never download anything.
class CurlDownloader : public WebDownloader {
  public:
    CurlDownloader();
    // Abandons the transfers still running and waits for the worker, which
    // stops within a fraction of a second whatever the servers do.
    ~CurlDownloader() override;
    CurlDownloader(const CurlDownloader&) = delete;
    CurlDownloader& operator=(const CurlDownloader&) = delete;

    DownloadPtr Get(const std::string& url, const DownloadLimits& limits) override;
    void Poll() override;

    // Requests started and not yet handed over by Poll().
    size_t pending() const { return waiting_.size(); }

    // The worker's side, shared with the helpers of the source file.
    struct Transfer;
    struct Outcome {
        uint64_t id;
        long status;
        std::vector<uint8_t> bytes;
        std::string error;
    };

  private:
    // Sets libcurl up and starts the worker on first use; false when it cannot.
    bool Start();
    void Run();
    void Finish(Outcome outcome);

    void* multi_ = nullptr;  // CURLM*, touched only by the worker (and curl_multi_wakeup)
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::vector<Outcome> finished_;
    // Main thread only: the downloads waiting for their outcome.
    std::unordered_map<uint64_t, std::weak_ptr<Download>> waiting_;
    uint64_t nextId_ = 1;
    bool started_ = false;
    std::thread worker_;
};

}  // namespace engine
