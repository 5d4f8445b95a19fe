#include "files/ReducedPieces.h"

#include <utility>

std::shared_ptr<const PieceReducer::Reduced> ReducedPieces::Get(const engine::TexturePtr& picture,
                                                                int finishX, int finishY, int shrink) {
    const Key key{picture->id(), picture->version(), finishX, finishY, shrink};
    {
        std::lock_guard lock(mutex_);
        if (const auto it = entries_.find(key); it != entries_.end()) return it->second;
    }
    // Reduced outside the lock, so that threads reducing different pieces do
    // not wait for each other; two threads reducing the same one keep the first.
    auto reduced = std::make_shared<const PieceReducer::Reduced>(
        PieceReducer::Reduce(picture->data(), picture->width(), picture->height(), finishX, finishY, shrink));
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(key); it != entries_.end()) return it->second;
    const size_t size = reduced->pixels.size();
    if (bytes_ + size <= capacity_) {
        entries_.emplace(key, reduced);
        bytes_ += size;
    }
    return reduced;
}

size_t ReducedPieces::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}
