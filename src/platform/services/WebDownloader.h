#pragma once

#include <string>

#include "platform/services/Download.h"

namespace engine {

// The platform's web download: fetches addresses in the background and hands
// the finished requests to the main thread. Only http and https addresses are
// fetched, redirects are followed only to http or https and only as far as
// the limits allow, and TLS certificates are always verified. Each failure is
// logged once, by the service, with its address and reason. Get and Poll
// belong to the main thread.
class WebDownloader {
  public:
    virtual ~WebDownloader() = default;
    // Starts fetching; never blocks. The result arrives through Poll().
    virtual DownloadPtr Get(const std::string& url, const DownloadLimits& limits) = 0;
    // On the main thread, once per frame (the engine runs it as a poller):
    // fills in every download that ended since the last call.
    virtual void Poll() = 0;
};

}  // namespace engine
