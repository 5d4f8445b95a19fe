#pragma once

#include <memory>
#include <string>

#include "platform/engine/Texture.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextStyle {
    float fontSize = 36;  // pixels on screen
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // wrap at the box width; otherwise one line per explicit line feed
    bool bold = false;
    // BCP-47-like hint for font choice and line breaking ("ja", "ko", "th", "ar", ...); may be empty.
    std::string language;
    // Distance between baselines as a multiple of the fonts' line height.
    float lineSpacing = 1.0f;
    // Best fit: when the text does not fit its box at fontSize, or fits only by
    // breaking a word, it is drawn at the largest size down to this one that
    // fits with lines broken only where the line breaker allows. 0 (or a value
    // not below fontSize) keeps fontSize whatever the box.
    float minFontSize = 0;
    // When even the smallest size does not fit, the text is cut at a character
    // and ends in "…" instead of running out of its box.
    bool ellipsis = false;
    bool operator==(const TextStyle&) const = default;
};

// How a text was fitted into its box: the size it is drawn at and the block it
// makes there, in pixels.
struct TextFit {
    float fontSize = 0;
    float width = 0;
    float height = 0;
    int lines = 0;
    // Part of the text was left out and "…" drawn in its place.
    bool ellipsized = false;
    // A line was broken inside a word (only without best fit).
    bool brokeWord = false;
    // The block lies inside the box.
    bool fits = true;
};

// The laid-out text as a white picture whose alpha is the glyph coverage (the
// label's colour tints it when drawn), and where its top-left corner lies
// inside the label's box, in pixels from the box's top-left corner.
struct RasterizedText {
    TexturePtr texture;  // null when the text is empty
    int offsetX = 0;
    int offsetY = 0;
};

// Turns text into pixels. The engine holds one; the SDL backend provides it.
class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    virtual RasterizedText Render(const std::string& utf8, const TextStyle& style, int boxWidth,
                                  int boxHeight) = 0;
    // What Render would draw, without drawing it. A rasterizer that cannot
    // measure reports the text at its own size, fitting.
    virtual TextFit Fit(const std::string& utf8, const TextStyle& style, int boxWidth, int boxHeight) {
        (void)utf8;
        (void)boxWidth;
        (void)boxHeight;
        TextFit fit;
        fit.fontSize = style.fontSize;
        return fit;
    }
};

}  // namespace engine
