#include "platform/headless/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The byte nearest to v in 0..1, halves rounded up: the value lround gives,
// without a call. v * 255 lies in 0..255, where its whole part and the
// fraction left over are both exact in float.
inline int Byte(float v) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    const int whole = static_cast<int>(scaled);
    return whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0);
}

// Blend's rule over whole spans. Blend's early exits are the formula's own
// results at alpha 0 (every channel stays) and 255 (the source colour, alpha
// 255), so one formula serves every pixel; the spans test four pixels at once
// for the cases that need no arithmetic.
#if defined(__SSE2__)

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// A bit per byte: set where the pixel's alpha, masked, equals `want`'s.
inline int AlphaBits(__m128i v, __m128i alphaMask, __m128i want) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), want));
}

// Div255 in 16-bit lanes: every value stays below 2^16.
inline __m128i Div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes: colour Div255(s a + d (255 - a)), alpha
// Div255(d (255 - a)), which gains a afterwards.
inline __m128i Blend2(__m128i d16, __m128i s16, __m128i colourMask16) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i n =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s16, colourMask16), a), _mm_mullo_epi16(d16, ia));
    return Div255x8(n);
}

// Four source pixels over four framebuffer pixels.
inline __m128i Blend4(__m128i d, __m128i s, __m128i alphaMask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourMask16 = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i lo = Blend2(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), colourMask16);
    const __m128i hi = Blend2(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), colourMask16);
    // min(255, a + Div255(d_a (255 - a))) is a saturating add.
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), _mm_and_si128(s, alphaMask));
}

// Source bytes times the tint's, each rounded as Mul rounds them.
inline __m128i Tint4(__m128i s, __m128i tint16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tint16));
    const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tint16));
    return _mm_packus_epi16(lo, hi);
}

#endif

// One flat colour over `count` framebuffer pixels.
void FillSpan(uint8_t* d, int count, int r, int g, int b, int a) {
    if (a <= 0) return;
    int x = 0;
#if defined(__SSE2__)
    const uint32_t rgba = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
                          static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
    const __m128i colour = _mm_set1_epi32(static_cast<int>(rgba));
    if (a >= 255) {
        for (; x + 4 <= count; x += 4) Store(d + x * 4, colour);
    } else {
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; x + 4 <= count; x += 4) Store(d + x * 4, Blend4(Load(d + x * 4), colour, alphaMask));
    }
#endif
    for (; x < count; ++x) Blend(d + x * 4, r, g, b, a);
}

// Texture pixels at byte offsets `cols` of `srow` over `count` framebuffer
// pixels, tinted by (cr, cg, cb, ca) unless `plain`.
void TextureSpan(uint8_t* d, const uint8_t* srow, const int* cols, int count, bool plain, int cr, int cg,
                 int cb, int ca) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint16 = _mm_set_epi16(
        static_cast<short>(ca), static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr),
        static_cast<short>(ca), static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr));
    for (; x + 4 <= count; x += 4) {
        const int* c = cols + x;
        __m128i s;
        if (c[3] - c[0] == 12) {
            s = Load(srow + c[0]);  // four neighbouring texture pixels, as at a scale of one
        } else {
            int p[4];
            for (int k = 0; k < 4; ++k) std::memcpy(&p[k], srow + c[k], 4);
            s = _mm_set_epi32(p[3], p[2], p[1], p[0]);
        }
        if (AlphaBits(s, alphaMask, zero) == 0xFFFF) continue;  // nothing to draw
        if (!plain) s = Tint4(s, tint16);
        if (AlphaBits(s, alphaMask, alphaMask) == 0xFFFF) {
            Store(d + x * 4, s);  // opaque: a copy
            continue;
        }
        Store(d + x * 4, Blend4(Load(d + x * 4), s, alphaMask));
    }
#endif
    for (; x < count; ++x) {
        const uint8_t* s = srow + cols[x];
        if (plain) {
            Blend(d + x * 4, s[0], s[1], s[2], s[3]);
        } else if (s[3] != 0) {
            Blend(d + x * 4, Mul(s[0], cr), Mul(s[1], cg), Mul(s[2], cb), Mul(s[3], ca));
        }
    }
}

}  // namespace

