/*
 * Keeps shared byte buffers under string keys, in a list ordered by use and a map from key to list
 * position. List, map and byte count change together under one mutex.
 */
#include "app/PictureCache.h"

#include <utility>

namespace {

constexpr size_t kEntryOverhead = 128;

}  // namespace

size_t PictureCache::Cost(const std::string& key, const Bytes& bytes) {
    // The key counts twice because list and map each hold a copy: 1000 bytes under a 10-character
    // key cost 1000 + 20 + 128 = 1148.
    return (bytes ? bytes->size() : 0) + key.size() * 2 + kEntryOverhead;
}

PictureCache::Bytes PictureCache::Find(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing moves the node without invalidating its iterator, so the map needs no update.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->bytes;
}

void PictureCache::Put(const std::string& key, Bytes bytes) {
    if (!bytes) return;
    const size_t cost = Cost(key, bytes);
    if (cost > capacity_) return;
    std::lock_guard lock(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
        used_ -= Cost(it->second->key, it->second->bytes);
        order_.erase(it->second);
        index_.erase(it);
    }
    while (used_ + cost > capacity_ && !order_.empty()) {
        const Entry& last = order_.back();
        used_ -= Cost(last.key, last.bytes);
        // Must precede pop_back, since `last` refers into that node.
        index_.erase(last.key);
        order_.pop_back();
    }
    order_.push_front({key, std::move(bytes)});
    index_[key] = order_.begin();
    used_ += cost;
}

size_t PictureCache::bytes() const {
    std::lock_guard lock(mutex_);
    return used_;
}

size_t PictureCache::entries() const {
    std::lock_guard lock(mutex_);
    return index_.size();
}
