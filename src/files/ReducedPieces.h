#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "files/PieceReducer.h"
#include "platform/engine/Texture.h"

// Part pictures already averaged down for smaller pictures, kept for whoever
// makes many of them from the same catalogue (the render service): the same
// parts come back in request after request, and averaging them down is most
// of what a small picture costs. A reduced piece depends only on the picture,
// its place and the reduction, so a kept one gives the same bytes as a fresh
// one. Safe to use from several threads at once; keeps at most `capacity`
// bytes and simply reduces afresh past that.
class ReducedPieces {
  public:
    explicit ReducedPieces(size_t capacityBytes) : capacity_(capacityBytes) {}
    ReducedPieces(const ReducedPieces&) = delete;
    ReducedPieces& operator=(const ReducedPieces&) = delete;

    // The picture placed at (finishX, finishY) averaged down by `shrink`.
    std::shared_ptr<const PieceReducer::Reduced> Get(const engine::TexturePtr& picture, int finishX,
                                                     int finishY, int shrink);

    size_t bytes() const;

  private:
    // The picture by its id, which no other picture takes, and its version:
    // a picture changed in place is reduced afresh.
    using Key = std::tuple<uint64_t, uint64_t, int, int, int>;

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<const PieceReducer::Reduced>> entries_;
    size_t bytes_ = 0;
};
