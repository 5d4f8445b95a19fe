#include "platform/headless/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// x / 255 rounded, exact for 0 <= x <= 255 * 255, without a division.
inline int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
inline uint8_t Mul(int a, int b) {
    return static_cast<uint8_t>(Div255(a * b));
}

// Source-over of one premultiplied-by-nothing colour onto the framebuffer.
inline void Blend(uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    if (a >= 255) {
        d[0] = static_cast<uint8_t>(r);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(b);
        d[3] = 255;
        return;
    }
    int ia = 255 - a;
    d[0] = static_cast<uint8_t>(Div255(r * a + d[0] * ia));
    d[1] = static_cast<uint8_t>(Div255(g * a + d[1] * ia));
    d[2] = static_cast<uint8_t>(Div255(b * a + d[2] * ia));
    d[3] = static_cast<uint8_t>(std::min(255, a + Div255(d[3] * ia)));
}

inline int Byte(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void SoftwareRenderer::BeginFrame(int width, int height, Color clear) {
    if (width != width_ || height != height_) {
        width_ = std::max(0, width);
        height_ = std::max(0, height);
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    }
    uint8_t c[4] = {static_cast<uint8_t>(Byte(clear.r)), static_cast<uint8_t>(Byte(clear.g)),
                    static_cast<uint8_t>(Byte(clear.b)), 255};
    if (!pixels_.empty()) {
        for (int x = 0; x < width_; ++x) std::memcpy(&pixels_[x * 4], c, 4);
        for (int y = 1; y < height_; ++y)
            std::memcpy(&pixels_[static_cast<size_t>(y) * width_ * 4], pixels_.data(),
                        static_cast<size_t>(width_) * 4);
    }
    clip_ = {0, 0, width_, height_};
}

void SoftwareRenderer::SetClip(const Rect* r) {
    if (!r) {
        clip_ = {0, 0, width_, height_};
        return;
    }
    clip_ = {std::clamp(static_cast<int>(std::floor(r->x)), 0, width_),
             std::clamp(static_cast<int>(std::floor(r->y)), 0, height_),
             std::clamp(static_cast<int>(std::ceil(r->xMax())), 0, width_),
             std::clamp(static_cast<int>(std::ceil(r->yMax())), 0, height_)};
}

void SoftwareRenderer::DrawTriangles(const Texture2D* texture, const Vertex* v, int vertexCount,
                                     const int* indices, int indexCount) {
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    if (texture && (texture->width() == 0 || texture->height() == 0)) return;
    if (vertexCount == 4 && indexCount == 6 && std::equal(indices, indices + 6, quad) && DrawRect(texture, v))
        return;
    if (vertexCount == 4 && indexCount == 6 && std::equal(indices, indices + 6, quad) &&
        DrawRotatedRect(texture, v))
        return;
    for (int i = 0; i + 2 < indexCount; i += 3)
        DrawTriangle(texture, v[indices[i]], v[indices[i + 1]], v[indices[i + 2]]);
}

bool SoftwareRenderer::DrawRect(const Texture2D* tex, const Vertex* v) {
    // Corners: lower-left, upper-left, upper-right, lower-right; y runs down.
    if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
    if (v[0].position.x != v[1].position.x || v[2].position.x != v[3].position.x ||
        v[1].position.y != v[2].position.y || v[0].position.y != v[3].position.y)
        return false;
    float fx0 = v[0].position.x, fx1 = v[2].position.x, fy0 = v[1].position.y, fy1 = v[0].position.y;
    if (fx1 < fx0 || fy1 < fy0) return false;  // mirrored: the triangle path handles it
    // Pixel centres inside the rectangle are covered.
    int x0 = std::max(clip_.x0, static_cast<int>(std::ceil(fx0 - 0.5f)));
    int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(fx1 - 0.5f)));
    int y0 = std::max(clip_.y0, static_cast<int>(std::ceil(fy0 - 0.5f)));
    int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(fy1 - 0.5f)));
    if (x0 >= x1 || y0 >= y1) return true;
    const Color& c = v[0].color;
    int cr = Byte(c.r), cg = Byte(c.g), cb = Byte(c.b), ca = Byte(c.a);
    if (!tex) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* d = &pixels_[(static_cast<size_t>(y) * width_ + x0) * 4];
            for (int x = x0; x < x1; ++x, d += 4) Blend(d, cr, cg, cb, ca);
        }
        return true;
    }
    const int tw = tex->width(), th = tex->height();
    float u0 = v[1].uv.x * tw, u1 = v[2].uv.x * tw, t0 = v[1].uv.y * th, t1 = v[0].uv.y * th;
    float du = (u1 - u0) / (fx1 - fx0), dt = (t1 - t0) / (fy1 - fy0);
    thread_local std::vector<int> cols;
    cols.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        cols[x - x0] = std::clamp(static_cast<int>(std::floor(u0 + (x + 0.5f - fx0) * du)), 0, tw - 1) * 4;
    const bool plain = cr == 255 && cg == 255 && cb == 255 && ca == 255;
    for (int y = y0; y < y1; ++y) {
        int sy = std::clamp(static_cast<int>(std::floor(t0 + (y + 0.5f - fy0) * dt)), 0, th - 1);
        const uint8_t* srow = tex->RowTopDown(sy);
        uint8_t* d = &pixels_[(static_cast<size_t>(y) * width_ + x0) * 4];
        const int* col = cols.data();
        if (plain) {
            for (int x = x0; x < x1; ++x, d += 4, ++col) {
                const uint8_t* s = srow + *col;
                Blend(d, s[0], s[1], s[2], s[3]);
            }
        } else {
            for (int x = x0; x < x1; ++x, d += 4, ++col) {
                const uint8_t* s = srow + *col;
                if (s[3] == 0) continue;
                Blend(d, Mul(s[0], cr), Mul(s[1], cg), Mul(s[2], cb), Mul(s[3], ca));
            }
        }
    }
    return true;
}

