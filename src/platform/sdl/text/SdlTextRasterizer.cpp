/*
 * Turns a string and a style into a texture of white pixels whose alpha is the text's coverage,
 * together with the picture's place in its box. Render tries the cache, then lets FitText choose a
 * size and layout and has Draw paint it; Fit stops after FitText and returns the measures alone.
 * FitText tries smaller sizes if the style allows them and leaves the cutting of text to
 * Ellipsize. Render, Layout, Fit and MissingGlyphs take mutex_, and the helpers they call rely on
 * that lock, because fonts, glyph pictures and layouts are shared.
 */
#include "platform/sdl/text/SdlTextRasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {
struct PixelRect {
    // Starts inside out, so the first Add sets all four edges. x1 and y1 lie one past the last
    // pixel.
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

// Slot 0 is the start of the box, 1 the middle and 2 the end. Content larger than the box gives a
// negative offset: box 100 and content 120 in the middle start at -10.
float AnchorOffset(int slot, float box, float content) {
    return slot == 0 ? 0.0f : slot == 1 ? (box - content) / 2 : box - content;
}

// Advances are fractional and boxes whole pixels: half a pixel over still fits.
constexpr float kBoxSlack = 0.5f;
constexpr char32_t kEllipsis = U'\u2026';

// With the slack, a width of 100.4 is inside a box of 100 and 100.6 is not.
bool Inside(const LaidOutText& laid, int boxWidth, int boxHeight) {
    return laid.width <= static_cast<float>(boxWidth) + kBoxSlack &&
           laid.height <= static_cast<float>(boxHeight) + kBoxSlack;
}

TextFit FitOf(const LaidOutText& laid, float fontSize, bool ellipsized, int boxWidth, int boxHeight) {
    TextFit fit;
    fit.fontSize = fontSize;
    fit.width = laid.width;
    fit.height = laid.height;
    fit.lines = static_cast<int>(laid.lines.size());
    fit.ellipsized = ellipsized;
    fit.brokeWord = laid.wordTooWide;
    fit.fits = Inside(laid, boxWidth, boxHeight);
    return fit;
}
}  // namespace

// An empty chooser falls back to FontChain::FamiliesFor.
SdlTextRasterizer::SdlTextRasterizer(size_t cacheBytes, FamilyChooser families)
    : families_(families ? std::move(families) : FamilyChooser(&FontChain::FamiliesFor)),
      layout_(breaker_),
      cache_(cacheBytes) {}

const FontChain& SdlTextRasterizer::ChainFor(const TextStyle& style) {
    return fonts_.Chain(families_(style.language), style.bold, style.fontSize);
}

RasterizedText SdlTextRasterizer::Render(const std::string& utf8, const TextStyle& style, int boxWidth,
                                         int boxHeight) {
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    if (utf8.empty() || !(style.fontSize > 0)) return {};
    std::lock_guard lock(mutex_);
    TextCacheKey key{utf8, style, boxWidth, boxHeight};
    if (const RasterizedText* hit = cache_.Find(key)) return *hit;
    const Fitted fitted = FitText(UnicodeText::Decode(utf8), style, boxWidth, boxHeight);
    RasterizedText result = Draw(fitted.laid, style, boxWidth, boxHeight);
    if (result.texture) result.texture->name = "text: " + utf8.substr(0, 40);
    cache_.Insert(key, result);
    return result;
}

LaidOutText SdlTextRasterizer::Layout(const std::string& utf8, const TextStyle& style, int boxWidth) {
    std::lock_guard lock(mutex_);
    // A width of 0 tells the layout not to wrap.
    const float maxWidth = style.wrap && boxWidth > 0 ? static_cast<float>(boxWidth) : 0.0f;
    if (!(style.fontSize > 0)) return {UnicodeText::Decode(utf8), {}, {}, 0, 0, 0};
    return layout_.Lay(UnicodeText::Decode(utf8), ChainFor(style), style, maxWidth);
}

