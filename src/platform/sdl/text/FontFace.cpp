#include "platform/sdl/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"

namespace engine {
namespace {
// A face keeps at most this many glyph pictures; past it the set starts
// again, which only costs redrawing glyphs that are still in use.
constexpr size_t kMaxCachedGlyphs = 4096;
}  // namespace

std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const std::string& path, int faceIndex,
                                         float pixelSize, bool syntheticBold, std::string family) {
    FT_Face face = nullptr;
    if (FT_Error err = FT_New_Face(library, path.c_str(), faceIndex, &face); err != 0) {
        Debug::LogError("Text: cannot open font file '" + path + "' (face " + std::to_string(faceIndex) +
                        ", FreeType error " + std::to_string(err) + ")");
        return nullptr;
    }
    const auto size26 = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f));
    if (FT_Error err = FT_Set_Char_Size(face, 0, size26, 72, 72); err != 0) {
        Debug::LogError("Text: font '" + family + "' cannot be sized to " + std::to_string(pixelSize) +
                        " px (FreeType error " + std::to_string(err) + ")");
        FT_Done_Face(face);
        return nullptr;
    }
    std::unique_ptr<FontFace> result(new FontFace());
    result->face_ = face;
    result->family_ = std::move(family);
    result->pixelSize_ = pixelSize;
    result->syntheticBold_ = syntheticBold;
    const FT_Size_Metrics& m = face->size->metrics;
    result->ascent_ = static_cast<float>(m.ascender) / 64.0f;
    result->descent_ = static_cast<float>(-m.descender) / 64.0f;
    result->lineHeight_ = std::max(static_cast<float>(m.height) / 64.0f, result->ascent_ + result->descent_);
    // The HarfBuzz font takes its own reference on the face and measures with
    // unhinted outlines, so advances stay fractional and layout widths do not
    // depend on hinting.
    result->hbFont_ = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(result->hbFont_, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    return result;
}

FontFace::~FontFace() {
    if (hbFont_) hb_font_destroy(hbFont_);
    if (face_) FT_Done_Face(face_);
}

bool FontFace::HasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(face_, codepoint) != 0;
}

const GlyphBitmap& FontFace::Glyph(uint32_t glyphId) {
    if (auto it = glyphs_.find(glyphId); it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
    GlyphBitmap& out = glyphs_[glyphId];
    // Light hinting snaps only vertically: stems look crisp while the
    // horizontal shape keeps matching the unhinted advances used for layout.
    if (FT_Load_Glyph(face_, glyphId, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return out;
    FT_GlyphSlot slot = face_->glyph;
    if (syntheticBold_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const auto strength = static_cast<FT_Pos>(std::lround(pixelSize_ * 64.0f / 24.0f));
        FT_Outline_Embolden(&slot->outline, strength);
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return out;
    const FT_Bitmap& bmp = slot->bitmap;
    if (bmp.pixel_mode != FT_PIXEL_MODE_GRAY && bmp.pixel_mode != FT_PIXEL_MODE_MONO) return out;
    out.width = static_cast<int>(bmp.width);
    out.height = static_cast<int>(bmp.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.alpha.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bmp.buffer + static_cast<ptrdiff_t>(y) * bmp.pitch;
        uint8_t* dst = out.alpha.data() + static_cast<size_t>(y) * out.width;
        if (bmp.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(dst, row, static_cast<size_t>(out.width));
        } else {
            for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return out;
}

GlyphInk FontFace::Ink(uint32_t glyphId) {
    if (auto it = inks_.find(glyphId); it != inks_.end()) return it->second;
    if (inks_.size() >= kMaxCachedGlyphs) inks_.clear();
    // A glyph without an outline (a bitmap font's) reaches as far as the face says.
    GlyphInk ink{ascent_, descent_};
    if (FT_Load_Glyph(face_, glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        // A synthetic bold grows the outline by its strength all round.
        const float bold = syntheticBold_ ? pixelSize_ / 24.0f : 0.0f;
        ink.above = static_cast<float>(m.horiBearingY) / 64.0f + bold;
        ink.below = static_cast<float>(m.height - m.horiBearingY) / 64.0f + bold;
    }
    return inks_[glyphId] = ink;
}

}  // namespace engine
