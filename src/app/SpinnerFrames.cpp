#include "app/SpinnerFrames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Where the dots sit, worked out once for all frames of a spinner.
struct Ring {
    int count = 0;
    int side = 0;
    float dot = 0;
    std::vector<float> x, y;  // dot centres, in pixels from the top left
};

engine::TexturePtr DrawFrame(const Ring& ring, int k) {
    auto texture = std::make_shared<engine::Texture2D>(ring.side, ring.side);
    // A pixel farther than this from a dot's centre along either axis gets
    // none of its coverage, so the distance is not worked out there.
    const float reach = ring.dot + 1.0f;
    for (int y = 0; y < ring.side; ++y) {
        uint8_t* row = texture->RowTopDown(y);
        for (int x = 0; x < ring.side; ++x) {
            float alpha = 0;
            for (int j = 0; j < ring.count; ++j) {
                const float dx = x + 0.5f - ring.x[static_cast<size_t>(j)];
                const float dy = y + 0.5f - ring.y[static_cast<size_t>(j)];
                if (std::fabs(dx) > reach || std::fabs(dy) > reach) continue;
                const float coverage = std::clamp(ring.dot - std::hypot(dx, dy) + 0.5f, 0.0f, 1.0f);
                const int behind = (k - j + ring.count) % ring.count;
                const float strength = std::max(0.18f, 1.0f - static_cast<float>(behind) / ring.count);
                alpha = std::max(alpha, coverage * strength);
            }
            uint8_t* p = row + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
        }
    }
    texture->name = "spinner " + std::to_string(k);
    return texture;
}

}  // namespace

std::vector<engine::SpritePtr> SpinnerFrames(int count, int side) {
    std::vector<engine::SpritePtr> frames;
    if (count <= 0 || side <= 0) return frames;
    auto ring = std::make_shared<Ring>();
    ring->count = count;
    ring->side = side;
    ring->dot = side * 0.1f;
    const float c = side / 2.0f;
    const float radius = side * 0.36f;
    for (int j = 0; j < count; ++j) {
        // Dot j sits j steps clockwise from the top; the head of frame k is dot k.
        const float angle = std::numbers::pi_v<float> * (0.5f - 2.0f * j / count);
        ring->x.push_back(c + radius * std::cos(angle));
        ring->y.push_back(c - radius * std::sin(angle));
    }
    for (int k = 0; k < count; ++k) {
        auto sprite = std::make_shared<engine::Sprite>([ring, k] { return DrawFrame(*ring, k); }, side, side);
        sprite->name = "spinner " + std::to_string(k);
        frames.push_back(std::move(sprite));
    }
    return frames;
}
