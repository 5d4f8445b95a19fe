#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The render service's answers kept in memory, by their entity tag, up to a
// number of bytes: the least recently asked for goes first. An answer larger
// than the whole cache is not kept. Safe to use from several threads.
class PictureCache {
  public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit PictureCache(size_t capacityBytes) : capacity_(capacityBytes) {}

    // The answer kept for `key`, or null.
    Bytes Find(const std::string& key);
    void Put(const std::string& key, Bytes bytes);

    size_t bytes() const;
    size_t entries() const;
    size_t capacity() const { return capacity_; }

  private:
    struct Entry {
        std::string key;
        Bytes bytes;
    };
    // What an entry costs: its bytes and its key, and a share for the book-keeping.
    static size_t Cost(const std::string& key, const Bytes& bytes);

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    size_t used_ = 0;
};