TextFit SdlTextRasterizer::Fit(const std::string& utf8, const TextStyle& style, int boxWidth, int boxHeight) {
    if (utf8.empty() || !(style.fontSize > 0)) return {};
    std::lock_guard lock(mutex_);
    return FitText(UnicodeText::Decode(utf8), style, boxWidth, boxHeight).fit;
}

// With no usable minFontSize the text is laid out once at fontSize. Otherwise it tries fontSize,
// then whole sizes below it, then minFontSize itself, and takes the first success. If all fail,
// the text at the smallest size is either shortened with an ellipsis or laid out with words cut,
// and fit.fits tells whether that is inside the box.
SdlTextRasterizer::Fitted SdlTextRasterizer::FitText(const std::u32string& text, const TextStyle& style,
                                                     int boxWidth, int boxHeight) {
    const float maxWidth = style.wrap && boxWidth > 0 ? static_cast<float>(boxWidth) : 0.0f;
    // The chain is fetched anew for each size because a face is opened at one pixel size.
    // FontLibrary keeps those faces, so later texts trying the same whole sizes reuse them.
    auto layAt = [&](float size, bool cutWords) {
        TextStyle sized = style;
        sized.fontSize = size;
        return layout_.Lay(text, ChainFor(sized), sized, maxWidth, cutWords);
    };
    const bool bestFit = style.minFontSize > 0 && style.minFontSize < style.fontSize;
    if (!bestFit) {
        LaidOutText laid = layAt(style.fontSize, true);
        if (style.ellipsis && !Inside(laid, boxWidth, boxHeight))
            return Ellipsize(text, style, boxWidth, boxHeight);
        TextFit fit = FitOf(laid, style.fontSize, false, boxWidth, boxHeight);
        return {std::move(laid), fit};
    }

    // A size fits when the block is inside the box and no word had to be cut.
    auto fits = [&](const LaidOutText& laid) {
        return !laid.wordTooWide && Inside(laid, boxWidth, boxHeight);
    };
    LaidOutText laid = layAt(style.fontSize, false);
    if (fits(laid)) {
        TextFit fit = FitOf(laid, style.fontSize, false, boxWidth, boxHeight);
        return {std::move(laid), fit};
    }
    // The largest whole pixel size below fontSize that fits. Text gets narrower
    // and shorter as it gets smaller, so halving the range finds it in a few
    // layouts.
    int low = static_cast<int>(std::ceil(style.minFontSize));
    // The ceiling less one is the largest whole number strictly below fontSize: 20 gives 19 and
    // 20.5 gives 20.
    int high = static_cast<int>(std::ceil(style.fontSize)) - 1;
    int found = -1;
    LaidOutText best;
    while (low <= high) {
        // With sizes 10 to 19 where 17 is the largest that fits, the trials are 15 (fits), 18 (too
        // big) and 17 (fits), and then low passes high.
        const int middle = low + (high - low + 1) / 2;
        LaidOutText trial = layAt(static_cast<float>(middle), false);
        if (fits(trial)) {
            found = middle;
            best = std::move(trial);
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (found > 0) {
        TextFit fit = FitOf(best, static_cast<float>(found), false, boxWidth, boxHeight);
        return {std::move(best), fit};
    }
    // A fractional minimum is not among the whole sizes: with 10.5 the search starts at 11, so
    // 10.5 still has to be tried.
    laid = layAt(style.minFontSize, false);
    if (fits(laid)) {
        TextFit fit = FitOf(laid, style.minFontSize, false, boxWidth, boxHeight);
        return {std::move(laid), fit};
    }
    TextStyle smallest = style;
    smallest.fontSize = style.minFontSize;
    if (style.ellipsis) return Ellipsize(text, smallest, boxWidth, boxHeight);
    laid = layAt(style.minFontSize, true);
    TextFit fit = FitOf(laid, style.minFontSize, false, boxWidth, boxHeight);
    return {std::move(laid), fit};
}

// Wraps the text, keeps as many lines as the height allows, and shortens the last kept line if
// others were dropped, as well as any line that is too wide. The chosen lines are then joined and
// laid out again without wrapping.
SdlTextRasterizer::Fitted SdlTextRasterizer::Ellipsize(const std::u32string& text, const TextStyle& style,
                                                       int boxWidth, int boxHeight) {
    const FontChain& chain = ChainFor(style);
    const float maxWidth = style.wrap && boxWidth > 0 ? static_cast<float>(boxWidth) : 0.0f;
    const LaidOutText laid = layout_.Lay(text, chain, style, maxWidth, false);
    auto widthOf = [&](const std::u32string& line) { return layout_.Lay(line, chain, style, 0.0f).width; };
    const float box = static_cast<float>(boxWidth) + kBoxSlack;

    // A line cut at the longest prefix that leaves room for the ellipsis; a cut
    // never separates a mark from its letter.
    auto shorten = [&](const std::u32string& line) {
        // Trailing spaces go first so that the ellipsis touches the word: "Hello world" cut at 6
        // gives "Hello…".
        auto candidate = [&](size_t k) {
            std::u32string s = line.substr(0, k);
            while (!s.empty() && UnicodeText::IsSpace(s.back())) s.pop_back();
            return s + kEllipsis;
        };
        // A cut at k keeps the characters before k, so k may not be a mark. The full length is not
        // in the list, so a shortened line loses at least its last character.
        std::vector<size_t> cuts;
        for (size_t k = 0; k < line.size(); ++k)
            if (!UnicodeText::IsMark(line[k])) cuts.push_back(k);
        // cuts[0] is 0: the ellipsis alone, whether or not it fits.
        size_t low = 0, high = cuts.empty() ? 0 : cuts.size() - 1;
        while (low < high) {
            // Rounding up is needed because low may be set to middle: with low 3 and high 4,
            // rounding down would give 3 again and never end.
            const size_t middle = low + (high - low + 1) / 2;
            if (widthOf(candidate(cuts[middle])) <= box)
                low = middle;
            else
                high = middle - 1;
        }
        return candidate(cuts.empty() ? 0 : cuts[low]);
    };

    size_t keep = laid.lines.size();
    if (laid.lineStep > 0 && laid.lineHeight > 0) {
        // The first line takes lineHeight and each further one lineStep. For a box of 50,
        // lineHeight 20 and lineStep 15, room is 30.5 and 1 + 2 = 3 lines are kept. One line is
        // kept even if the box is too low for it.
        const float room = static_cast<float>(boxHeight) + kBoxSlack - laid.lineHeight;
        const size_t fitting = room < 0 ? 1 : 1 + static_cast<size_t>(room / laid.lineStep);
        keep = std::min(keep, fitting);
    }
    std::u32string shown;
    bool cut = false;
    for (size_t i = 0; i < keep; ++i) {
        const LaidOutLine& line = laid.lines[i];
        // The line's offsets count in laid.text, so the part is taken from there and not from the
        // text passed in.
        std::u32string part = laid.text.substr(line.start, line.end - line.start);
        const bool dropsLines = i + 1 == keep && keep < laid.lines.size();
        if (dropsLines || line.width > box) {
            part = shorten(part);
            cut = true;
        }
        if (i > 0) shown += U'\n';
        shown += part;
    }
    // The kept lines are laid out exactly as chosen, one per line.
    LaidOutText result = layout_.Lay(shown, chain, style, 0.0f);
    // Measured on the new layout, since even the ellipsis alone can be wider than the box.
    TextFit fit = FitOf(result, style.fontSize, cut, boxWidth, boxHeight);
    return {std::move(result), fit};
}

std::vector<char32_t> SdlTextRasterizer::MissingGlyphs(const std::string& utf8, const std::string& language) {
    std::lock_guard lock(mutex_);
    // Only the language matters here: whether a face has a glyph does not depend on its size.
    TextStyle style;
    style.language = language;
    return ChainFor(style).MissingGlyphs(UnicodeText::Decode(utf8));
}

// Works in two passes: the first places the glyphs and grows the bounds, the second paints into a
// texture of exactly that size.
RasterizedText SdlTextRasterizer::Draw(const LaidOutText& laid, const TextStyle& style, int boxWidth,
                                       int boxHeight) const {
    if (laid.lines.empty()) return {};
    // The alignment counts through a three by three grid row by row: 5 gives column 2 and row 1,
    // the right edge at middle height.
    const int column = static_cast<int>(style.alignment) % 3;
    const int row = static_cast<int>(style.alignment) / 3;
    const float blockX = AnchorOffset(column, static_cast<float>(boxWidth), laid.width);
    const float blockY = AnchorOffset(row, static_cast<float>(boxHeight), laid.height);

    // The picture spans the layout block and any ink reaching past it (marks
    // above the line, overhanging italics and swashes).
    PixelRect bounds;
    // Rounded outwards so that the block is fully covered: a start of 2.5 and a width of 10.2 span
    // pixels 2 to 13.
    bounds.Add(static_cast<int>(std::floor(blockX)), static_cast<int>(std::floor(blockY)),
               static_cast<int>(std::ceil(blockX + laid.width)),
               static_cast<int>(std::ceil(blockY + laid.height)));
    // Keeps the face and glyph id rather than a pointer to the picture, because FontFace::Glyph
    // may empty its cache while later glyphs are drawn. The second pass asks for the picture
    // again.
    struct Stamp {
        FontFace* face;
        uint32_t glyph;
        int x, y;  // top-left of the glyph picture in box pixels
    };
    std::vector<Stamp> stamps;
    stamps.reserve(laid.glyphs.size());
    for (const PlacedGlyph& g : laid.glyphs) {
        const GlyphBitmap& bmp = g.face->Glyph(g.glyphId);
        // Spaces have no picture, and neither does a glyph FreeType failed to draw.
        if (bmp.width == 0 || bmp.height == 0) continue;
        const int x = static_cast<int>(std::lround(blockX + g.x)) + bmp.left;
        // bmp.top counts upwards from the baseline while y grows downwards, hence the minus: a
        // baseline at 20 and a top of 14 put the picture at 6.
        const int y = static_cast<int>(std::lround(blockY + g.y)) - bmp.top;
        bounds.Add(x, y, x + bmp.width, y + bmp.height);
        stamps.push_back({g.face, g.glyphId, x, y});
    }
    if (bounds.empty()) return {};

    auto texture = std::make_shared<Texture2D>(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
    uint8_t* bytes = texture->data();
    // Colour is the same everywhere; the fourth byte is skipped here and carries the coverage
    // added below.
    for (size_t i = 0; i < texture->byteSize(); i += 4) bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
    for (const Stamp& s : stamps) {
        const GlyphBitmap& bmp = s.face->Glyph(s.glyph);
        for (int y = 0; y < bmp.height; ++y) {
            // Each stamp was added to bounds, so neither offset can be negative. The 3 steps to
            // the alpha byte of the first pixel.
            uint8_t* dst =
                texture->RowTopDown(s.y - bounds.y0 + y) + static_cast<size_t>(s.x - bounds.x0) * 4 + 3;
            const uint8_t* src = bmp.alpha.data() + static_cast<size_t>(y) * bmp.width;
            for (int x = 0; x < bmp.width; ++x, dst += 4) {
                // Coverage adds up where glyphs overlap, as joined Arabic letters do.
                const unsigned a = *dst;
                // The sum less the rounded product stays within 255: 128 over 128 gives 256 - 64 =
                // 192, and 255 with anything stays 255.
                const unsigned b = src[x];
                *dst = static_cast<uint8_t>(a + b - (a * b + 127) / 255);
            }
        }
    }
    texture->Apply();
    // The corner is in box pixels and can be negative when the block or its ink reaches past the
    // left or top edge.
    return {texture, bounds.x0, bounds.y0};
}

}  // namespace engine
