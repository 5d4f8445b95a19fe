#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/TextRasterizer.h"
#include "platform/sdl/text/FontChain.h"
#include "platform/sdl/text/LineBreaker.h"

namespace engine {

// A glyph and its pen position on the baseline, in pixels from the top-left
// corner of the laid-out block (y grows downwards).
struct PlacedGlyph {
    FontFace* face = nullptr;
    uint32_t glyphId = 0;
    float x = 0;
    float y = 0;
    size_t cluster = 0;  // the first code point (in LaidOutText::text) the glyph draws
};

struct LaidOutLine {
    size_t start = 0;  // code points drawn on the line, trailing spaces left out
    size_t end = 0;
    float x = 0;  // left edge inside the block, from the horizontal alignment
    float top = 0;
    float baseline = 0;
    float width = 0;
};

struct LaidOutText {
    std::u32string text;  // the decoded text that the indices refer to
    std::vector<LaidOutLine> lines;
    std::vector<PlacedGlyph> glyphs;  // line by line, each line left to right
    float width = 0;                  // of the widest line
    float height = 0;
    float lineHeight = 0;
    // Distance between the tops of neighbouring lines.
    float lineStep = 0;
    // A word wider than the line was cut between characters (or, when cutting
    // is off, left whole and wider than the line).
    bool wordTooWide = false;
};

// Breaks text into lines and places its glyphs: paragraphs at hard breaks,
// runs by bidi level, script and font, HarfBuzz shaping per run, greedy
// filling of lines at the breaker's opportunities (a word wider than the line
// is cut between characters), and per line the runs in visual order. All
// fonts share one baseline per line and one line height per text, so labels
// keep an even rhythm whatever mix of scripts they hold. With cutWords off, a
// word wider than the line keeps a line of its own and runs past the width,
// so that a caller fitting the text can see it and pick a smaller size.
class TextLayout {
  public:
    explicit TextLayout(const LineBreaker& breaker) : breaker_(breaker) {}

    // maxWidth <= 0 lays every paragraph on one line.
    LaidOutText Lay(const std::u32string& text, const FontChain& chain, const TextStyle& style,
                    float maxWidth, bool cutWords = true) const;

    // The paragraph direction a language writes in when its text has no say.
    static bool IsRightToLeftLanguage(const std::string& language);

  private:
    const LineBreaker& breaker_;
};

}  // namespace engine
