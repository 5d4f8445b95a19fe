#include "platform/sdl/text/SdlTextRasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {
struct PixelRect {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    void Add(int ax, int ay, int bx, int by) {
        if (bx <= ax || by <= ay) return;
        x0 = std::min(x0, ax);
        y0 = std::min(y0, ay);
        x1 = std::max(x1, bx);
        y1 = std::max(y1, by);
    }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

float AnchorOffset(int slot, float box, float content) {
    return slot == 0 ? 0.0f : slot == 1 ? (box - content) / 2 : box - content;
}
}  // namespace

SdlTextRasterizer::SdlTextRasterizer(size_t cacheBytes, FamilyChooser families)
    : families_(families ? std::move(families) : FamilyChooser(&FontChain::FamiliesFor)),
      layout_(breaker_),
      cache_(cacheBytes) {}

const FontChain& SdlTextRasterizer::ChainFor(const TextStyle& style) {
    return fonts_.Chain(families_(style.language), style.bold, style.fontSize);
}

RasterizedText SdlTextRasterizer::Render(const std::string& utf8, const TextStyle& style, int boxWidth,
                                         int boxHeight) {
    if (utf8.empty() || !(style.fontSize > 0)) return {};
    std::lock_guard lock(mutex_);
    TextCacheKey key{utf8, style, boxWidth, boxHeight};
    if (const RasterizedText* hit = cache_.Find(key)) return *hit;
    const FontChain& chain = ChainFor(style);
    const float maxWidth = style.wrap && boxWidth > 0 ? static_cast<float>(boxWidth) : 0.0f;
    const LaidOutText laid = layout_.Lay(UnicodeText::Decode(utf8), chain, style, maxWidth);
    RasterizedText result = Draw(laid, style, boxWidth, boxHeight);
    if (result.texture) result.texture->name = "text: " + utf8.substr(0, 40);
    cache_.Insert(key, result);
    return result;
}

LaidOutText SdlTextRasterizer::Layout(const std::string& utf8, const TextStyle& style, int boxWidth) {
    std::lock_guard lock(mutex_);
    const float maxWidth = style.wrap && boxWidth > 0 ? static_cast<float>(boxWidth) : 0.0f;
    if (!(style.fontSize > 0)) return {UnicodeText::Decode(utf8), {}, {}, 0, 0, 0};
    return layout_.Lay(UnicodeText::Decode(utf8), ChainFor(style), style, maxWidth);
}

std::vector<char32_t> SdlTextRasterizer::MissingGlyphs(const std::string& utf8, const std::string& language) {
    std::lock_guard lock(mutex_);
    TextStyle style;
    style.language = language;
    return ChainFor(style).MissingGlyphs(UnicodeText::Decode(utf8));
}

RasterizedText SdlTextRasterizer::Draw(const LaidOutText& laid, const TextStyle& style, int boxWidth,
                                       int boxHeight) const {
    if (laid.lines.empty()) return {};
    const int column = static_cast<int>(style.alignment) % 3;
    const int row = static_cast<int>(style.alignment) / 3;
    const float blockX = AnchorOffset(column, static_cast<float>(boxWidth), laid.width);
    const float blockY = AnchorOffset(row, static_cast<float>(boxHeight), laid.height);

    // The picture spans the layout block and any ink reaching past it (marks
    // above the line, overhanging italics and swashes).
    PixelRect bounds;
    bounds.Add(static_cast<int>(std::floor(blockX)), static_cast<int>(std::floor(blockY)),
               static_cast<int>(std::ceil(blockX + laid.width)),
               static_cast<int>(std::ceil(blockY + laid.height)));
    struct Stamp {
        FontFace* face;
        uint32_t glyph;
        int x, y;  // top-left of the glyph picture in box pixels
    };
    std::vector<Stamp> stamps;
    stamps.reserve(laid.glyphs.size());
    for (const PlacedGlyph& g : laid.glyphs) {
        const GlyphBitmap& bmp = g.face->Glyph(g.glyphId);
        if (bmp.width == 0 || bmp.height == 0) continue;
        const int x = static_cast<int>(std::lround(blockX + g.x)) + bmp.left;
        const int y = static_cast<int>(std::lround(blockY + g.y)) - bmp.top;
        bounds.Add(x, y, x + bmp.width, y + bmp.height);
        stamps.push_back({g.face, g.glyphId, x, y});
    }
    if (bounds.empty()) return {};

    auto texture = std::make_shared<Texture2D>(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
    uint8_t* bytes = texture->data();
    for (size_t i = 0; i < texture->byteSize(); i += 4) bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
    for (const Stamp& s : stamps) {
        const GlyphBitmap& bmp = s.face->Glyph(s.glyph);
        for (int y = 0; y < bmp.height; ++y) {
            uint8_t* dst =
                texture->RowTopDown(s.y - bounds.y0 + y) + static_cast<size_t>(s.x - bounds.x0) * 4 + 3;
            const uint8_t* src = bmp.alpha.data() + static_cast<size_t>(y) * bmp.width;
            for (int x = 0; x < bmp.width; ++x, dst += 4) {
                // Coverage adds up where glyphs overlap, as joined Arabic letters do.
                const unsigned a = *dst;
                const unsigned b = src[x];
                *dst = static_cast<uint8_t>(a + b - (a * b + 127) / 255);
            }
        }
    }
    texture->Apply();
    return {texture, bounds.x0, bounds.y0};
}

}  // namespace engine
