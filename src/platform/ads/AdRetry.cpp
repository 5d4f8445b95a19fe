#include "platform/ads/AdRetry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// How often the network has come back in this run; main thread only, like every ad call.
uint64_t networkReturns = 0;
}  // namespace

double AdRetry::WaitAfter(int failures) {
    // Doubling from the first wait; the exponent is bounded long before the cap matters.
    const int doublings = std::clamp(failures - 1, 0, 16);
    return std::min(kLongestWaitSeconds, kFirstWaitSeconds * std::ldexp(1.0, doublings));
}

double AdRetry::Failed(double now) {
    ++failures_;
    const double wait = WaitAfter(failures_);
    due_ = now + wait;
    networkSeen_ = networkReturns;
    return wait;
}

void AdRetry::Succeeded() {
    failures_ = 0;
    due_ = -1;
}

bool AdRetry::Due(double now) const {
    if (!waiting()) return false;
    return now >= due_ || networkReturns != networkSeen_;
}

void AdRetry::NetworkReturned() {
    ++networkReturns;
}

}  // namespace engine
