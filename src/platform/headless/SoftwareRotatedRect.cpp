// The software rasteriser's turned rectangles: a picture (or a flat colour)
// whose rectangle is rotated on the screen, as a spinning icon is. Kept apart
// from the upright rectangles and spans, which take their own fast paths.
#include <algorithm>
#include <cmath>

#include "platform/headless/SoftwareRenderer.h"

namespace engine {
namespace {

// The same pixel rules as the upright rectangles: x / 255 rounded, and
// source-over of an unpremultiplied colour.
inline int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
inline int Mul(int a, int b) {
    return Div255(a * b);
}
inline void Blend(uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    if (a >= 255) {
        d[0] = static_cast<uint8_t>(r);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(b);
        d[3] = 255;
        return;
    }
    const int ia = 255 - a;
    d[0] = static_cast<uint8_t>(Div255(r * a + d[0] * ia));
    d[1] = static_cast<uint8_t>(Div255(g * a + d[1] * ia));
    d[2] = static_cast<uint8_t>(Div255(b * a + d[2] * ia));
    d[3] = static_cast<uint8_t>(std::min(255, a + Div255(d[3] * ia)));
}
inline int Byte(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

bool SoftwareRenderer::DrawRotatedRect(const Texture2D* tex, const Vertex* v) {
    // Corners: lower-left, upper-left, upper-right, lower-right (y runs down).
    if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
    const Vector2 origin = v[1].position;
    const Vector2 across = v[2].position - origin;  // along the top edge
    const Vector2 down = v[0].position - origin;    // along the left edge
    // Upright ones, mirrored too, keep the paths they always took.
    if (across.y == 0 && down.x == 0) return false;
    // Only the affine image of a rectangle: the fourth corner closes the
    // parallelogram (a perspective or a free quad goes to the triangles).
    const Vector2 gap = v[3].position - (origin + across + down);
    const float span = std::max(across.Length(), down.Length());
    if (span <= 0 || gap.Length() > 1e-3f * std::max(1.0f, span)) return false;
    const float det = Cross(across, down);
    if (std::fabs(det) < 1e-6f) return true;  // no area: nothing to draw
    const Vector2 uvOrigin = v[1].uv, uvAcross = v[2].uv - v[1].uv, uvDown = v[0].uv - v[1].uv;

    float minX = origin.x, maxX = origin.x, minY = origin.y, maxY = origin.y;
    for (int k = 0; k < 4; ++k) {
        minX = std::min(minX, v[k].position.x);
        maxX = std::max(maxX, v[k].position.x);
        minY = std::min(minY, v[k].position.y);
        maxY = std::max(maxY, v[k].position.y);
    }
    const int x0 = std::max(clip_.x0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(clip_.y0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(maxY)));
    if (x0 >= x1 || y0 >= y1) return true;

    const Color& c = v[0].color;
    const int cr = Byte(c.r), cg = Byte(c.g), cb = Byte(c.b), ca = Byte(c.a);
    const bool plain = cr == 255 && cg == 255 && cb == 255 && ca == 255;
    const int tw = tex ? tex->width() : 0, th = tex ? tex->height() : 0;
    const uint8_t* texels = tex ? tex->data() : nullptr;
    // The picture's coordinates in texels at the origin and along both edges.
    const float ut = uvOrigin.x * tw, utAcross = uvAcross.x * tw, utDown = uvDown.x * tw;
    const float vt = uvOrigin.y * th, vtAcross = uvAcross.y * th, vtDown = uvDown.y * th;
    // A pixel centre p lies at s across and t down the rectangle, both in
    // [0, 1) inside it (half-open, as the upright rectangles are): solving
    // p - origin = s across + t down. Both grow linearly along a row.
    const float dsx = down.y / det, dtx = -across.y / det;
    for (int y = y0; y < y1; ++y) {
        const Vector2 d{x0 + 0.5f - origin.x, y + 0.5f - origin.y};
        const float s0 = Cross(d, down) / det;
        const float t0 = Cross(across, d) / det;
        // The part of the row where both lie in [0, 1), found from the two
        // lines; a pixel of slack each side, as the test below decides.
        float lo = 0, hi = static_cast<float>(x1 - x0);
        auto clampTo = [&](float v0, float dv) {
            if (dv == 0) {
                if (v0 < 0 || v0 >= 1) hi = -1;
                return;
            }
            const float a = -v0 / dv, b = (1 - v0) / dv;
            lo = std::max(lo, std::min(a, b));
            hi = std::min(hi, std::max(a, b));
        };
        clampTo(s0, dsx);
        clampTo(t0, dtx);
        if (hi < lo) continue;
        const int xa = std::max(x0, x0 + static_cast<int>(std::floor(lo)) - 1);
        const int xb = std::min(x1, x0 + static_cast<int>(std::ceil(hi)) + 1);
        float s = s0 + dsx * static_cast<float>(xa - x0);
        float t = t0 + dtx * static_cast<float>(xa - x0);
        uint8_t* px = pixels_.data() + (static_cast<size_t>(y) * width_ + xa) * 4;
        for (int x = xa; x < xb; ++x, px += 4, s += dsx, t += dtx) {
            if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
            if (!tex) {
                Blend(px, cr, cg, cb, ca);
                continue;
            }
            // Truncation is the floor here: whatever lies below 0 is clamped to 0.
            const int sx = std::clamp(static_cast<int>(ut + s * utAcross + t * utDown), 0, tw - 1);
            const int sy = std::clamp(static_cast<int>(vt + s * vtAcross + t * vtDown), 0, th - 1);
            const uint8_t* src = texels + (static_cast<size_t>(sy) * tw + sx) * 4;
            if (plain)
                Blend(px, src[0], src[1], src[2], src[3]);
            else if (src[3] != 0)
                Blend(px, Mul(src[0], cr), Mul(src[1], cg), Mul(src[2], cb), Mul(src[3], ca));
        }
    }
    return true;
}

}  // namespace engine
