/*
 * Collects the render service's request and render figures and writes them out as one Prometheus
 * text page. The request and render counts go into a status map and two histograms under one
 * mutex, while the remaining counters are atomics that need no lock. Text reads both kinds and
 * adds the gauges its caller passes in, so nothing here asks the queue or the cache for its state.
 */
#include "app/ServiceMetrics.h"

#include <cstdio>

namespace {

// Nine significant digits without trailing zeros: 0.0005 stays "0.0005" and 1 becomes "1", where
// std::to_string would give "0.000500" and "1.000000".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Name and help are written unescaped, so neither may contain a line break.
void Counter(std::string& out, const std::string& name, const std::string& help, uint64_t value) {
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " counter\n";
    out += name + " " + std::to_string(value) + "\n";
}

void Gauge(std::string& out, const std::string& name, const std::string& help, size_t value) {
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " gauge\n";
    out += name + " " + std::to_string(value) + "\n";
}

}  // namespace

// Buckets are cumulative, as the format requires: a time goes into every bucket whose bound it
// does not exceed. 0.03 s raises the six from 0.05 to 2.5; 3 s raises none and shows only in count
// and sum.
void ServiceMetrics::Histogram::Add(double seconds) {
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++counts[i];
    ++count;
    sum += seconds;
}

void ServiceMetrics::CountRequest(int status, double seconds) {
    std::lock_guard lock(mutex_);
    // A status gets its entry, starting from zero, when it is first counted, so one never answered
    // has no line in the text.
    ++byStatus_[status];
    latency_.Add(seconds);
}

void ServiceMetrics::CountRender(double seconds) {
    std::lock_guard lock(mutex_);
    renders_.Add(seconds);
}

// Takes no lock itself: the caller holds mutex_ while a shared histogram is written, so that
// buckets, sum and count agree.
void ServiceMetrics::WriteHistogram(std::string& out, const std::string& name, const std::string& help,
                                    const Histogram& h) {
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " histogram\n";
    for (size_t i = 0; i < kBuckets.size(); ++i)
        out += name + "_bucket{le=\"" + Number(kBuckets[i]) + "\"} " + std::to_string(h.counts[i]) + "\n";
    // The total doubles as the +Inf bucket, which also covers times above the last bound.
    out += name + "_bucket{le=\"+Inf\"} " + std::to_string(h.count) + "\n";
    out += name + "_sum " + Number(h.sum) + "\n";
    out += name + "_count " + std::to_string(h.count) + "\n";
}

std::string ServiceMetrics::Text(const Gauges& g) const {
    std::string out;
    {
        std::lock_guard lock(mutex_);
        out +=
            "# HELP avatar_http_requests_total Requests answered, by HTTP status.\n"
            "# TYPE avatar_http_requests_total counter\n";
        for (const auto& [status, count] : byStatus_)
            out += "avatar_http_requests_total{code=\"" + std::to_string(status) + "\"} " +
                   std::to_string(count) + "\n";
        WriteHistogram(out, "avatar_http_request_duration_seconds",
                       "Time from a request's first line to its answer's end.", latency_);
        WriteHistogram(out, "avatar_render_duration_seconds",
                       "Time one render took on its thread, encoding included.", renders_);
    }
    // The atomics are read one by one after the lock is released, so under load they may be
    // slightly ahead of the request counts above.
    Counter(out, "avatar_cache_hits_total", "Answers served from the picture cache.", cacheHits_.load());
    Counter(out, "avatar_cache_misses_total", "Answers that had to be rendered.", cacheMisses_.load());
    Counter(out, "avatar_render_rejected_total", "Requests turned away because the render queue was full.",
            turnedAway_.load());
    Counter(out, "avatar_slow_clients_total", "Connections cut off for sending their headers too slowly.",
            slowClients_.load());
    Gauge(out, "avatar_render_queue_length", "Renders waiting for a thread.", g.queueLength);
    Gauge(out, "avatar_render_queue_capacity", "Renders that may wait before requests are turned away.",
          g.queueCapacity);
    Gauge(out, "avatar_renders_in_progress", "Renders running now.", g.rendering);
    Gauge(out, "avatar_cache_bytes", "Bytes the picture cache holds.", g.cacheBytes);
    Gauge(out, "avatar_cache_entries", "Answers the picture cache holds.", g.cacheEntries);
    Gauge(out, "avatar_cache_capacity_bytes", "The picture cache's limit.", g.cacheCapacity);
    return out;
}