void SoftwareRenderer::DrawTriangle(const Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c) {
    auto edge = [](Vector2 p, Vector2 q, float x, float y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    float area = edge(a.position, b.position, c.position.x, c.position.y);
    if (std::fabs(area) < 1e-6f) return;
    int x0 = std::max(clip_.x0,
                      static_cast<int>(std::floor(std::min({a.position.x, b.position.x, c.position.x}))));
    int x1 =
        std::min(clip_.x1, static_cast<int>(std::ceil(std::max({a.position.x, b.position.x, c.position.x}))));
    int y0 = std::max(clip_.y0,
                      static_cast<int>(std::floor(std::min({a.position.y, b.position.y, c.position.y}))));
    int y1 =
        std::min(clip_.y1, static_cast<int>(std::ceil(std::max({a.position.y, b.position.y, c.position.y}))));
    const int tw = tex ? tex->width() : 0, th = tex ? tex->height() : 0;
    for (int y = y0; y < y1; ++y) {
        float py = y + 0.5f;
        uint8_t* d = &pixels_[(static_cast<size_t>(y) * width_ + std::max(x0, 0)) * 4];
        for (int x = x0; x < x1; ++x, d += 4) {
            float px = x + 0.5f;
            float w0 = edge(b.position, c.position, px, py) / area;
            float w1 = edge(c.position, a.position, px, py) / area;
            float w2 = 1 - w0 - w1;
            // Half-open on shared edges so two triangles of a quad never blend a pixel twice.
            if (w0 < 0 || w1 < 0 || w2 < 0 || (w2 == 0 && area > 0)) continue;
            Color col(a.color.r * w0 + b.color.r * w1 + c.color.r * w2,
                      a.color.g * w0 + b.color.g * w1 + c.color.g * w2,
                      a.color.b * w0 + b.color.b * w1 + c.color.b * w2,
                      a.color.a * w0 + b.color.a * w1 + c.color.a * w2);
            int r = Byte(col.r), g = Byte(col.g), bl = Byte(col.b), al = Byte(col.a);
            if (tex) {
                float u = a.uv.x * w0 + b.uv.x * w1 + c.uv.x * w2,
                      t = a.uv.y * w0 + b.uv.y * w1 + c.uv.y * w2;
                int sx = std::clamp(static_cast<int>(u * tw), 0, tw - 1),
                    sy = std::clamp(static_cast<int>(t * th), 0, th - 1);
                const uint8_t* s = tex->RowTopDown(sy) + sx * 4;
                r = Mul(s[0], r);
                g = Mul(s[1], g);
                bl = Mul(s[2], bl);
                al = Mul(s[3], al);
            }
            Blend(d, r, g, bl, al);
        }
    }
}

TexturePtr SoftwareRenderer::ReadPixels(int x, int y, int width, int height) {
    auto out = std::make_shared<Texture2D>(std::max(0, width), std::max(0, height), TextureFormat::RGB24);
    for (int row = 0; row < height; ++row) {
        uint8_t* dst = out->RowTopDown(row);
        int sy = y + row;
        for (int col = 0; col < width; ++col) {
            int sx = x + col;
            uint8_t* d = dst + col * 4;
            if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) {
                d[0] = d[1] = d[2] = 0;
            } else {
                const uint8_t* s = &pixels_[(static_cast<size_t>(sy) * width_ + sx) * 4];
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            d[3] = 255;
        }
    }
    out->Apply();
    return out;
}

}  // namespace engine
