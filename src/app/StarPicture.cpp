/*
 * Draws a gold five-pointed star with rounded points and a darker rim on a transparent ground.
 * StarPicture gives the sprite a function that calls Draw, which tests sixteen sample points in
 * each pixel against the outline from Corners. The signed distance to that outline decides both
 * whether a sample is covered and whether it belongs to the rim.
 */
#include "app/StarPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// In pixels from the top left, y growing downwards.
struct Point {
    float x, y;
};

// The star's outline: ten corners, the outer ones on a circle of `outer`,
// the inner ones on one of `inner`, the first point straight up.
std::array<Point, 10> Corners(float cx, float cy, float outer, float inner) {
    std::array<Point, 10> corners{};
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        // Steps of 36 degrees from straight up; y is subtracted because rows run downwards.
        const float a = std::numbers::pi_v<float> * (0.5f + i / 5.0f);
        corners[static_cast<size_t>(i)] = {cx + r * std::cos(a), cy - r * std::sin(a)};
    }
    return corners;
}

float SegmentDistance(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    // The projection onto the segment is clamped to its ends, so beyond them the distance is to
    // the nearer corner. The two ends must differ, or this divides by zero.
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Distance to the outline, negative inside.
float SignedDistance(Point p, const std::array<Point, 10>& c) {
    bool inside = false;
    float d = 1e9f;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        // Even-odd test: each edge crossed to the right of p flips the result. The first condition
        // rules out level edges, so the division never meets a zero height.
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
        d = std::min(d, SegmentDistance(p, c[i], c[j]));
    }
    return inside ? -d : d;
}

engine::TexturePtr Draw(int side) {
    auto texture = std::make_shared<engine::Texture2D>(side, side);
    const float s = static_cast<float>(side);
    // The points are rounded by drawing a slightly smaller star grown by `round`.
    const float round = s * 0.045f;
    // For side 100 the top corner lies at 53 - 42.5 = 10.5, and growing by 4.5 brings the tip to
    // 6, inside the picture.
    const auto corners = Corners(s / 2, s * 0.53f, s * 0.47f - round, s * 0.19f);
    // Below side 30 the rim stops shrinking at 1.5 pixels.
    const float rim = std::max(1.5f, s * 0.05f);
    constexpr int kSamples = 4;
    for (int y = 0; y < side; ++y) {
        uint8_t* row = texture->RowTopDown(y);
        for (int x = 0; x < side; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point p{x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples};
                    // Subtracting round moves the edge outwards and turns the outer corners into
                    // arcs.
                    const float d = SignedDistance(p, corners) - round;
                    if (d > 0) continue;
                    // Rim, gleam above the middle, body.
                    float cr = 1.0f, cg = 0.76f, cb = 0.18f;
                    // Tested before the gleam, so the rim keeps its colour in the upper part too.
                    if (d > -rim) {
                        cr = 0.86f, cg = 0.55f, cb = 0.05f;
                    } else if (p.y < s * 0.45f) {
                        cr = 1.0f, cg = 0.84f, cb = 0.38f;
                    }
                    r += cr, g += cg, b += cb, a += 1;
                }
            uint8_t* px = row + x * 4;
            const float n = kSamples * kSamples;
            // Colour where any sample is inside, coverage in alpha.
            px[0] = static_cast<uint8_t>(std::lround(a > 0 ? 255 * r / a : 0));
            px[1] = static_cast<uint8_t>(std::lround(a > 0 ? 255 * g / a : 0));
            px[2] = static_cast<uint8_t>(std::lround(a > 0 ? 255 * b / a : 0));
            // With 4 of 16 samples inside, alpha is 64, while the colours are averaged over those
            // 4 alone, so edge pixels do not darken.
            px[3] = static_cast<uint8_t>(std::lround(255 * a / n));
        }
    }
    texture->name = "star";
    return texture;
}

}  // namespace

engine::SpritePtr StarPicture(int side) {
    // Callers get null for a side of zero or less.
    if (side <= 0) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>([side] { return Draw(side); }, side, side);
    sprite->name = "star";
    return sprite;
}
