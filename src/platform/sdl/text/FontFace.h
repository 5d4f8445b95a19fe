#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace engine {

// One glyph's coverage, 8 bits a pixel, with its placement relative to the pen
// position on the baseline (left: pixels right of the pen; top: pixels above the baseline).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> alpha;
};

// How far a glyph's outline reaches above and below the baseline, in pixels.
struct GlyphInk {
    float above = 0;
    float below = 0;
};

// A font file opened at one pixel size: the FreeType face that draws the
// glyphs and the HarfBuzz font that shapes text for it. Glyph pictures are
// kept once drawn, as labels redraw the same few characters over and over.
class FontFace {
  public:
    // Null (with a log line) when FreeType cannot open the file.
    static std::unique_ptr<FontFace> Open(FT_Library library, const std::string& path, int faceIndex,
                                          float pixelSize, bool syntheticBold, std::string family);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool HasGlyph(char32_t codepoint) const;
    const GlyphBitmap& Glyph(uint32_t glyphId);
    // The glyph's reach from its outline, without drawing it.
    GlyphInk Ink(uint32_t glyphId);

    // Metrics in pixels; descent is positive below the baseline.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineHeight() const { return lineHeight_; }
    float pixelSize() const { return pixelSize_; }
    hb_font_t* shapingFont() const { return hbFont_; }
    const std::string& family() const { return family_; }

  private:
    FontFace() = default;

    FT_Face face_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    std::string family_;
    float pixelSize_ = 0;
    float ascent_ = 0;
    float descent_ = 0;
    float lineHeight_ = 0;
    bool syntheticBold_ = false;
    std::unordered_map<uint32_t, GlyphBitmap> glyphs_;
    std::unordered_map<uint32_t, GlyphInk> inks_;
};

}  // namespace engine
