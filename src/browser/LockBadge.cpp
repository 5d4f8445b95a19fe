#include "browser/LockBadge.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/Texture.h"

namespace lockmarks {

namespace {

constexpr int kSide = 96;

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distance to a rectangle of half sizes (hx, hy) with corners of radius r.
float RoundedBox(float x, float y, float hx, float hy, float r) {
    const float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the segment from (x0, y0) to (x0, y1), y0 < y1.
float VerticalSegment(float x, float y, float x0, float y0, float y1) {
    return Length(x - x0, y - std::clamp(y, y0, y1));
}

// "Over" compositing of a colour at a coverage onto straight-alpha bytes.
void Paint(uint8_t* p, engine::Color c, float coverage) {
    const float a = c.a * std::clamp(coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    const float below = p[3] / 255.0f;
    const float out = a + below * (1 - a);
    const float in[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
        const float mixed = (in[k] * a + p[k] / 255.0f * below * (1 - a)) / out;
        p[k] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255));
    }
    p[3] = static_cast<uint8_t>(std::lround(out * 255));
}

// The padlock's outline and keyhole, centred at (0, 0) in pixels and `scale`
// times the badge's size: the distances in the padlock's own units.
struct PadlockShape {
    float body, shackle, keyhole;
    float Outline() const { return std::min(body, shackle); }
};
PadlockShape PadlockAt(float x, float y, float scale, bool open) {
    x /= scale;
    y /= scale;
    // An open shackle is lifted out of the body, its right leg short of it.
    const float lift = open ? 9.0f : 0.0f;
    const float shackleR = 11, shackleTop = -5 - lift, shackleBottom = 2;
    float arc = y <= shackleTop ? std::fabs(Length(x, y - shackleTop) - shackleR) : 1e9f;
    arc = std::min({arc, VerticalSegment(x, y, -shackleR, shackleTop, shackleBottom),
                    VerticalSegment(x, y, shackleR, shackleTop, open ? shackleTop + 4 : shackleBottom)});
    return {RoundedBox(x, y - 9, 18, 14, 4), arc - 3,
            std::min(Length(x, y - 6) - 4, RoundedBox(x, y - 12, 1.6f, 5, 1.6f))};
}

// Paints a padlock in `lock` with its keyhole in `hole`.
void PaintPadlock(uint8_t* p, const PadlockShape& shape, float scale, engine::Color lock,
                  engine::Color hole) {
    Paint(p, lock, 0.5f - shape.body * scale);
    Paint(p, lock, 0.5f - shape.shackle * scale);
    Paint(p, hole, 0.5f - shape.keyhole * scale);
}

// A padlock on a round disc, closed or with its shackle lifted open, with
// or without a white rim; its keyhole shows the disc's colour.
struct PadlockLook {
    engine::Color disc;
    engine::Color lock;
    bool open = false;
    bool rim = true;
};

engine::SpritePtr PadlockSprite(const PadlockLook& look, const std::string& name) {
    auto texture = std::make_shared<engine::Texture2D>(kSide, kSide);
    const engine::Color white{1, 1, 1, 1};
    const float c = kSide / 2.0f;
    for (int row = 0; row < kSide; ++row) {
        uint8_t* line = texture->RowTopDown(row);
        for (int col = 0; col < kSide; ++col) {
            // Pixel centre relative to the badge's centre, y downwards.
            const float x = col + 0.5f - c, y = row + 0.5f - c;
            uint8_t* p = line + col * 4;
            const float r = Length(x, y);
            // A white rim keeps the badge apart from dark previews.
            if (look.rim) Paint(p, white, 0.5f - (r - (c - 1)));
            Paint(p, look.disc, 0.5f - (r - (c - (look.rim ? 5 : 1))));
            PaintPadlock(p, PadlockAt(x, y, 1, look.open), 1, look.lock, look.disc);
        }
    }
    texture->name = name;
    return engine::Sprite::FromTexture(texture, name);
}

}  // namespace

engine::SpritePtr BadgeSprite() {
    return PadlockSprite({{0.17f, 0.16f, 0.24f, 0.9f}, {1, 1, 1, 1}, false, true}, "lockBadge");
}

engine::SpritePtr RandomLockSprite(const RandomLockLook& look, const std::string& name) {
    auto texture = std::make_shared<engine::Texture2D>(kSide, kSide);
    const float c = kSide / 2.0f;
    // The die fills the upper left, the padlock stands over its lower right
    // corner, and the three spots run along the other diagonal, clear of it.
    const float dieX = -7, dieY = -7, dieHalf = 33, dieCorner = 13, rim = 3.5f;
    const float lockX = 28, lockY = 25, lockScale = 0.8f, halo = 4.5f;
    for (int row = 0; row < kSide; ++row) {
        uint8_t* line = texture->RowTopDown(row);
        for (int col = 0; col < kSide; ++col) {
            const float x = col + 0.5f - c, y = row + 0.5f - c;
            uint8_t* p = line + col * 4;
            const float die = RoundedBox(x - dieX, y - dieY, dieHalf, dieHalf, dieCorner);
            Paint(p, look.rim, 0.5f - die);
            Paint(p, look.face, 0.5f - (die + (look.rim.a > 0 ? rim : 0)));
            for (int k = -1; k <= 1; ++k)
                Paint(p, look.pips, 0.5f - (Length(x - dieX - 15.0f * k, y - dieY + 15.0f * k) - 6.5f));
            const PadlockShape lock = PadlockAt(x - lockX, y - lockY, lockScale, look.open);
            Paint(p, look.halo, 0.5f - (lock.Outline() * lockScale - halo));
            PaintPadlock(p, lock, lockScale, look.padlock, look.halo);
        }
    }
    texture->name = name;
    return engine::Sprite::FromTexture(texture, name);
}

}  // namespace lockmarks
