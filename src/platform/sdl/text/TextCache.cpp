/*
 * Keeps finished renderings in a list ordered by use, with a hash index from key to list position.
 * A lookup moves its entry to the front, and an insert drops entries from the back until the new
 * cost fits the budget. The list, the index and the byte total must change together.
 */
#include "platform/sdl/text/TextCache.h"

#include <functional>

namespace engine {
namespace {
void Mix(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
// Bookkeeping per entry besides the pixels: the key, list and map nodes.
constexpr size_t kEntryOverhead = 128;
}  // namespace

size_t TextCacheKeyHash::operator()(const TextCacheKey& key) const {
    size_t seed = std::hash<std::string>{}(key.text);
    Mix(seed, std::hash<float>{}(key.style.fontSize));
    Mix(seed, static_cast<size_t>(key.style.alignment));
    Mix(seed, (key.style.wrap ? 1u : 0u) | (key.style.bold ? 2u : 0u));
    Mix(seed, std::hash<std::string>{}(key.style.language));
    Mix(seed, std::hash<float>{}(key.style.lineSpacing));
    Mix(seed, std::hash<float>{}(key.style.minFontSize) ^ (key.style.ellipsis ? 1u : 0u));
    Mix(seed, std::hash<int>{}(key.boxWidth));
    Mix(seed, std::hash<int>{}(key.boxHeight));
    return seed;
}

size_t TextCache::CostOf(const TextCacheKey& key, const RasterizedText& text) {
    return kEntryOverhead + key.text.size() + key.style.language.size() +
           (text.texture ? text.texture->byteSize() : 0);
}

const RasterizedText* TextCache::Find(const TextCacheKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node without moving the entry, so the iterator stored in the index
    // stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->text;
}

void TextCache::Insert(const TextCacheKey& key, const RasterizedText& text) {
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_ -= it->second->cost;
        entries_.erase(it->second);
        index_.erase(it);
    }
    const size_t cost = CostOf(key, text);
    // This comes before the eviction loop, so an oversized rendering pushes out no other entries,
    // though an older one under the same key is already gone.
    if (cost > budget_) return;
    while (!entries_.empty() && bytes_ + cost > budget_) {
        bytes_ -= entries_.back().cost;
        // The key is read from the entry itself, so the index is cleaned before the entry is
        // popped.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    entries_.push_front({key, text, cost});
    index_.emplace(key, entries_.begin());
    bytes_ += cost;
}

void TextCache::Clear() {
    index_.clear();
    entries_.clear();
    bytes_ = 0;
}

}  // namespace engine
