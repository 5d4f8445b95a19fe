#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/engine/TextRasterizer.h"

namespace engine {

struct TextCacheKey {
    std::string text;
    TextStyle style;
    int boxWidth = 0;
    int boxHeight = 0;
    bool operator==(const TextCacheKey&) const = default;
};

struct TextCacheKeyHash {
    size_t operator()(const TextCacheKey& key) const;
};

// Rendered labels, least recently used dropped first once their pictures
// exceed the byte budget. Labels redraw every frame, rendering is not cheap,
// and the textures stay alive for any label still holding them.
class TextCache {
  public:
    explicit TextCache(size_t byteBudget) : budget_(byteBudget) {}

    // The cached rendering, now the most recently used, or null.
    const RasterizedText* Find(const TextCacheKey& key);
    // A rendering larger than the whole budget is not kept.
    void Insert(const TextCacheKey& key, const RasterizedText& text);
    void Clear();

    size_t bytes() const { return bytes_; }
    size_t count() const { return entries_.size(); }
    size_t budget() const { return budget_; }

  private:
    struct Entry {
        TextCacheKey key;
        RasterizedText text;
        size_t cost = 0;
    };
    static size_t CostOf(const TextCacheKey& key, const RasterizedText& text);

    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<TextCacheKey, std::list<Entry>::iterator, TextCacheKeyHash> index_;
};

}  // namespace engine