const SoftwareRenderer::RowCoverage& SoftwareRenderer::CoverageOf(const Texture2D& tex) {
    // Pictures come and go with the screens; forgetting all now and then keeps
    // the table to the pictures in use.
    constexpr size_t kMaxRemembered = 4096;
    if (coverage_.size() > kMaxRemembered && coverage_.find(tex.id()) == coverage_.end()) coverage_.clear();
    RowCoverage& v = coverage_[tex.id()];
    if (v.version == tex.version() && static_cast<int>(v.first.size()) == tex.height()) return v;
    const int w = tex.width(), h = tex.height();
    v.version = tex.version();
    v.first.assign(static_cast<size_t>(h), 0);
    v.end.assign(static_cast<size_t>(h), 0);
    v.opaque.assign(static_cast<size_t>(h), 0);
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = tex.RowTopDown(y);
        int first = 0, end = w;
        // Four pixels at a time where SSE2 is there: the first frame looks at
        // every row of every picture on screen.
#if defined(__SSE2__)
        while (first + 4 <= w && AlphaBits(Load(row + first * 4), alphaMask, zero) == 0xFFFF) first += 4;
#endif
        while (first < w && row[first * 4 + 3] == 0) ++first;
#if defined(__SSE2__)
        while (end - 4 >= first && AlphaBits(Load(row + (end - 4) * 4), alphaMask, zero) == 0xFFFF) end -= 4;
#endif
        while (end > first && row[(end - 1) * 4 + 3] == 0) --end;
        // A transparent pixel at either end already rules an opaque row out.
        bool opaque = first == 0 && end == w;
        int x = 0;
#if defined(__SSE2__)
        for (; opaque && x + 4 <= w; x += 4)
            opaque = AlphaBits(Load(row + x * 4), alphaMask, alphaMask) == 0xFFFF;
#endif
        for (; x < w && opaque; ++x) opaque = row[x * 4 + 3] == 255;
        v.first[static_cast<size_t>(y)] = first;
        v.end[static_cast<size_t>(y)] = end;
        v.opaque[static_cast<size_t>(y)] = opaque;
    }
    return v;
}

void SoftwareRenderer::Clear() {
    ClearOutside(0, 0);
}

void SoftwareRenderer::ClearOutside(int skipFrom, int skipTo) {
    if (!clearPending_) return;
    clearPending_ = false;
    if (pixels_.size() == 0 || region_.empty()) return;
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    const size_t left = static_cast<size_t>(region_.x0) * 4;
    const size_t bytes = static_cast<size_t>(region_.x1 - region_.x0) * 4;
    uint8_t* p = pixels_.data();
    // The first row cleared is filled pixel by pixel, the others copy it.
    int first = skipFrom <= region_.y0 ? std::max(skipTo, region_.y0) : region_.y0;
    if (first >= region_.y1) return;
    for (int x = region_.x0; x < region_.x1; ++x)
        std::memcpy(p + static_cast<size_t>(first) * rowBytes + x * 4, clearColour_, 4);
    for (int y = first + 1; y < region_.y1; ++y) {
        if (y >= skipFrom && y < skipTo) continue;
        std::memcpy(p + static_cast<size_t>(y) * rowBytes + left,
                    p + static_cast<size_t>(first) * rowBytes + left, bytes);
    }
}

void SoftwareRenderer::BeginFrame(int width, int height, Color clear) {
    if (recording_) Finish();
    width = std::max(0, width);
    height = std::max(0, height);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_ = PixelBuffer(static_cast<size_t>(width_) * height_ * 4, PixelBuffer::Fill::Zero);
        previousValid_ = false;
    }
    frame_.width = width_;
    frame_.height = height_;
    frame_.clear[0] = static_cast<uint8_t>(Byte(clear.r));
    frame_.clear[1] = static_cast<uint8_t>(Byte(clear.g));
    frame_.clear[2] = static_cast<uint8_t>(Byte(clear.b));
    frame_.clear[3] = 255;
    frame_.commands.clear();
    frame_.vertices.clear();
    frame_.indices.clear();
    recording_ = true;
    clipState_ = {0, 0, width_, height_};
}

void SoftwareRenderer::SetClip(const Rect* r) {
    if (!r) {
        clipState_ = {0, 0, width_, height_};
        return;
    }
    clipState_ = {std::clamp(static_cast<int>(std::floor(r->x)), 0, width_),
                  std::clamp(static_cast<int>(std::floor(r->y)), 0, height_),
                  std::clamp(static_cast<int>(std::ceil(r->xMax())), 0, width_),
                  std::clamp(static_cast<int>(std::ceil(r->yMax())), 0, height_)};
}

