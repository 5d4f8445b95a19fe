#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// The render service's counters, written in the Prometheus text format:
// requests by status, a latency histogram, cache hits and misses, and the
// gauges (queue length, renders running, cache size) read when asked.
class ServiceMetrics {
  public:
    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1,    2.5};

    void CountRequest(int status, double seconds);
    void CountCacheHit() { cacheHits_.fetch_add(1, std::memory_order_relaxed); }
    void CountCacheMiss() { cacheMisses_.fetch_add(1, std::memory_order_relaxed); }
    void CountRender(double seconds);
    void CountTurnedAway() { turnedAway_.fetch_add(1, std::memory_order_relaxed); }
    void CountSlowClient() { slowClients_.fetch_add(1, std::memory_order_relaxed); }

    // What is read at the moment of asking.
    struct Gauges {
        size_t queueLength = 0;
        size_t queueCapacity = 0;
        size_t rendering = 0;
        size_t cacheBytes = 0;
        size_t cacheEntries = 0;
        size_t cacheCapacity = 0;
    };
    std::string Text(const Gauges& gauges) const;

  private:
    struct Histogram {
        std::array<uint64_t, kBuckets.size()> counts{};
        uint64_t count = 0;
        double sum = 0;
        void Add(double seconds);
    };
    static void WriteHistogram(std::string& out, const std::string& name, const std::string& help,
                               const Histogram& h);

    mutable std::mutex mutex_;
    std::map<int, uint64_t> byStatus_;
    Histogram latency_;
    Histogram renders_;
    std::atomic<uint64_t> cacheHits_{0};
    std::atomic<uint64_t> cacheMisses_{0};
    std::atomic<uint64_t> turnedAway_{0};
    std::atomic<uint64_t> slowClients_{0};
};