void SoftwareRenderer::DrawTriangles(const Texture2D* texture, const Vertex* v, int vertexCount,
                                     const int* indices, int indexCount) {
    if (texture && (texture->width() == 0 || texture->height() == 0)) return;
    if (vertexCount <= 0 || indexCount <= 0) return;
    std::shared_ptr<const Texture2D> kept = texture ? texture->weak_from_this().lock() : nullptr;
    if (recording_ && texture && !kept) {
        // A texture nobody shares cannot be kept for the end of the frame:
        // what was recorded is drawn now, and the rest of the frame as it comes.
        previousValid_ = false;
        Finish();
    }
    if (!recording_) {
        // Drawn as it comes (after a read of the frame's pixels, or as above):
        // the pixels no longer show the recorded frame alone.
        previousValid_ = false;
        clip_ = clipState_;
        Draw(texture, v, vertexCount, indices, indexCount);
        return;
    }
    Command c;
    c.texture = std::move(kept);
    if (texture) {
        c.textureId = texture->id();
        c.textureVersion = texture->version();
        c.textureWidth = texture->width();
        c.textureHeight = texture->height();
    }
    c.clip = clipState_;
    c.firstVertex = static_cast<uint32_t>(frame_.vertices.size());
    c.vertexCount = static_cast<uint32_t>(vertexCount);
    c.firstIndex = static_cast<uint32_t>(frame_.indices.size());
    c.indexCount = static_cast<uint32_t>(indexCount);
    frame_.vertices.insert(frame_.vertices.end(), v, v + vertexCount);
    frame_.indices.insert(frame_.indices.end(), indices, indices + indexCount);
    // Every pixel a drawing touches lies in its vertices' box (the rectangle
    // path covers pixel centres inside it, the triangle path pixels between
    // the floor and the ceiling of its corners); a margin of one keeps it so.
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    bool finite = true;
    for (int i = 0; i < vertexCount; ++i) {
        const Vector2 p = v[i].position;
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    c.reach = c.clip;
    if (finite) {
        auto inside = [](float f, int lo, int hi) {
            return static_cast<int>(std::clamp(f, static_cast<float>(lo), static_cast<float>(hi)));
        };
        c.reach = {std::max(c.clip.x0, inside(std::floor(minX) - 1, 0, width_)),
                   std::max(c.clip.y0, inside(std::floor(minY) - 1, 0, height_)),
                   std::min(c.clip.x1, inside(std::ceil(maxX) + 1, 0, width_)),
                   std::min(c.clip.y1, inside(std::ceil(maxY) + 1, 0, height_))};
    }
    frame_.commands.push_back(std::move(c));
}

void SoftwareRenderer::EndFrame() {
    if (recording_) Finish();
}

bool SoftwareRenderer::Same(const Command& a, const Recording& ra, const Command& b,
                            const Recording& rb) const {
    return a.textureId == b.textureId && a.textureVersion == b.textureVersion &&
           a.textureWidth == b.textureWidth && a.textureHeight == b.textureHeight && a.clip == b.clip &&
           a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
           std::memcmp(&ra.vertices[a.firstVertex], &rb.vertices[b.firstVertex],
                       a.vertexCount * sizeof(Vertex)) == 0 &&
           std::memcmp(&ra.indices[a.firstIndex], &rb.indices[b.firstIndex], a.indexCount * sizeof(int)) == 0;
}

void SoftwareRenderer::Finish() {
    recording_ = false;
    const Clip whole{0, 0, width_, height_};
    bool full = !previousValid_ || previous_.width != frame_.width || previous_.height != frame_.height ||
                std::memcmp(previous_.clear, frame_.clear, 4) != 0;
    Clip dirty{width_, height_, 0, 0};
    auto add = [&dirty](const Clip& c) {
        if (c.empty()) return;
        dirty = {std::min(dirty.x0, c.x0), std::min(dirty.y0, c.y0), std::max(dirty.x1, c.x1),
                 std::max(dirty.y1, c.y1)};
    };
    if (!full) {
        const size_t common = std::min(previous_.commands.size(), frame_.commands.size());
        for (size_t i = 0; i < common; ++i) {
            const Command& was = previous_.commands[i];
            const Command& is = frame_.commands[i];
            if (!Same(was, previous_, is, frame_)) {
                add(was.reach);
                add(is.reach);
            }
        }
        for (size_t i = common; i < previous_.commands.size(); ++i) add(previous_.commands[i].reach);
        for (size_t i = common; i < frame_.commands.size(); ++i) add(frame_.commands[i].reach);
    }
    region_ = full ? whole : dirty;
    std::swap(previous_, frame_);
    frame_.commands.clear();  // lets go of the textures only the frame before kept
    previousValid_ = true;
    if (region_.empty()) {
        lastRedrawn_ = 0;
        return;
    }
    lastRedrawn_ = static_cast<int64_t>(region_.x1 - region_.x0) * (region_.y1 - region_.y0);
    std::memcpy(clearColour_, previous_.clear, 4);
    clearPending_ = true;
    for (const Command& c : previous_.commands) {
        clip_ = {std::max(c.clip.x0, region_.x0), std::max(c.clip.y0, region_.y0),
                 std::min(c.clip.x1, region_.x1), std::min(c.clip.y1, region_.y1)};
        if (clip_.empty() || c.reach.x0 >= region_.x1 || c.reach.x1 <= region_.x0 ||
            c.reach.y0 >= region_.y1 || c.reach.y1 <= region_.y0)
            continue;
        Draw(c.texture.get(), &previous_.vertices[c.firstVertex], static_cast<int>(c.vertexCount),
             &previous_.indices[c.firstIndex], static_cast<int>(c.indexCount));
    }
    Clear();
    clip_ = clipState_;
    // Drawings after this one (if any) come without a frame of their own and are drawn as they come.
    region_ = whole;
}

void SoftwareRenderer::Draw(const Texture2D* texture, const Vertex* v, int vertexCount, const int* indices,
                            int indexCount) {
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    if (vertexCount == 4 && indexCount == 6 && std::equal(indices, indices + 6, quad) && DrawRect(texture, v))
        return;
    // The paths below draw straight into the frame, so its pending clear comes first.
    Clear();
    if (vertexCount == 4 && indexCount == 6 && std::equal(indices, indices + 6, quad) &&
        (DrawRotatedRect(texture, v) || DrawShadedRect(texture, v)))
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
    const Color& c = v[0].color;
    int cr = Byte(c.r), cg = Byte(c.g), cb = Byte(c.b), ca = Byte(c.a);
    // An opaque colour over the whole frame is the frame's clear colour now:
    // it is drawn where the clear would have been.
    if (clearPending_ && !tex && ca == 255 && x0 <= region_.x0 && y0 <= region_.y0 && x1 >= region_.x1 &&
        y1 >= region_.y1) {
        clearColour_[0] = static_cast<uint8_t>(cr);
        clearColour_[1] = static_cast<uint8_t>(cg);
        clearColour_[2] = static_cast<uint8_t>(cb);
        return true;
    }
    if (x0 >= x1 || y0 >= y1) {
        Clear();
        return true;
    }
    if (!tex) {
        Clear();
        for (int y = y0; y < y1; ++y)
            FillSpan(pixels_.data() + (static_cast<size_t>(y) * width_ + x0) * 4, x1 - x0, cr, cg, cb, ca);
        return true;
    }
    const int tw = tex->width(), th = tex->height();
    float u0 = v[1].uv.x * tw, u1 = v[2].uv.x * tw, t0 = v[1].uv.y * th, t1 = v[0].uv.y * th;
    float du = (u1 - u0) / (fx1 - fx0), dt = (t1 - t0) / (fy1 - fy0);
    thread_local std::vector<int> cols;
    cols.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        cols[x - x0] = std::clamp(static_cast<int>(std::floor(u0 + (x + 0.5f - fx0) * du)), 0, tw - 1) * 4;
    const RowCoverage& coverage = CoverageOf(*tex);
    const bool plain = cr == 255 && cg == 255 && cb == 255 && ca == 255;
    auto textureRow = [&](int y) {
        return std::clamp(static_cast<int>(std::floor(t0 + (y + 0.5f - fy0) * dt)), 0, th - 1);
    };
    if (clearPending_) {
        // An opaque picture across the whole width hides the clear on its rows
        // (the avatar's background under the editor's): only the rows above
        // and below it are cleared.
        bool covers = plain && x0 <= region_.x0 && x1 >= region_.x1;
        for (int y = y0; y < y1 && covers; ++y)
            covers = coverage.opaque[static_cast<size_t>(textureRow(y))] != 0;
        if (covers)
            ClearOutside(y0, y1);
        else
            Clear();
    }
    // Left to right the columns only grow (a mirrored picture is the exception),
    // so the screen columns that show a row's visible texture columns are found
    // by bisection.
    const bool ascending = cols.front() <= cols.back();
    const int span = x1 - x0;
    const bool contiguous = cols.back() - cols.front() == (span - 1) * 4;
    int copiedRow = -1;  // the texture row the screen row above is an exact copy of
    for (int y = y0; y < y1; ++y) {
        const int sy = textureRow(y);
        uint8_t* d = pixels_.data() + (static_cast<size_t>(y) * width_ + x0) * 4;
        const uint8_t* srow = tex->RowTopDown(sy);
        if (plain && coverage.opaque[static_cast<size_t>(sy)]) {
            // Opaque pixels drawn plain replace what is there: a copy, and
            // for a row that an enlarged picture repeats, a copy of the row above.
            if (sy == copiedRow) {
                std::memcpy(d, d - static_cast<size_t>(width_) * 4, static_cast<size_t>(span) * 4);
            } else if (contiguous) {
                std::memcpy(d, srow + cols.front(), static_cast<size_t>(span) * 4);
            } else {
                const int* c = cols.data();
                for (int x = 0; x < span; ++x) std::memcpy(d + x * 4, srow + c[x], 4);
            }
            copiedRow = sy;
            continue;
        }
        copiedRow = -1;
        int from = 0, to = span;
        if (ascending) {
            const int first = coverage.first[static_cast<size_t>(sy)] * 4;
            const int end = coverage.end[static_cast<size_t>(sy)] * 4;
            if (first >= end) continue;  // a fully transparent row
            from = static_cast<int>(std::lower_bound(cols.begin(), cols.end(), first) - cols.begin());
            to = static_cast<int>(std::lower_bound(cols.begin() + from, cols.end(), end) - cols.begin());
        }
        TextureSpan(d + static_cast<size_t>(from) * 4, srow, cols.data() + from, to - from, plain, cr, cg, cb,
                    ca);
    }
    return true;
}

bool SoftwareRenderer::DrawShadedRect(const Texture2D* tex, const Vertex* v) {
#if defined(__SSE2__)
    // Untextured, upright, corners lower-left, upper-left, upper-right,
    // lower-right as DrawRect has them; its two triangles are (0, 1, 2) and (0, 2, 3).
    if (tex || v[0].position.x != v[1].position.x || v[2].position.x != v[3].position.x ||
        v[1].position.y != v[2].position.y || v[0].position.y != v[3].position.y)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(v[i].position.x) || !std::isfinite(v[i].position.y)) return false;
    auto edge = [](Vector2 p, Vector2 q, float x, float y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    struct Triangle {
        const Vertex *a, *b, *c;
        float area;
        bool drawn;
    };
    Triangle triangles[2] = {{&v[0], &v[1], &v[2], 0, false}, {&v[0], &v[2], &v[3], 0, false}};
    for (Triangle& t : triangles) {
        t.area = edge(t.a->position, t.b->position, t.c->position.x, t.c->position.y);
        t.drawn = !(std::fabs(t.area) < 1e-6f);
    }
    // Both triangles cover the corners' box, so DrawTriangle goes over the same pixels for each.
    const float minX = std::min({v[0].position.x, v[1].position.x, v[2].position.x});
    const float maxX = std::max({v[0].position.x, v[1].position.x, v[2].position.x});
    const float minY = std::min({v[0].position.y, v[1].position.y, v[2].position.y});
    const float maxY = std::max({v[0].position.y, v[1].position.y, v[2].position.y});
    const int x0 = std::max(clip_.x0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(clip_.y0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(maxY)));

    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 full = _mm_set1_ps(255.0f);
    // Byte() on four lanes: the same clamp, scaling, truncation and rounding up from a half.
    auto bytes = [&](__m128 value) {
        const __m128 scaled = _mm_mul_ps(_mm_min_ps(_mm_max_ps(value, zero), one), full);
        const __m128i whole = _mm_cvttps_epi32(scaled);
        const __m128 up = _mm_cmpge_ps(_mm_sub_ps(scaled, _mm_cvtepi32_ps(whole)), half);
        return _mm_sub_epi32(whole, _mm_castps_si128(up));  // true lanes are -1
    };
    // With the corners upright, each triangle has an edge along a row or a
    // column, whose weight is the same along the row (the first triangle's
    // w0, the second's w1) or down the column (the second's w0): those are
    // worked out once. The weights differ from DrawTriangle's at most in the
    // sign of a zero, which changes no pixel.
    thread_local std::vector<float> columnWeights;
    columnWeights.resize(static_cast<size_t>(std::max(0, x1 - x0)));
    {
        const Triangle& t = triangles[1];
        for (int x = x0; x < x1; ++x)
            columnWeights[static_cast<size_t>(x - x0)] =
                edge(t.b->position, t.c->position, x + 0.5f, y0 + 0.5f) / t.area;
    }
    for (int y = y0; y < y1; ++y) {
        const float py = y + 0.5f;
        uint8_t* row = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
        const float rowWeights[2] = {
            edge(triangles[0].b->position, triangles[0].c->position, x0 + 0.5f, py) / triangles[0].area,
            edge(triangles[1].c->position, triangles[1].a->position, x0 + 0.5f, py) / triangles[1].area};
        int x = x0;
        for (; x + 4 <= x1; x += 4) {
            const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), half);
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
            for (int k = 0; k < 2; ++k) {
                const Triangle& t = triangles[k];
                if (!t.drawn) continue;
                const Vector2 a = t.a->position, c = t.c->position;
                __m128 w0, w1;
                if (k == 0) {
                    // edge(c, a, px, py) / area, term by term.
                    const __m128 e1 =
                        _mm_sub_ps(_mm_set1_ps((a.x - c.x) * (py - c.y)),
                                   _mm_mul_ps(_mm_set1_ps(a.y - c.y), _mm_sub_ps(px, _mm_set1_ps(c.x))));
                    w0 = _mm_set1_ps(rowWeights[0]);
                    w1 = _mm_div_ps(e1, _mm_set1_ps(t.area));
                } else {
                    w0 = _mm_loadu_ps(&columnWeights[static_cast<size_t>(x - x0)]);
                    w1 = _mm_set1_ps(rowWeights[1]);
                }
                const __m128 w2 = _mm_sub_ps(_mm_sub_ps(one, w0), w1);
                __m128 outside = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(w0, zero), _mm_cmplt_ps(w1, zero)),
                                           _mm_cmplt_ps(w2, zero));
                if (t.area > 0) outside = _mm_or_ps(outside, _mm_cmpeq_ps(w2, zero));
                const __m128i inside =
                    _mm_castps_si128(_mm_andnot_ps(outside, _mm_castsi128_ps(_mm_set1_epi32(-1))));
                if (_mm_movemask_epi8(inside) == 0) continue;
                auto channel = [&](float ca, float cb, float cc) {
                    return bytes(_mm_add_ps(
                        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(ca), w0), _mm_mul_ps(_mm_set1_ps(cb), w1)),
                        _mm_mul_ps(_mm_set1_ps(cc), w2)));
                };
                const Color& ca = t.a->color;
                const Color& cb = t.b->color;
                const Color& cc = t.c->color;
                const __m128i r = channel(ca.r, cb.r, cc.r), g = channel(ca.g, cb.g, cc.g);
                const __m128i bl = channel(ca.b, cb.b, cc.b), al = channel(ca.a, cb.a, cc.a);
                const __m128i source =
                    _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                                 _mm_or_si128(_mm_slli_epi32(bl, 16), _mm_slli_epi32(al, 24)));
                const __m128i blended = Blend4(d, source, alphaMask);
                d = _mm_or_si128(_mm_and_si128(inside, blended), _mm_andnot_si128(inside, d));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x * 4), d);
        }
        // The last few pixels of the row, one at a time.
        for (; x < x1; ++x) {
            const float px = x + 0.5f;
            for (const Triangle& t : triangles) {
                if (!t.drawn) continue;
                const float w0 = edge(t.b->position, t.c->position, px, py) / t.area;
                const float w1 = edge(t.c->position, t.a->position, px, py) / t.area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0 || (w2 == 0 && t.area > 0)) continue;
                const Color &ca = t.a->color, &cb = t.b->color, &cc = t.c->color;
                Blend(row + x * 4, Byte(ca.r * w0 + cb.r * w1 + cc.r * w2),
                      Byte(ca.g * w0 + cb.g * w1 + cc.g * w2), Byte(ca.b * w0 + cb.b * w1 + cc.b * w2),
                      Byte(ca.a * w0 + cb.a * w1 + cc.a * w2));
            }
        }
    }
    return true;
#else
    static_cast<void>(tex);
    static_cast<void>(v);
    return false;
#endif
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
        uint8_t* d = pixels_.data() + (static_cast<size_t>(y) * width_ + std::max(x0, 0)) * 4;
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
    if (recording_) Finish();
    Clear();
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
                const uint8_t* s = pixels_.data() + (static_cast<size_t>(sy) * width_ + sx) * 4;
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
